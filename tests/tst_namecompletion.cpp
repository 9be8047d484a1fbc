#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTest>

// The names given before, offered under the name box while typing and brought back with Up,
// driven through real key presses in the window.
class TestNameCompletion : public WindowTest
{
    Q_OBJECT

private slots:
    void typingOffersTheNamesGivenAndGoesOnUntouched();
    void downUpTabAndAClickTakeAnOffer();
    void shiftDeleteForgetsTheOfferReached();
    void upBringsBackTheNamesGivenAndNamesABurst();
    void onlyTheNamesOfRenamesMadeAreOffered();

private:
    // Shows the window with photos IMG_1.png ... IMG_count.png, the first on view; false when
    // the window could not become active, which the focus needs.
    [[nodiscard]] bool showPhotos(int count)
    {
        m_window->show();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths.append(photo(QStringLiteral("IMG_%1.png").arg(i)));
        setEntries(paths);
        m_window->setSelectionIndex(0);
        m_window->listaClick();
        waitForPicture();
        nome()->setFocus();
        nome()->selectAll();
        return true;
    }
    // Types over the name ready in the box.
    void type(const QString &text) const { QTest::keyClicks(nome(), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(nome(), key, modifiers);
    }
    void pressReturn() const
    {
        press(Qt::Key_Return);
        waitForRename();
    }
    // Names the photo on view by typing and Return.
    void name(const QString &typed) const
    {
        type(typed);
        pressReturn();
    }
    QListView *list() const { return find<QListView>("nameOffers"); }
    // The names the list under the box offers; none while it is closed.
    QStringList offers() const
    {
        QStringList names;
        if (list()->isVisible()) {
            for (int row = 0; row < list()->model()->rowCount(); ++row)
                names.append(list()->model()->index(row, 0).data().toString());
        }
        return names;
    }
    int reached() const { return list()->currentIndex().row(); }
    QStringList filesOnDisk() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }
    bool nameBoxHasTheFocus() const { return QApplication::focusWidget() == nome(); }
};

void TestNameCompletion::typingOffersTheNamesGivenAndGoesOnUntouched()
{
    QVERIFY(showPhotos(5));
    name(QStringLiteral("beach"));
    name(QStringLiteral("Bear"));
    name(QStringLiteral("seabeach"));
    QCOMPARE(offers(), QStringList());

    type(QStringLiteral("b"));
    QCOMPARE(offers(), (QStringList{"Bear", "beach", "seabeach"}));
    QVERIFY(nameBoxHasTheFocus());
    QCOMPARE(reached(), -1);
    type(QStringLiteral("eac"));
    QCOMPARE(nome()->text(), QStringLiteral("beac"));
    QCOMPARE(offers(), (QStringList{"beach", "seabeach"}));
    // No name holds what is typed: the list closes, and comes back with the typing undone.
    type(QStringLiteral("x"));
    QCOMPARE(offers(), QStringList());
    press(Qt::Key_Backspace);
    QCOMPARE(offers(), (QStringList{"beach", "seabeach"}));
    // Typed spaces become underscores while the list is up, as ever (the option is on at start).
    type(QStringLiteral(" "));
    QCOMPARE(nome()->text(), QStringLiteral("beac_"));
    QCOMPARE(offers(), QStringList());

    nome()->selectAll();
    type(QStringLiteral("bea"));
    press(Qt::Key_Escape);
    QCOMPARE(offers(), QStringList());
    QCOMPARE(nome()->text(), QStringLiteral("bea"));
    // The list goes with the focus, and when another photo's name is put in the box.
    type(QStringLiteral("c"));
    QCOMPARE(offers(), (QStringList{"beach", "seabeach"}));
    find<QLineEdit>("txtPrefixo")->setFocus();
    QCOMPARE(offers(), QStringList());
    nome()->setFocus();
    type(QStringLiteral("h"));
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
    QCOMPARE(offers(), QStringList{"seabeach"});
    m_window->btNextClick();
    QCOMPARE(nome()->text(), QStringLiteral("IMG_5"));
    QCOMPARE(offers(), QStringList());
}

void TestNameCompletion::downUpTabAndAClickTakeAnOffer()
{
    QVERIFY(showPhotos(5));
    name(QStringLiteral("beach"));
    name(QStringLiteral("bear"));

    type(QStringLiteral("b"));
    press(Qt::Key_Down);
    QCOMPARE(nome()->text(), QStringLiteral("bear"));
    QCOMPARE(reached(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down); // the last stays
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
    QCOMPARE(reached(), 1);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("b")); // what was typed, back
    QCOMPARE(offers(), (QStringList{"bear", "beach"}));
    // An offer reached is an edit of the box, which Ctrl+Z takes back before any rename.
    press(Qt::Key_Down);
    press(Qt::Key_Escape);
    QCOMPARE(nome()->text(), QStringLiteral("bear"));
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QCOMPARE(filesOnDisk(), (QStringList{"IMG_3.png", "IMG_4.png", "IMG_5.png", "beach.png", "bear.png"}));

    // Tab takes the first offer when none is reached, and the box keeps the focus.
    nome()->selectAll();
    type(QStringLiteral("ea"));
    press(Qt::Key_Tab);
    QCOMPARE(nome()->text(), QStringLiteral("bear"));
    QCOMPARE(offers(), QStringList());
    QVERIFY(nameBoxHasTheFocus());
    pressReturn();
    // A click takes the offer clicked.
    nome()->selectAll();
    type(QStringLiteral("b"));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(1, 0)).center());
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
    QCOMPARE(offers(), QStringList());
    QVERIFY(nameBoxHasTheFocus());
    pressReturn();
    // Return with the list up renames with the box's text as typed.
    nome()->selectAll();
    type(QStringLiteral("be"));
    QCOMPARE(offers(), (QStringList{"beach", "bear"}));
    pressReturn();
    QCOMPARE(offers(), QStringList());
    QCOMPARE(filesOnDisk(), (QStringList{"be.png", "beach.png", "beach_1.png", "bear.png", "bear_1.png"}));
}

void TestNameCompletion::shiftDeleteForgetsTheOfferReached()
{
    QVERIFY(showPhotos(4));
    name(QStringLiteral("beach"));
    name(QStringLiteral("bear"));

    type(QStringLiteral("b"));
    press(Qt::Key_Down);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QCOMPARE(offers(), QStringList{"beach"});
    press(Qt::Key_Down);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QCOMPARE(offers(), QStringList());
    // Forgotten for Up as well.
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    // With no offer reached, Shift+Delete is the box's own: it cuts the selected text.
    name(QStringLiteral("boat"));
    type(QStringLiteral("bo"));
    nome()->selectAll();
    press(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(nome()->text(), QString());
}

void TestNameCompletion::upBringsBackTheNamesGivenAndNamesABurst()
{
    QVERIFY(showPhotos(6));
    // Nothing given yet: Up is the box's own, which does nothing.
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("IMG_1"));
    name(QStringLiteral("dog"));
    // Up, Return, Up, Return: a burst of the same subject.
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("dog"));
    pressReturn();
    press(Qt::Key_Up);
    pressReturn();
    QCOMPARE(filesOnDisk(),
             (QStringList{"IMG_4.png", "IMG_5.png", "IMG_6.png", "dog.png", "dog_1.png", "dog_2.png"}));
    name(QStringLiteral("cat"));

    // Each Up one further back, each name once; Down nearer, then back to the photo's name.
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("cat"));
    QCOMPARE(offers(), QStringList());
    press(Qt::Key_Up);
    press(Qt::Key_Up); // the oldest stays
    QCOMPARE(nome()->text(), QStringLiteral("dog"));
    press(Qt::Key_Down);
    QCOMPARE(nome()->text(), QStringLiteral("cat"));
    press(Qt::Key_Down);
    QCOMPARE(nome()->text(), QStringLiteral("IMG_5"));
    // Escape with no list up changes nothing.
    press(Qt::Key_Escape);
    QCOMPARE(nome()->text(), QStringLiteral("IMG_5"));
    // Typing ends a walk: Up starts again from the most recent.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    nome()->selectAll();
    type(QStringLiteral("x"));
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("cat"));
    press(Qt::Key_Down);
    QCOMPARE(nome()->text(), QStringLiteral("x"));
}

void TestNameCompletion::onlyTheNamesOfRenamesMadeAreOffered()
{
    QVERIFY(showPhotos(3));
    // A refused name was never given; an undone rename's name was typed, and stays.
    name(QStringLiteral("a/b"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    nome()->selectAll();
    name(QStringLiteral("kept"));
    m_window->menuUndoRenameClick();
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"IMG_1.png", "IMG_2.png", "IMG_3.png"}));
    nome()->setFocus();
    nome()->selectAll();
    type(QStringLiteral("a"));
    QCOMPARE(offers(), QStringList());
    nome()->selectAll();
    type(QStringLiteral("k"));
    QCOMPARE(offers(), QStringList{"kept"});
    // A redo gives no name of its own: "kept" was given once, before "b".
    press(Qt::Key_Escape);
    nome()->selectAll();
    name(QStringLiteral("b"));
    m_window->menuRedoRenameClick();
    waitForRename();
    press(Qt::Key_Up);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
}

QTEST_MAIN(TestNameCompletion)
#include "tst_namecompletion.moc"

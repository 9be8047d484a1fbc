#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

// The keys and the item that set a photo aside, in the window: into the trash of a temporary
// data home, and back with Ctrl+Z.
class TestTrashKeys : public WindowTest
{
    Q_OBJECT

private slots:
    // Before the first window: the trash is the data home's as the program starts.
    void initTestCase();

    void deleteTrashesOnlyFromTheListBox();
    void ctrlShiftDeleteAndTheItemTrashAnywhere();

private:
    // Shows the window holding the photos, one of them on view, over an empty trash.
    [[nodiscard]] bool showOverEmptyTrash(const QStringList &paths, int selected)
    {
        QDir(m_dataHome.filePath("Trash")).removeRecursively();
        return showList(paths, selected);
    }
    QStringList filesOnDisk() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }
    QStringList inTrash() const
    {
        return QDir(m_dataHome.filePath("Trash/files")).entryList(QDir::Files, QDir::Name);
    }
    bool nameReadyForTyping() const
    {
        return QApplication::focusWidget() == nome() && nome()->selectedText() == nome()->text();
    }

    QTemporaryDir m_dataHome;
};

void TestTrashKeys::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

// Delete and Ctrl+Delete are the name box's own, a character and a word; in the list box, Delete
// puts the photo on view in the trash and the next one comes up, its name ready.
void TestTrashKeys::deleteTrashesOnlyFromTheListBox()
{
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    QVERIFY(showOverEmptyTrash({a, b, c}, 0));
    nome()->setFocus();
    nome()->setText("sunny beach");
    nome()->setCursorPosition(0);
    QTest::keyClick(nome(), Qt::Key_Delete);
    QCOMPARE(nome()->text(), QStringLiteral("unny beach"));
    QTest::keyClick(nome(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
    QVERIFY(!m_window->renaming());
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png", "c.png"}));

    lista()->setFocus();
    QTest::keyClick(lista(), Qt::Key_Delete);
    waitForRename();

    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "c.png"}));
    QCOMPARE(inTrash(), QStringList{"a.png"});
    QCOMPARE(entries(), (QStringList{b, c}));
    QCOMPARE(lista()->selectedRow(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QVERIFY(nameReadyForTyping());
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Ctrl+Shift+Delete sets the photo aside from the name box too, the item from the menu; the undo
// item names the trash, and Ctrl+Z puts the photo back in its place.
void TestTrashKeys::ctrlShiftDeleteAndTheItemTrashAnywhere()
{
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    QVERIFY(showOverEmptyTrash({a, b, c}, 1));
    QAction *undo = find<QAction>("menuUndoRename");
    QAction *redo = find<QAction>("menuRedoRename");
    nome()->setFocus();
    QTest::keyClick(nome(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "c.png"}));
    QCOMPARE(inTrash(), QStringList{"b.png"});
    QCOMPARE(entries(), (QStringList{a, c}));
    QCOMPARE(nome()->text(), QStringLiteral("c"));
    QCOMPARE(undo->text(), QStringLiteral("Undo move to trash of b.png"));

    QTest::keyClick(nome(), Qt::Key_Z, Qt::ControlModifier);
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(inTrash(), QStringList{});
    QCOMPARE(entries(), (QStringList{a, b, c}));
    QCOMPARE(lista()->selectedRow(), 1);
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QCOMPARE(redo->text(), QStringLiteral("Redo move to trash of b.png"));
    QCOMPARE(undo->text(), QStringLiteral("Undo rename"));

    find<QAction>("menuMoveToTrash")->trigger();
    waitForRename();
    QCOMPARE(inTrash(), QStringList{"b.png"});
    QCOMPARE(entries(), (QStringList{a, c}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

QTEST_MAIN(TestTrashKeys)
#include "tst_trashkeys.moc"

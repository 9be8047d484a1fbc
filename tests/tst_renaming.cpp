#include "exifwriter.h"
#include "listfile.h"
#include "problem.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

// Moving through the list and renaming photos, driven through the buttons and real key presses.
class TestRenaming : public WindowTest
{
    Q_OBJECT

private slots:
    void navigationWrapsAround_data();
    void navigationWrapsAround();
    void doneNoticeComesBeforeTheMoveToTheFirst();
    void brokenPhotoReachedWithNextStillFillsTheBoxes();

    void returnRenamesEachPhotoInTurn();
    void newNameIsComposedAndNumbered_data();
    void newNameIsComposedAndNumbered();
    void refusedRenameChangesNothing_data();
    void refusedRenameChangesNothing();
    void noSelectionOrEmptyNameDoesNothing();
    void renamingTheLastEntryGoesOnToTheFirst();
    void withoutDroppingTheRenamedEntryStays();
    void sameEntryTwiceDropsTheFirstAndIgnoresWhatFollows();
    void typedSpacesBecomeUnderscores();
    void theFinalNameShowsBeforeReturn();
    void theHintSaysWhyReturnWouldFail();
    void companionFilesStayOrMoveWithThePhoto();
    void companionLinksMoveAndWhatStaysIsNamed();
    void photoDetailsGoIntoThePrefixWhenAsked();
    void typedTextAlwaysKeepsItsRoom_data();
    void typedTextAlwaysKeepsItsRoom();
    void undoPutsThePhotoBackWhereItWas();
    void undoLeavesAChangedFolderAlone_data();
    void undoLeavesAChangedFolderAlone();
    void aHeldRenameLeavesTheWindowAnswering();
    void theListMayChangeWhileARenameIsHeld_data();
    void theListMayChangeWhileARenameIsHeld();
    void aListLoadsWhileAGroupsMovesAreHeld();
    void companionEntriesLeaveHoweverSpelled();

private:
    // Where the name box draws its cursor.
    QRect cursorAt() const { return nome()->inputMethodQuery(Qt::ImCursorRectangle).toRect(); }
    QStringList filesOnDisk() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }
    QStringList messagesShown() const
    {
        QStringList notices;
        for (const auto &message : m_dialogs->messages)
            notices.append(QStringLiteral("%1|%2|%3").arg(message.text, message.caption).arg(message.flags));
        return notices;
    }
    bool nameReadyForTyping() const
    {
        return QApplication::focusWidget() == nome() && nome()->selectedText() == nome()->text();
    }
    void pressReturn(Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::Key key = Qt::Key_Return)
    {
        QTest::keyClick(nome(), key, modifiers);
        waitForRename();
    }

    const QString done = QStringLiteral("Done:)|Kez Photo Voreruz|0");
};

void TestRenaming::navigationWrapsAround_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected"); // the selection afterwards; -2: the display did not run
    QTest::addColumn<bool>("notice");

    // clang-format off
    QTest::newRow("empty, next") << 0 << -1 << "btNext" << -2 << false;
    QTest::newRow("empty, previous") << 0 << -1 << "btPrev" << -2 << false;
    QTest::newRow("middle, next") << 3 << 1 << "btNext" << 2 << false;
    QTest::newRow("middle, previous") << 3 << 1 << "btPrev" << 0 << false;
    QTest::newRow("last, next") << 3 << 2 << "btNext" << 0 << true;
    QTest::newRow("first, previous") << 3 << 0 << "btPrev" << 2 << false;
    QTest::newRow("single, next") << 1 << 0 << "btNext" << 0 << true;
    QTest::newRow("single, previous") << 1 << 0 << "btPrev" << 0 << false;
    QTest::newRow("none selected, next") << 3 << -1 << "btNext" << 0 << false;
    QTest::newRow("none selected, previous") << 3 << -1 << "btPrev" << -2 << false;
    // clang-format on
}

void TestRenaming::navigationWrapsAround()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QString, button);
    QFETCH(int, expected);
    QFETCH(bool, notice);

    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(photo(QStringLiteral("photo %1.png").arg(i)));
    QVERIFY(showList(paths, selected));
    nome()->setFocus();
    // The display step puts the photo's name back over whatever was typed, even for the same photo.
    nome()->setText(QStringLiteral("typed"));

    QTest::mouseClick(find<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(messagesShown(), notice ? QStringList{done} : QStringList());
    if (expected == -2) {
        QCOMPARE(nome()->text(), QStringLiteral("typed"));
        QCOMPARE(m_window->selectionIndex(), -1);
    } else {
        QCOMPARE(m_window->selectionIndex(), expected);
        QCOMPARE(nome()->text(), QStringLiteral("photo %1").arg(expected));
        QCOMPARE(m_window->currentPhotoPath(), paths[expected]);
    }
    // The click gave the button the focus, and the move did not take it to the name box.
    QCOMPARE(QApplication::focusWidget(), find<QPushButton>(button.toLatin1().constData()));
}

void TestRenaming::doneNoticeComesBeforeTheMoveToTheFirst()
{
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 1));
    int selectedDuringNotice = -2;
    m_dialogs->onMessage = [&](const ScriptedDialogs::Message &) {
        selectedDuringNotice = m_window->selectionIndex();
    };
    m_window->btNextClick();
    QCOMPARE(selectedDuringNotice, 1);
    QCOMPARE(m_window->selectionIndex(), 0);
}

void TestRenaming::brokenPhotoReachedWithNextStillFillsTheBoxes()
{
    const QString broken = fixtures::writeBytes(file("broken.jpg"), "not a picture");
    QVERIFY(showList({photo("a.png"), broken}, 0));
    find<QLineEdit>("txtPrefixo")->setFocus();

    QTest::mouseClick(find<QPushButton>("btNext"), Qt::LeftButton);
    waitForPicture();

    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].caption, QStringLiteral("Ops..."));
    QCOMPARE(m_window->selectionIndex(), 1);
    QCOMPARE(nome()->text(), QStringLiteral("broken"));
    QCOMPARE(extensao()->text(), QStringLiteral(".jpg"));
    QCOMPARE(m_window->currentPhotoPath(), broken);
}

void TestRenaming::returnRenamesEachPhotoInTurn()
{
    // Told apart by their sizes, to see which photo became which file.
    QVERIFY(showList(
        {photo("IMG_1.png", {11, 10}), photo("IMG_2.png", {12, 10}), photo("IMG_3.png", {13, 10})}, 0));
    nome()->setFocus();
    nome()->selectAll();
    QTest::keyClicks(nome(), "beach");
    pressReturn();

    QCOMPARE(filesOnDisk(), (QStringList{"IMG_2.png", "IMG_3.png", "beach.png"}));
    QCOMPARE(entries(), (QStringList{file("IMG_2.png"), file("IMG_3.png")}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("IMG_2"));
    QVERIFY(nameReadyForTyping());
    waitForPicture();
    QCOMPARE(img()->pictureSize(), QSize(12, 10));

    // Typing replaces the selected name; Return with Shift, and the keypad's Enter, rename too.
    QTest::keyClicks(nome(), "beach");
    pressReturn(Qt::ShiftModifier);
    QVERIFY(nameReadyForTyping());
    QTest::keyClicks(nome(), "beach");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
    pressReturn(Qt::KeypadModifier, Qt::Key_Enter);

    QCOMPARE(filesOnDisk(), (QStringList{"beach.png", "beach_1.png", "beach_2.png"}));
    QCOMPARE(QImage(file("beach_1.png")).size(), QSize(12, 10));
    QCOMPARE(QImage(file("beach_2.png")).size(), QSize(13, 10));
    // The list is done: cleared view and boxes, and the notice.
    QCOMPARE(m_window->photos().count(), 0);
    QCOMPARE(messagesShown(), QStringList{done});
    QVERIFY(!img()->hasPicture());
    QVERIFY(nome()->text().isEmpty() && extensao()->text().isEmpty());
    QCOMPARE(m_window->currentPhotoPath(), QString());
}

void TestRenaming::newNameIsComposedAndNumbered_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("boxes"); // prefix, name, suffix, extension
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("name unchanged") << QStringList{} << QStringList{"", "photo", "", ".png"} << "photo_1.png";
    QTest::newRow("prefix and suffix, two taken")
        << QStringList{"P-beach-x.png", "P-beach-x_1.png"} << QStringList{"P-", "beach", "-x", ".png"}
        << "P-beach-x_2.png";
    QTest::newRow("extension emptied") << QStringList{} << QStringList{"", "beach", "", ""} << "beach";
    QTest::newRow("extension without dot") << QStringList{} << QStringList{"", "beach", "", "png"} << "beachpng";
    QTest::newRow("case differs") << QStringList{"Beach.png"} << QStringList{"", "beach", "", ".png"} << "beach.png";
    // clang-format on
}

void TestRenaming::newNameIsComposedAndNumbered()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, boxes);
    QFETCH(QString, expected);

    for (const QString &name : present)
        fixtures::writeBytes(file(name), "someone else's");
    QVERIFY(showList({photo("photo.png", {21, 20})}, 0));
    find<QLineEdit>("txtPrefixo")->setText(boxes[0]);
    nome()->setText(boxes[1]);
    find<QLineEdit>("txtSufixo")->setText(boxes[2]);
    extensao()->setText(boxes[3]);

    find<QPushButton>("btVai")->click();
    waitForRename();

    QCOMPARE(QImage(file(expected), "png").size(), QSize(21, 20));
    QCOMPARE(filesOnDisk().size(), present.size() + 1);
    QCOMPARE(messagesShown(), QStringList{done});
}

void TestRenaming::refusedRenameChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("photoGone");

    // clang-format off
    QTest::newRow("slash in name") << "sub/beach" << "" << false;
    QTest::newRow("slash in suffix") << "beach" << "/.." << false;
    QTest::newRow("nul") << QStringLiteral("be") + QChar(0) + "ach" << "" << false;
    QTest::newRow("folder of that name") << "beach" << "" << false;
    QTest::newRow("photo gone") << "sea" << "" << true;
    // clang-format on
}

void TestRenaming::refusedRenameChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(bool, photoGone);

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(QDir(m_dir->path()).mkdir("pbeach.png"));
    const QStringList paths{photo("a.png", {31, 30}), photo("b.png")};
    QVERIFY(showList(paths, 0));
    if (photoGone)
        QVERIFY(QFile::remove(paths[0]));
    const QStringList before = filesOnDisk();
    find<QLineEdit>("txtPrefixo")->setText("p");
    nome()->setText(name);
    find<QLineEdit>("txtSufixo")->setText(suffix);
    nome()->setFocus();

    pressReturn();

    QCOMPARE(m_dialogs->messages.size(), 1);
    const auto &message = m_dialogs->messages[0];
    const kez::Problem renameFailed{.reason = kez::Reason::RenameFailed};
    QCOMPARE(message.text, kez::problemText(renameFailed));
    QCOMPARE(message.caption, kez::problemCaption(renameFailed));
    QCOMPARE(message.flags, 16);

    QCOMPARE(filesOnDisk(), before);
    QVERIFY(QDir(file("sub")).isEmpty() && QDir(file("pbeach.png")).isEmpty());
    QCOMPARE(entries(), paths);
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(img()->pictureSize(), QSize(31, 30));
    const QStringList boxes{find<QLineEdit>("txtPrefixo")->text(), nome()->text(),
                            find<QLineEdit>("txtSufixo")->text(), extensao()->text()};
    QCOMPARE(boxes, (QStringList{"p", name, suffix, ".png"}));
}

void TestRenaming::noSelectionOrEmptyNameDoesNothing()
{
    const QString a = photo("a.png");
    QVERIFY(showList({a}, 0));
    nome()->clear();
    find<QPushButton>("btVai")->click();
    QVERIFY(!m_window->renaming());
    m_window->setSelectionIndex(-1);
    nome()->setText("beach");
    find<QPushButton>("btVai")->click();
    QVERIFY(!m_window->renaming());

    QCOMPARE(filesOnDisk(), QStringList{"a.png"});
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
    QCOMPARE(entries(), QStringList{a});
}

void TestRenaming::renamingTheLastEntryGoesOnToTheFirst()
{
    QVERIFY(showList({photo("a.png"), photo("b.png"), photo("c.png")}, 2));
    int selectedDuringNotice = -2;
    m_dialogs->onMessage = [&](const ScriptedDialogs::Message &) {
        selectedDuringNotice = m_window->selectionIndex();
    };
    nome()->setText("z");
    pressReturn();

    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png", "z.png"}));
    QCOMPARE(messagesShown(), QStringList{done});
    QCOMPARE(selectedDuringNotice, 1);
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("a"));
    QVERIFY(nameReadyForTyping());
}

void TestRenaming::withoutDroppingTheRenamedEntryStays()
{
    m_window->menuExcluirDaListaAsProntasClick();
    const QStringList paths{photo("a.png"), photo("b.png")};
    QVERIFY(showList(paths, 1));
    nome()->setText("z");
    pressReturn();

    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "z.png"}));
    QCOMPARE(entries(), paths);
    QCOMPARE(messagesShown(), QStringList{done});
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("a"));
    QVERIFY(nameReadyForTyping());

    // The stale entry now fails to show, and with the option off that failure reaches the box.
    m_dialogs->messages.clear();
    nome()->setText("y");
    pressReturn();
    QCOMPARE(filesOnDisk(), (QStringList{"y.png", "z.png"}));
    QCOMPARE(m_window->selectionIndex(), 1);
    QTRY_COMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].caption, QStringLiteral("Ops..."));
}

void TestRenaming::sameEntryTwiceDropsTheFirstAndIgnoresWhatFollows()
{
    // The earlier entry names the photo on view too, so it goes; the selection lands on its
    // place, the renamed photo's own entry, which can no longer be shown.
    const QString a = photo("a.png");
    QVERIFY(showList({a, a}, 1));
    nome()->setFocus();
    nome()->setText("z");
    pressReturn();

    QCOMPARE(filesOnDisk(), QStringList{"z.png"});
    QCOMPARE(entries(), QStringList{a});
    QCOMPARE(m_window->selectionIndex(), 0);
    waitForPicture();
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
    // The boxes name the entry, and the view shows that it cannot be shown.
    QCOMPARE(nome()->text(), QStringLiteral("a"));
    QCOMPARE(m_window->currentPhotoPath(), a);
    QCOMPARE(img()->notice(), QStringLiteral("This photo cannot be shown"));
}

void TestRenaming::typedSpacesBecomeUnderscores()
{
    QVERIFY(showList({photo("my photo.png")}, 0));
    QCOMPARE(nome()->text(), QStringLiteral("my photo")); // spaces from the file name stay
    nome()->setFocus();
    nome()->end(false);
    QTest::keyClicks(nome(), " a b");
    QCOMPARE(nome()->text(), QStringLiteral("my photo_a_b"));

    QApplication::clipboard()->setText("c d");
    QTest::keyClick(nome(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(nome()->text(), QStringLiteral("my photo_a_bc d"));

    QLineEdit *prefix = find<QLineEdit>("txtPrefixo");
    prefix->setFocus();
    QTest::keyClicks(prefix, "x y");
    QCOMPARE(prefix->text(), QStringLiteral("x y"));

    m_window->menuTrocarEspacoPorSubClick();
    nome()->setFocus();
    QTest::keyClicks(nome(), " e");
    QCOMPARE(nome()->text(), QStringLiteral("my photo_a_bc d e"));
}

void TestRenaming::theFinalNameShowsBeforeReturn()
{
    photo("beach.png");
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 0));
    const auto hint = [this] { return nome()->accessibleDescription(); };
    QTRY_COMPARE(hint(), QStringLiteral("→ a_1.png"));

    // A taken name is seen numbered before Return, and Return gives that very name.
    nome()->selectAll();
    QTest::keyClicks(nome(), "beach");
    QTRY_COMPARE(hint(), QStringLiteral("→ beach_1.png"));
    find<QLineEdit>("txtPrefixo")->setText("P-");
    QTRY_COMPARE(hint(), QStringLiteral("→ P-beach.png"));
    find<QLineEdit>("txtPrefixo")->clear();
    QTRY_COMPARE(hint(), QStringLiteral("→ beach_1.png"));
    QTest::keyClicks(nome(), "/x");
    QCOMPARE(hint(), QStringLiteral("no slashes"));
    QTest::keyClick(nome(), Qt::Key_Backspace);
    QTest::keyClick(nome(), Qt::Key_Backspace);
    pressReturn();
    QVERIFY(QFileInfo::exists(file("beach_1.png")));

    // The next photo's hint counts the name just taken.
    QTest::keyClicks(nome(), "beach");
    QTRY_COMPARE(hint(), QStringLiteral("→ beach_2.png"));
    // The hint is drawn inside the box, and the typed text stops short of it.
    const auto *label = nome()->findChild<QLabel *>();
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), hint());
    QVERIFY(nome()->textMargins().right() > label->fontMetrics().horizontalAdvance(label->text()));
}

// The hint tells of the companions that would stay, which the Settings item then moves with the
// photo, every move listed in the tooltip.
void TestRenaming::companionFilesStayOrMoveWithThePhoto()
{
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 0));
    fixtures::writeBytes(file("a.cr3"), "raw");
    fixtures::writeBytes(file("a.png.xmp"), "edits");
    nome()->setText("beach");
    const auto hint = [this] { return nome()->accessibleDescription(); };
    QTRY_COMPARE(hint(), QStringLiteral("→ beach.png · 2 companion files stay"));
    QVERIFY(nome()->toolTip().isEmpty());

    QAction *companions = find<QAction>("menuRenomearCompanheiros");
    QVERIFY(!m_window->options().companions && !companions->isChecked());
    companions->trigger();
    QVERIFY(m_window->options().companions && companions->isChecked());
    const QString moves = QStringLiteral("a.png → beach.png\na.png.xmp → beach.png.xmp\na.cr3 → beach.cr3");
    QTRY_COMPARE(hint(), QStringLiteral("→ beach.png +2\n") + moves);
    QCOMPARE(nome()->toolTip(), moves);
    QCOMPARE(nome()->findChild<QLabel *>()->text(), QStringLiteral("→ beach.png +2"));

    pressReturn();
    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "beach.cr3", "beach.png", "beach.png.xmp"}));
    QCOMPARE(m_window->currentPhotoPath(), file("b.png"));
}

// A link named like a companion moves with the photo; a folder or a FIFO of such a name stays,
// which the hint says before Return: by name when one stays, by number and kinds when several do,
// each one in the tooltip.
void TestRenaming::companionLinksMoveAndWhatStaysIsNamed()
{
    QVERIFY(QDir(m_dir->path()).mkpath("kept"));
    fixtures::writeBytes(file("kept/a.cr3"), "raw");
    QVERIFY(QFile::link(file("kept/a.cr3"), file("a.cr3")));
    QCOMPARE(::mkfifo(QFile::encodeName(file("a.xmp")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(file("b.cr3")).constData(), 0600), 0);
    QVERIFY(QDir(m_dir->path()).mkdir("a.mov"));
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 0));
    find<QAction>("menuRenomearCompanheiros")->trigger();
    QVERIFY(m_window->options().companions);
    const auto hint = [this] { return nome()->accessibleDescription(); };

    nome()->setText("beach");
    const QString details = QStringLiteral("a.png → beach.png\na.cr3 → beach.cr3\n"
                                           "a.mov stays: a folder\na.xmp stays: a FIFO");
    QTRY_COMPARE(hint(), QStringLiteral("→ beach.png +1 · 2 stay: a folder, a FIFO\n") + details);
    QCOMPARE(nome()->toolTip(), details);
    pressReturn();
    QCOMPARE(QFile::symLinkTarget(file("beach.cr3")), file("kept/a.cr3"));
    QVERIFY(QFileInfo(file("a.mov")).isDir() && !QFileInfo::exists(file("a.cr3")));
    QCOMPARE(m_window->currentPhotoPath(), file("b.png"));

    nome()->setText("sea");
    QTRY_COMPARE(hint(),
                 QStringLiteral("→ sea.png · b.cr3 stays: a FIFO\nb.png → sea.png\nb.cr3 stays: a FIFO"));
}

// Off, as at start, the prefix is used as typed; on, its words take the photo's details, which the
// hint shows before Return gives them, spelled with underscores as the option has typed spaces.
void TestRenaming::photoDetailsGoIntoThePrefixWhenAsked()
{
    for (const char *name : {"a.png", "b.png"}) {
        photo(name);
        fixtures::writeExif(file(name), {{"Exif.Image.Model", "EOS R5"},
                                         {"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"}});
    }
    QVERIFY(showList({file("a.png"), file("b.png"), photo("c.png")}, 0));
    const auto hint = [this] { return nome()->accessibleDescription(); };
    find<QLineEdit>("txtPrefixo")->setText("{date} {camera} ");
    nome()->setText("beach");
    QTRY_COMPARE(hint(), QStringLiteral("→ {date} {camera} beach.png"));

    QAction *details = find<QAction>("menuDetalhesDaFoto");
    QVERIFY(!m_window->options().details && !details->isChecked());
    details->trigger();
    QVERIFY(m_window->options().details && details->isChecked());
    QTRY_COMPARE(hint(), QStringLiteral("→ 2024-07-03 EOS_R5 beach.png"));
    find<QAction>("menuTrocarEspacoPorSub")->trigger();
    QTRY_COMPARE(hint(), QStringLiteral("→ 2024-07-03 EOS R5 beach.png"));
    pressReturn();
    QCOMPARE(filesOnDisk(), (QStringList{"2024-07-03 EOS R5 beach.png", "b.png", "c.png"}));

    nome()->setText("beach");
    QTRY_COMPARE(hint(), QStringLiteral("→ 2024-07-03 EOS R5 beach_1.png"));
    pressReturn();
    // No date taken: the hint says so, and Return refuses with it.
    nome()->setText("beach");
    QTRY_COMPARE(hint(), QStringLiteral("This photo has no date taken"));
    pressReturn();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].details, hint());
    QCOMPARE(filesOnDisk(),
             (QStringList{"2024-07-03 EOS R5 beach.png", "2024-07-03 EOS R5 beach_1.png", "c.png"}));
}

void TestRenaming::theHintSaysWhyReturnWouldFail()
{
    QVERIFY(QDir(m_dir->path()).mkdir("beach.png"));
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 0));
    const auto hint = [this] { return nome()->accessibleDescription(); };
    nome()->setFocus();
    nome()->selectAll();
    QTest::keyClicks(nome(), "beach");
    QTRY_COMPARE(hint(), kez::problemText({.reason = kez::Reason::FolderHasName}));
    // Return decides as the hint did.
    pressReturn();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].details, hint());
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png"}));

    // The hint follows the folder while the name is typed.
    QVERIFY(QDir(m_dir->path()).rmdir("beach.png"));
    QTRY_COMPARE(hint(), QStringLiteral("→ beach.png"));
    photo("beach.png");
    QTRY_COMPARE(hint(), QStringLiteral("→ beach_1.png"));
    nome()->setText(QString(252, u'x'));
    QTRY_COMPARE(hint(), kez::problemText({.reason = kez::Reason::NameTooLong}));
    QVERIFY(QFile::remove(file("a.png")));
    QTRY_COMPARE(hint(), kez::problemText({.reason = kez::Reason::PhotoGone}));
}

void TestRenaming::typedTextAlwaysKeepsItsRoom_data()
{
    QTest::addColumn<int>("typed");    // characters typed
    QTest::addColumn<QString>("hint"); // "whole", "shortened", "dropped", or "any" near the limits
    QTest::newRow("short") << 5 << "whole";
    QTest::newRow("middling") << 45 << "shortened";
    QTest::newRow("55") << 55 << "any";
    QTest::newRow("70") << 70 << "dropped";
    QTest::newRow("beyond the box") << 150 << "dropped";
}

void TestRenaming::typedTextAlwaysKeepsItsRoom()
{
    QFETCH(int, typed);
    QFETCH(QString, hint);
    QVERIFY(showList({photo("a.png")}, 0));
    auto *label = nome()->findChild<QLabel *>();
    QVERIFY(label);
    nome()->setFocus();
    const QString text = QStringLiteral("Fiesta on the beach ").repeated(8).left(typed);
    nome()->setText(text);
    QTRY_COMPARE(nome()->accessibleDescription(), "→ " + text + ".png");

    // The whole typed text stands in the box, unscrolled, when the box is wide enough for it.
    const int textWidth = nome()->fontMetrics().horizontalAdvance(text);
    // The box scrolls its text to the cursor when it paints.
    nome()->end(false);
    nome()->repaint();
    const QRect end = cursorAt();
    nome()->home(false);
    nome()->repaint();
    const QRect start = cursorAt();
    if (textWidth < nome()->width() - 20)
        QVERIFY2(qAbs(end.x() - start.x() - textWidth) <= 1,
                 qPrintable(QStringLiteral("%1 of %2 pixels shown").arg(end.x() - start.x()).arg(textWidth)));
    // The hint stands after it, whole, shortened in the middle, or not at all.
    const QString full = nome()->accessibleDescription();
    if (label->isVisible()) {
        QVERIFY2(label->geometry().left() >= end.center().x(),
                 qPrintable(QStringLiteral("the hint starts at %1, the text ends at %2")
                                .arg(label->geometry().left())
                                .arg(end.center().x())));
        QVERIFY(label->geometry().right() < nome()->width());
        QVERIFY(label->text() == full ||
                (label->text().contains(u'…') && full.startsWith(label->text().section(u'…', 0, 0)) &&
                 full.endsWith(label->text().section(u'…', 1))));
    }
    if (hint == "whole")
        QCOMPARE(label->text(), full);
    else if (hint == "shortened")
        QVERIFY(label->isVisible() && label->text() != full);
    else if (hint == "dropped")
        QVERIFY(!label->isVisible());

    // Lighter than the typed text, clearly, over the box's own background.
    const QColor base = nome()->palette().color(QPalette::Base);
    const auto over = [&base](QColor colour) {
        const double a = colour.alphaF();
        return QColor::fromRgbF(colour.redF() * a + base.redF() * (1 - a),
                                colour.greenF() * a + base.greenF() * (1 - a),
                                colour.blueF() * a + base.blueF() * (1 - a));
    };
    const int textLightness = over(nome()->palette().color(QPalette::Text)).lightness();
    const int hintLightness = over(label->palette().color(QPalette::WindowText)).lightness();
    QVERIFY2(qAbs(hintLightness - textLightness) >= 64 && qAbs(hintLightness - base.lightness()) >= 32,
             qPrintable(QStringLiteral("text %1, hint %2, background %3")
                            .arg(textLightness)
                            .arg(hintLightness)
                            .arg(base.lightness())));
}

void TestRenaming::undoPutsThePhotoBackWhereItWas()
{
    const QString a = photo("a.png", {20, 20}, Qt::red), b = photo("b.png"), c = photo("c.png");
    QAction *undo = find<QAction>("menuUndoRename");
    QVERIFY(!undo->isEnabled());
    QVERIFY(showList({a, b, c}, 0));
    nome()->setFocus();
    nome()->selectAll();
    QTest::keyClicks(nome(), "beach");
    pressReturn();
    QCOMPARE(entries(), (QStringList{b, c}));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("Undo rename of beach.png"));

    // Right after Return the box holds no typing of its own: Ctrl+Z undoes the rename.
    QTest::keyClick(nome(), Qt::Key_Z, Qt::ControlModifier);
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(entries(), (QStringList{a, b, c}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(lista()->selectedRow(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("a"));
    QVERIFY(nameReadyForTyping());
    waitForPicture();
    QCOMPARE(img()->pictureSize(), QSize(20, 20));
    QVERIFY(!undo->isEnabled());

    // Redo makes it again, and moves on as the rename did.
    QTest::keyClick(nome(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "beach.png", "c.png"}));
    QCOMPARE(entries(), (QStringList{b, c}));
    QCOMPARE(nome()->text(), QStringLiteral("b"));

    // With typing in the box, Ctrl+Z undoes the typing first, as in any edit box.
    QTest::keyClicks(nome(), "x");
    QTest::keyClick(nome(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!m_window->renaming());
    QCOMPARE(nome()->text(), QStringLiteral("b"));
    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "beach.png", "c.png"}));

    // Without dropping renamed entries, the entry stayed, naming the former file: undo selects it.
    m_window->menuExcluirDaListaAsProntasClick();
    m_window->menuUndoRenameClick();
    waitForRename();
    QCOMPARE(entries(), (QStringList{a, b, c}));
    nome()->setText("z");
    pressReturn();
    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "c.png", "z.png"}));
    QCOMPARE(m_window->selectionIndex(), 1);
    m_window->menuUndoRenameClick();
    waitForRename();
    QCOMPARE(filesOnDisk(), (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(entries(), (QStringList{a, b, c}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(nome()->text(), QStringLiteral("a"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
}

void TestRenaming::undoLeavesAChangedFolderAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<kez::Reason>("reason");
    QTest::newRow("former name taken") << "take" << kez::Reason::NameTaken;
    QTest::newRow("renamed photo replaced") << "replace" << kez::Reason::AnotherFileInPhotosPlace;
    QTest::newRow("renamed photo gone") << "remove" << kez::Reason::PhotoGone;
}

void TestRenaming::undoLeavesAChangedFolderAlone()
{
    QFETCH(QString, change);
    QFETCH(kez::Reason, reason);
    QVERIFY(showList({photo("a.png"), photo("b.png")}, 0));
    nome()->setText("beach");
    pressReturn();
    if (change == "take")
        photo("a.png", {5, 5}, Qt::blue);
    else if (change == "replace")
        QVERIFY(QFile::remove(file("beach.png")) && QFile::copy(file("b.png"), file("beach.png")));
    else
        QVERIFY(QFile::remove(file("beach.png")));
    const QStringList before = filesOnDisk();
    const QStringList listed = entries();

    m_window->menuUndoRenameClick();
    waitForRename();
    QCOMPARE(filesOnDisk(), before);
    QCOMPARE(entries(), listed);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text,
             kez::problemText({.reason = kez::Reason::CannotUndo, .file = "beach.png"}));
    QCOMPARE(m_dialogs->messages[0].details, kez::problemText({.reason = reason}));
    // It stays to be undone once the folder allows it.
    QVERIFY(find<QAction>("menuUndoRename")->isEnabled());
}

void TestRenaming::aHeldRenameLeavesTheWindowAnswering()
{
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    QVERIFY(showList({a, b, c}, 0));
    nome()->setText("beach");
    pressReturn();
    QAction *undo = find<QAction>("menuUndoRename");
    QVERIFY(undo->isEnabled());

    {
        const HeldFiles::Hold held = m_files.hold();
        nome()->setText("sea");
        QTest::keyClick(nome(), Qt::Key_Return);
        QVERIFY(m_window->renaming());
        QTRY_COMPARE(m_files.held(), 1);

        // Meanwhile timers run, typing reaches the box, and the cursor says that the window works.
        QTimer ticking;
        QSignalSpy ticks(&ticking, &QTimer::timeout);
        ticking.start(5);
        QTRY_VERIFY(ticks.count() >= 3);
        QTest::keyClicks(nome(), "x");
        QCOMPARE(nome()->text(), QStringLiteral("seax"));
        QTRY_COMPARE(m_window->cursor().shape(), Qt::BusyCursor);

        // Return again would give the next photo the name typed for this one, and undo would take
        // back a rename while another is made: both do nothing until it is done.
        QVERIFY(!undo->isEnabled());
        m_window->menuUndoRenameClick();
        QTest::keyClick(nome(), Qt::Key_Return);
        QCOMPARE(filesOnDisk(), (QStringList{"b.png", "beach.png", "c.png"}));
    }
    waitForRename();

    QCOMPARE(m_files.held(), 1);
    QCOMPARE(filesOnDisk(), (QStringList{"beach.png", "c.png", "sea.png"}));
    QCOMPARE(entries(), QStringList{c});
    QCOMPARE(nome()->text(), QStringLiteral("c"));
    QVERIFY(nameReadyForTyping());
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(undo->text(), QStringLiteral("Undo rename of sea.png"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
}

void TestRenaming::theListMayChangeWhileARenameIsHeld_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("listed");   // the entries' file names once the rename is done
    QTest::addColumn<QString>("onView");       // the photo on view then
    QTest::addColumn<QStringList>("undone");   // the entries once it is undone

    // The user's own move stands: the rename takes its entry out, and moves on no further.
    QTest::newRow("stepped back") << "previous" << QStringList{"b.png", "c.png"} << "c.png"
                                << QStringList{"a.png", "b.png", "c.png"};
    QTest::newRow("cleared") << "clear" << QStringList{} << "" << QStringList{"a.png"};
    // The renamed photo is still on view: the window moves on as ever.
    QTest::newRow("dropped onto") << "drop" << QStringList{"b.png", "c.png", "d.png"} << "b.png"
                                  << QStringList{"a.png", "b.png", "c.png", "d.png"};
    // "Add images..." brings the first photo on view again: the one renamed.
    QTest::newRow("added to") << "add" << QStringList{"b.png", "c.png", "d.png"} << "b.png"
                              << QStringList{"a.png", "b.png", "c.png", "d.png"};
    // Entries of another list: the rename's is not among them.
    QTest::newRow("replaced by a list") << "load" << QStringList{"c.png", "b.png"} << "c.png"
                                        << QStringList{"c.png", "b.png", "a.png"};
}

void TestRenaming::theListMayChangeWhileARenameIsHeld()
{
    QFETCH(QString, change);
    QFETCH(QStringList, listed);
    QFETCH(QString, onView);
    QFETCH(QStringList, undone);
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    QVERIFY(showList({a, b, c}, 0));
    const auto names = [this] {
        QStringList texts;
        for (const QString &entry : entries())
            texts.append(QFileInfo(entry).fileName());
        return texts;
    };

    {
        const HeldFiles::Hold held = m_files.hold();
        nome()->setText("sea");
        QTest::keyClick(nome(), Qt::Key_Return);
        QTRY_COMPARE(m_files.held(), 1);
        if (change == "previous") {
            m_window->btPrevClick();
        } else if (change == "clear") {
            m_window->MenuItem8Click();
        } else if (change == "drop") {
            m_window->FormDropFiles({photo("d.png")});
        } else if (change == "add") {
            m_dialogs->fileAnswers.enqueue({photo("d.png")});
            find<QAction>("MenuItem13")->trigger();
        } else {
            const QString list = file("other.txt");
            kez::writeListFile(list, {c, b});
            m_window->loadList(list);
            waitForList();
        }
    }
    waitForRename();

    QVERIFY(QFileInfo::exists(file("sea.png")));
    QVERIFY(!QFileInfo::exists(a));
    QCOMPARE(names(), listed);
    QCOMPARE(QFileInfo(m_window->currentPhotoPath()).fileName(), onView);
    QCOMPARE(m_window->selectionIndex(), onView.isEmpty() ? -1 : listed.indexOf(onView));
    QCOMPARE(lista()->selectedRow(), int(m_window->selectionIndex()));
    QCOMPARE(nome()->text(), onView.section(u'.', 0, 0));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));

    // Undone, the photo is back under its name, and its entry on view.
    m_window->menuUndoRenameClick();
    waitForRename();
    QVERIFY(QFileInfo::exists(a));
    QCOMPARE(names(), undone);
    QCOMPARE(m_window->currentPhotoPath(), a);
    QCOMPARE(m_window->selectionIndex(), undone.indexOf("a.png"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
}

// "Load list..." while the moves of a photo and its companion are held, as on a share that
// stalls: the list is read and shown at once, and the moves' outcome applied when it comes.
void TestRenaming::aListLoadsWhileAGroupsMovesAreHeld()
{
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    fixtures::writeBytes(file("a.cr3"), "raw");
    QVERIFY(showList({a, file("a.cr3"), b}, 0));
    find<QAction>("menuRenomearCompanheiros")->trigger();
    const QString list = file("other.txt");
    kez::writeListFile(list, {c, b});
    // The loop's longest block, as the benchmark measures it: a timer due every millisecond
    // runs late by as long as anything held the loop.
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer ticking;
    ticking.setTimerType(Qt::PreciseTimer);
    connect(&ticking, &QTimer::timeout, this, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    {
        const HeldFiles::Hold held = m_files.hold();
        nome()->setText("sea");
        QTest::keyClick(nome(), Qt::Key_Return);
        QTRY_COMPARE(m_files.held(), 1);
        sinceTick.start();
        ticking.start(1);
        m_dialogs->fileAnswers.enqueue({list});
        find<QAction>("MenuItem16")->trigger();
        waitForPicture();
        ticking.stop();
        // Loaded, its first photo on view, while the group's first move still waits.
        QVERIFY(m_window->renaming());
        QCOMPARE(m_files.held(), 1);
        QCOMPARE(entries(), (QStringList{c, b}));
        QCOMPARE(m_window->currentPhotoPath(), c);
    }
    qInfo("longest block of the event loop while the list loaded: %.1f ms", double(longestNs) / 1e6);
    waitForRename();

    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "c.png", "other.txt", "sea.cr3", "sea.png"}));
    QCOMPARE(entries(), (QStringList{c, b}));
    QCOMPARE(m_window->currentPhotoPath(), c);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
}

// Return with companions: every entry of the photo's RAW, listed twice and under another spelling
// of its folder, leaves with the photo, the worker that moves the files telling which entries
// name it; undo brings them back.
void TestRenaming::companionEntriesLeaveHoweverSpelled()
{
    const QString a = photo("a.png"), b = photo("b.png");
    fixtures::writeBytes(file("a.cr3"), "raw");
    const QStringList listed{a, file("a.cr3"), m_dir->path() + "/./a.cr3", b, file("a.cr3")};
    QVERIFY(showList(listed, 0));
    find<QAction>("menuRenomearCompanheiros")->trigger();

    nome()->setText("sea");
    pressReturn();
    QCOMPARE(filesOnDisk(), (QStringList{"b.png", "sea.cr3", "sea.png"}));
    QCOMPARE(entries(), QStringList{b});
    QCOMPARE(m_window->currentPhotoPath(), b);
    QCOMPARE(m_files.identitiesOnWindowThread(), 0);

    QTest::keyClick(nome(), Qt::Key_Z, Qt::ControlModifier);
    waitForRename();
    QCOMPARE(entries(), listed);
    QCOMPARE(m_window->currentPhotoPath(), a);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messagesShown().join("; ")));
}

QTEST_MAIN(TestRenaming)
#include "tst_renaming.moc"

/*
 * Drives the window with files and names that a disk can hold but that are no plain photos, and
 * checks what it reports, lists and does on disk. A test lays out its files in the fixture's
 * folder, queues answers for the file dialogs, triggers an action or button, and waits for the
 * work to end before it compares. Where nothing may change, a snapshot from contentsOf is taken
 * after the files are laid out and compared after the step. Steps that might block share a scope
 * with a Watchdog, and so must the calls that wait for them.
 */
#include "problem.h"
#include "windowtest.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Built from the reason alone, so it matches a box's main text; why a rename failed is compared
// apart, in the box's details.
const QString renameFailed = kez::problemText({.reason = kez::Reason::RenameFailed});

// Ends the whole test run when a step has not finished in time: a window that waits on a file
// would otherwise hang the test, not fail it.
class Watchdog
{
public:
    // The thread keeps the pointer, not a copy of the text, so step must outlive the guard, as a
    // string literal does.
    explicit Watchdog(const char *step, std::chrono::seconds limit = std::chrono::seconds(20))
        : m_thread([this, step, limit] {
            std::unique_lock lock(m_mutex);
            // The predicate covers a wake-up without cause and a guard that ends before the thread
            // begins to wait. The result is false only when the time is up and m_finished is still
            // unset.
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "FAIL: the window did not answer within %llds: %s\n",
                             static_cast<long long>(limit.count()), step);
                // The test's own thread is the one that hangs, so it cannot report a failure;
                // ending the process from here is what gets the run out.
                std::abort();
            }
        })
    {
    }
    // The flag is set under the lock, so the thread cannot miss it between its check and its
    // sleep. The join must come before the members go: destroying a thread that is still joinable
    // ends the program.
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Declared last because members are built in this order: the thread starts at once and uses
    // the three above.
    std::thread m_thread;
};

// What a folder holds, name by name: a file's checksum, or what else stands there. Links are not
// followed, so a link that was replaced or a device written to shows.
QMap<QString, QString> contentsOf(const QString &folder)
{
    // Sorted by relative path, so two snapshots compare equal whatever order the disk lists its
    // names in.
    QMap<QString, QString> contents;
    // System brings in FIFOs, devices and dangling links, and Hidden the dot files; without them a
    // change to one of these would not show.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString what;
        // Asked before the other kinds, as isDir and isFile look through a link: one to a folder
        // would otherwise count as a folder.
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget();
        } else if (info.isDir()) {
            what = "folder";
        } else if (info.isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            // Only the bytes count for a file. A new time or new permissions leave the snapshot
            // equal.
            what = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        } else {
            // Told by its kind and not opened: a FIFO without a writer would block here, and
            // /dev/zero has no end.
            what = "special file";
        }
        contents.insert(QDir(folder).relativeFilePath(path), what);
    }
    return contents;
}

} // namespace

// Inputs that real disks hold and that must neither freeze the window nor touch any file but the
// one on view: driven through the window's handlers, checked on disk.
class TestOddInputs : public WindowTest
{
    Q_OBJECT

private slots:
    void aPhotoThatCannotBeShownTouchesNothing_data();
    void aPhotoThatCannotBeShownTouchesNothing();
    void oddListFilesAreRefused_data();
    void oddListFilesAreRefused();
    void linesNamingNoFileAreKeptAsTheyWere();
    void aNameWithALineBreakIsNotSaved();
    void savingOnAFullDiskSaysWhy();
    void listsAreSavedOnlyOntoRegularFiles();
    void relativeEntriesAreTakenInTheListFilesFolder();
    void lettersInOtherCaseNameAnotherPhoto();
    void namesThatWouldBreakTheListAreRefused_data();
    void namesThatWouldBreakTheListAreRefused();
    void thePictureAndTheBoxesNameTheSamePhoto();
    void aPhotoReplacedAfterItWasShownIsShownAfresh_data();
    void aPhotoReplacedAfterItWasShownIsShownAfresh();
    void theSameFileChangedIsRenamedAtOnce_data();
    void theSameFileChangedIsRenamedAtOnce();

private:
    // Leaves the prefix, suffix and extension boxes as they are. It waits for the rename alone, so
    // a test that then looks at the picture has to call waitForPicture as well.
    void pressGo(const QString &name)
    {
        nome()->setText(name);
        find<QPushButton>("btVai")->click();
        waitForRename();
    }
    // In the order shown, so that one comparison checks the number of boxes, their wording and
    // their order.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &message : m_dialogs->messages)
            texts.append(message.text);
        return texts;
    }
};

void TestOddInputs::aPhotoThatCannotBeShownTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("line"); // the list file's line, after the folder
    QTest::addColumn<QString>("message"); // the error box, with %1 for the entry
    // Why Return then renames nothing, "*" for any reason; empty when it renames.
    QTest::addColumn<QString>("refusal");

    const QString unableToOpen = "Unable to open file \"%1\"";
    const QString link = "It is a symbolic link, not a photo";
    // One arg call fills both sides, as %1 stands twice. The rows below fill it at once, so no
    // marker is left for the entry.
    const QString tooLarge = "The picture is too large to show (%1 × %1 pixels)";
    // clang-format off
    QTest::newRow("not UTF-8, a namesake exists") << QByteArray("a\xff.png") << unableToOpen << "*";
    // The length is given because a plain C string would end at the NUL: 5 bytes, the NUL and 5
    // more make 11. What stands before the NUL is the name of a real photo.
    QTest::newRow("NUL in the name") << QByteArray("a.png\0b.png", 11) << unableToOpen << "*";
    QTest::newRow("NUL, then another folder") << QByteArray("a.png\0/q/b.png", 14) << unableToOpen << "*";
    QTest::newRow("FIFO") << QByteArray("fifo.jpg") << unableToOpen << "It is a FIFO, not a photo";
    QTest::newRow("device") << QByteArray("null.jpg") << unableToOpen << "It is a device, not a photo";
    // The refusal speaks of the link itself, not of the device behind it; the dangling link below
    // gets the same words.
    QTest::newRow("link to a device") << QByteArray("zero.xpm") << unableToOpen << link;
    QTest::newRow("folder") << QByteArray("Holiday 2023") << unableToOpen << "It is a folder, not a photo";
    QTest::newRow("dangling link") << QByteArray("dangling.jpg") << unableToOpen << link;
    // At four bytes a pixel, 16000 × 16000 would take 1,024,000,000 bytes. The empty refusal says
    // that Return still renames the file, as it is a regular one.
    QTest::newRow("PNG bomb") << QByteArray("bomb.png") << tooLarge.arg(16000) << QString();
    QTest::newRow("GIF bomb") << QByteArray("bomb.gif") << tooLarge.arg(16000) << QString();
    QTest::newRow("icon holding a huge PNG") << QByteArray("bomb.ico") << tooLarge.arg(16383) << QString();
    QTest::newRow("damaged JPEG") << QByteArray("damaged.jpg") << QString() << QString();
    // clang-format on
}

// Runs in two halves: the row's line is loaded from a list file and must give one error box and no
// picture, then Return is pressed on that entry and either renames it or is refused.
void TestOddInputs::aPhotoThatCannotBeShownTouchesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    QFETCH(QString, refusal);

    photo("a.png");
    // An entry for the bytes a\xff.png reads a?.png on screen, so this is the file that a rename
    // going by the text shown would hit.
    photo("a?.png");
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.jpg")).constData(), 0600) == 0);
    QVERIFY(QFile::link("/dev/zero", file("zero.xpm")));
    // Making a link does not need its target, so this succeeds although nowhere.jpg is not there.
    QVERIFY(QFile::link(file("nowhere.jpg"), file("dangling.jpg")));
    QVERIFY(QDir(m_dir->path()).mkdir("Holiday 2023"));
    photo("Holiday 2023/beach.png");
    // The same device as /dev/null; making one takes the right to, which root has.
    if (line == "null.jpg" &&
        ::mknod(QFile::encodeName(file("null.jpg")).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        QSKIP("making a device takes root");
    // Begins as a JPEG does and goes on with 200 filler bytes, so it is a regular file with no
    // picture to decode.
    fixtures::writeBytes(file("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(200, '\x11'));
    // Bombs only where they are the row's own: each takes megabytes to write.
    if (line == "bomb.png")
        fixtures::writeBytes(file("bomb.png"), fixtures::blackPng({16000, 16000}));
    if (line == "bomb.gif")
        fixtures::writeBytes(file("bomb.gif"), fixtures::gifOf({16000, 16000}, {1, 1}));
    if (line == "bomb.ico")
        fixtures::writeBytes(file("bomb.ico"), fixtures::iconHolding(fixtures::blackPng({16383, 16383})));
    // Joined as bytes, not as text, so that a byte that is not UTF-8 or a NUL reaches the list
    // file unchanged.
    const QString list = fixtures::writeBytes(file("list.txt"), m_dir->path().toUtf8() + '/' + line + "\r\n");
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    {
        const Watchdog watchdog("showing the entry");
        // Queued before the trigger, since the action takes its file name from the dialog.
        m_dialogs->fileAnswers.enqueue({list});
        find<QAction>("MenuItem16")->trigger();
        waitForPicture();
    }
    const QString entry = m_window->photos().text(0);
    QCOMPARE(m_dialogs->messages.size(), 1);
    // A row without a message leaves the wording open and asks only that there is some. A marker
    // still in the message is filled with the entry, whose folder is known only now.
    if (message.isEmpty())
        QVERIFY(!m_dialogs->messages[0].text.isEmpty());
    else
        QCOMPARE(m_dialogs->messages[0].text, message.contains("%1") ? message.arg(entry) : message);
    QCOMPARE(m_dialogs->messages[0].caption, "Ops...");
    // The box says which file, below a message that does not.
    const auto &shown = m_dialogs->messages[0];
    // For fifo.jpg the text already quotes the path, so the details are empty; the text about a
    // picture too large does not, so they hold the path.
    QCOMPARE(shown.details, shown.text.contains(entry) ? QString() : entry);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    // The entry is the current photo even without a picture, so Return acts on it.
    QCOMPARE(m_window->currentPhotoPath(), entry);

    {
        const Watchdog watchdog("renaming the entry");
        pressGo("renamed");
    }
    if (refusal.isEmpty()) {
        // A regular file is renamed even when it cannot be shown.
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(m_dialogs->messages[1].text, "Done:)");
        QMap<QString, QString> after = before;
        // Moves the checksum to the new key: bomb.png goes and renamed.png has its value. The
        // comparison thus proves that the bytes are the same and no other file changed.
        after.insert("renamed" + kez::extension(entry), after.take(QString::fromUtf8(line)));
        QCOMPARE(contentsOf(m_dir->path()), after);
        return;
    }
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[1].text, renameFailed);
    QCOMPARE(m_dialogs->messages[1].caption, "Erro");
    if (refusal == "*")
        QVERIFY(!m_dialogs->messages[1].details.isEmpty());
    else
        QCOMPARE(m_dialogs->messages[1].details, refusal);
    // A refused rename keeps its entry, whereas a photo that was renamed leaves the list.
    QCOMPARE(entries(), QStringList{entry});
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::oddListFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("FIFO") << "fifo.txt";
    QTest::newRow("device") << "zero.txt";
}

// The list file itself is the odd one here. A photo is already listed, to show that a refused load
// does not empty or replace the entries.
void TestOddInputs::oddListFilesAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.txt")).constData(), 0600) == 0);
    // A link gives a device to read without the root rights that making one takes.
    QVERIFY(QFile::link("/dev/zero", file("zero.txt")));
    const QString a = photo("a.png");
    m_window->FormDropFiles({a});
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    {
        const Watchdog watchdog("loading the list");
        m_dialogs->fileAnswers.enqueue({file(name)});
        find<QAction>("MenuItem16")->trigger();
        waitForList();
    }
    QCOMPARE(messageTexts(), QStringList{QString("Unable to open file \"%1\"").arg(file(name))});
    QCOMPARE(m_dialogs->messages[0].details, "It is not a regular file");
    QCOMPARE(entries(), QStringList{a});
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::linesNamingNoFileAreKeptAsTheyWere()
{
    // A line not UTF-8 beside its namesake, and one too long to be a path, as a picture chosen
    // for a list holds: each an entry of its own that names no file, saved back byte for byte.
    photo("a.png");
    photo("a?.png");
    const QString b = photo("b.png");
    const QByteArray folder = m_dir->path().toUtf8() + '/';
    // Starts with a slash so that it is not taken as relative to the list's folder. With 100001
    // bytes it is far beyond the 4096 that Linux takes for a path.
    const QByteArray longLine = "/" + QByteArray(100000, '\xFF');
    const QByteArray bytes = folder + "a\xFF.png\r\n" + longLine + "\r\n" + b.toUtf8() + "\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), bytes);
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    QCOMPARE(entries().size(), 3);
    QCOMPARE(entries()[0], file("a?.png"));
    QCOMPARE(entries()[2], b);
    // One box, though two lines name no file: loading shows the first entry, and the long one is
    // not tried until it is chosen.
    QCOMPARE(messageTexts(), QStringList{QString("Unable to open file \"%1\"").arg(file("a?.png"))});

    // The long line is shown by its start and end alone, and cannot be shown or renamed.
    const QString shown = "/" + QString(127, u'?') + QChar(0x2026) + QString(128, u'?');
    // That is 128 characters of the start, the ellipsis and 128 of the end, 257 in all. Only the
    // display is cut; the save below still writes the whole line.
    QCOMPARE(entries()[1], shown);
    QCOMPARE(lista()->model()->index(1, 0).data().toString(), shown);
    const QMap<QString, QString> before = contentsOf(m_dir->path());
    m_window->setSelectionIndex(1);
    // This click is expected to fail, and it goes through guard so that the failure can be looked
    // for among the message boxes.
    m_window->guard([this] { m_window->listaClick(); });
    QCOMPARE(messageTexts().last(), QString("Unable to open file \"%1\"").arg(shown));
    QCOMPARE(m_window->currentPhotoPath(), shown);
    // Row 0 matters most: its text is the path of a real photo, a?.png, which must not be renamed
    // in its place.
    for (const int row : {0, 1}) {
        m_window->setSelectionIndex(row);
        m_window->guard([this] { m_window->listaClick(); });
        pressGo("renamed");
        QCOMPARE(messageTexts().last(), renameFailed);
    }
    // Has to come before the save, which adds saved.txt to the folder.
    QCOMPARE(contentsOf(m_dir->path()), before);

    // Saved, the list is the same bytes; loaded again, the same entries, naming the same files.
    const QString saved = file("saved.txt");
    m_dialogs->fileAnswers.enqueue({saved});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    // Neither the question marks nor the ellipsis of the display may reach the file.
    QCOMPARE(savedFile.readAll(), bytes);
    m_dialogs->fileAnswers.enqueue({saved});
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    // Acts on the first entry, which loading has made current. It must still name no file after
    // the round trip.
    pressGo("renamed");
    QCOMPARE(messageTexts().last(), renameFailed);
    QVERIFY(QFileInfo::exists(file("a?.png")));
    QVERIFY(!m_window->photos().namesFile(0) && !m_window->photos().namesFile(1) &&
            m_window->photos().namesFile(2));
}

void TestOddInputs::aNameWithALineBreakIsNotSaved()
{
    // Legal on Linux, and a drop or the image dialog can bring it; a list would hold it as two.
    const QString a = photo("a.png"), broken = photo("trip\nbeach.png");
    // Earlier contents, so that a refused save can be seen to leave the old list whole.
    const QByteArray old = "/f/old.png\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), old);
    setEntries({a, broken});
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    QCOMPARE(messageTexts(), QStringList{QString("Unable to create file \"%1\"").arg(list)});
    // Entries are counted from 1 here, so index 1 is Entry 2. The break is shown as the sign
    // U+240A, which keeps the message on one line.
    QCOMPARE(m_dialogs->messages[0].details,
             "Entry 2, \"" + file("trip") + QChar(0x240A) +
                 "beach.png\", holds a line break, which a list file cannot hold");
    QFile kept(list);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
}

void TestOddInputs::savingOnAFullDiskSaysWhy()
{
    const QByteArray old = "/f/old.png\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), old);
    // A list is saved without its photos having to exist: a.png is never written, which is why
    // list.txt can be the only file at the end.
    setEntries(QStringList(100, file("a.png")));
    {
        // No disk is filled: a limit on file size makes the write fail, and 100 full paths do not
        // fit under it. The waiting is inside the block so that the limit holds until the save has
        // ended.
        const fixtures::FileSizeLimit full(64);
        QVERIFY(full.isSet());
        m_dialogs->fileAnswers.enqueue({list});
        find<QAction>("MenuItem17")->trigger();
        waitForSave();
    }

    QCOMPARE(messageTexts(), QStringList{QString("Unable to create file \"%1\"").arg(list)});
    // The system's own text for a write beyond the limit, passed on to the user.
    QCOMPARE(m_dialogs->messages[0].details, "File too large");
    QFile kept(list);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    // The failed save leaves no partial or temporary file beside the old list.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestOddInputs::listsAreSavedOnlyOntoRegularFiles()
{
    const QString a = photo("a.png");
    m_window->FormDropFiles({a});
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.txt")).constData(), 0600) == 0);
    QVERIFY(QFile::link(file("fifo.txt"), file("to-fifo.txt")));
    fixtures::writeBytes(file("kept.txt"), "old");
    QVERIFY(QFile::link(file("kept.txt"), file("to-kept.txt")));
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    for (const QString name : {"fifo.txt", "to-fifo.txt"}) {
        // Opening a FIFO for writing can block until a reader comes, and here none does. Each
        // round has its own time limit.
        const Watchdog watchdog("saving the list");
        m_dialogs->fileAnswers.enqueue({file(name)});
        find<QAction>("MenuItem17")->trigger();
        waitForSave();
        QCOMPARE(m_dialogs->messages.last().text, QString("Unable to create file \"%1\"").arg(file(name)));
    }
    QCOMPARE(contentsOf(m_dir->path()), before);

    // Through a link, the file it points at gets the list, and the link stays a link.
    m_dialogs->fileAnswers.enqueue({file("to-kept.txt")});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    // Still the two refusals from the loop, so this save raised no box.
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(QFileInfo(file("to-kept.txt")).isSymLink());
    // Opened by its own name and not through the link, to see that the target was written.
    QFile kept(file("kept.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), a.toUtf8() + "\r\n");
}

void TestOddInputs::relativeEntriesAreTakenInTheListFilesFolder()
{
    // The program runs in another folder that holds a photo of the same name.
    QTemporaryDir elsewhere;
    // Blue, whereas the photo in the list's folder is red, so a single pixel tells which of the
    // two was loaded.
    const QString decoy = fixtures::writePicture(elsewhere.filePath("IMG_1.png"), "png", {8, 8}, Qt::blue);
    QVERIFY(QDir(m_dir->path()).mkdir("trip"));
    photo("trip/IMG_1.png");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QMap<QString, QString> decoyBefore = contentsOf(elsewhere.path());

    m_dialogs->fileAnswers.enqueue({fixtures::writeBytes(file("trip/list.txt"), "IMG_1.png\r\n")});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    // The entry is a full path as soon as the list is loaded, so a later change of the current
    // folder cannot redirect it.
    QCOMPARE(entries(), QStringList{file("trip/IMG_1.png")});
    waitForPicture();
    QCOMPARE(img()->image().pixelColor(0, 0), QColor(Qt::red));
    pressGo("beach");
    QVERIFY(QDir::setCurrent(previous));

    QVERIFY(QFileInfo::exists(file("trip/beach.png")));
    QVERIFY(!QFileInfo::exists(file("trip/IMG_1.png")));
    QCOMPARE(contentsOf(elsewhere.path()), decoyBefore);
    QVERIFY(QFileInfo::exists(decoy));
}

void TestOddInputs::lettersInOtherCaseNameAnotherPhoto()
{
    // On Linux A.png and a.png are two photos: both are added, and renaming one leaves the
    // other's entry alone.
    const QString upper = photo("A.png"), lower = photo("a.png");
    m_dialogs->fileAnswers.enqueue({upper, lower});
    find<QAction>("MenuItem13")->trigger();
    QCOMPARE(entries(), (QStringList{upper, lower}));
    // Picks a.png, the second entry. Comparing names without regard to case would have dropped it
    // as a duplicate, or would take A.png out along with it after the rename.
    m_window->setSelectionIndex(1);
    m_window->listaClick();
    waitForPicture();
    pressGo("beach");
    QCOMPARE(entries(), QStringList{upper});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), (QStringList{"A.png", "beach.png"}));
}

void TestOddInputs::namesThatWouldBreakTheListAreRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("line feed in the name") << "nome" << "be\nach";
    QTest::newRow("carriage return in the prefix") << "txtPrefixo" << "P\r";
    // A tab or an escape would not split a line of the list, yet these are refused like the line
    // breaks.
    QTest::newRow("tab in the suffix") << "txtSufixo" << "\t";
    QTest::newRow("escape in the extension") << "extensao" << ".p\x1bng";
}

void TestOddInputs::namesThatWouldBreakTheListAreRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    setEntries({photo("a.png")});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    const QMap<QString, QString> before = contentsOf(m_dir->path());
    nome()->setText("beach");
    // Set after the name, so that in the row for nome it replaces "beach". pressGo would not do
    // here, as it writes that box again.
    find<QLineEdit>(box.toLatin1())->setText(text);
    find<QPushButton>("btVai")->click();
    waitForRename();
    QCOMPARE(messageTexts(), QStringList{renameFailed});
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::thePictureAndTheBoxesNameTheSamePhoto()
{
    // After Return, a next photo that cannot be shown: its name, no picture of the one before,
    // and no box, as the rename itself went through.
    const QString good = photo("good.png", {40, 30}, Qt::red);
    // Has the signature of a PNG and nothing valid after it.
    const QString damaged = fixtures::writeBytes(file("damaged.png"), "\x89PNG\r\n\x1a\n broken");
    const QString other = photo("other.png", {40, 30}, Qt::green);
    setEntries({good, damaged, other});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    QVERIFY(img()->hasPicture());
    pressGo("beach");
    // good.png has left the list by now, and the window goes on to damaged.png by itself.
    waitForPicture();
    QCOMPARE(nome()->text(), "damaged");
    QCOMPARE(m_window->currentPhotoPath(), damaged);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messageTexts().join("; ")));

    // ">>" onto it from another photo: the same, with the error box.
    find<QPushButton>("btNext")->click();
    waitForPicture();
    QVERIFY(img()->hasPicture());
    // other.png is the last of the two entries left, so this click goes round to the first:
    // "Done:)" comes before the error box.
    find<QPushButton>("btNext")->click();
    waitForPicture();
    QCOMPARE(m_window->currentPhotoPath(), damaged);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[0].text, "Done:)");
    QCOMPARE(m_dialogs->messages[1].caption, "Ops...");
}

void TestOddInputs::aPhotoReplacedAfterItWasShownIsShownAfresh_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal"); // why the Return after the second look renames nothing
    QTest::newRow("another photo") << "photo" << QString();
    QTest::newRow("a folder") << "folder"
                              << "It is a folder, not a photo";
    QTest::newRow("a FIFO") << "fifo"
                            << "It is a FIFO, not a photo";
}

void TestOddInputs::aPhotoReplacedAfterItWasShownIsShownAfresh()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    m_window->show();
    // The name box can take the focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const QString a = photo("a.png", {40, 30}, Qt::red);
    setEntries({a});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();

    // Another file takes its place: Return renames nothing, shows the newcomer instead, and says so.
    const QByteArray newcomer = QFile::encodeName(file("newcomer"));
    if (change == "photo")
        photo("newcomer", {40, 30}, Qt::blue);
    else if (change == "folder")
        QVERIFY(::mkdir(newcomer.constData(), 0700) == 0);
    else
        QVERIFY(::mkfifo(newcomer.constData(), 0600) == 0);
    // The photo is removed first because rename cannot put a folder in the place of a file.
    QVERIFY(QFile::remove(a) && ::rename(newcomer.constData(), QFile::encodeName(a).constData()) == 0);
    const QMap<QString, QString> replaced = contentsOf(m_dir->path());
    nome()->setFocus();
    {
        const Watchdog watchdog("showing the newcomer");
        pressGo("beach");
        waitForPicture();
    }
    QCOMPARE(contentsOf(m_dir->path()), replaced);
    // The typed name stays, so the second Return below needs no new text.
    QCOMPARE(nome()->text(), "beach");
    QCOMPARE(nome()->accessibleDescription(),
             "This is another file than the one shown: look again and press Return");
    if (change == "photo") {
        QCOMPARE(img()->image().pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(m_dialogs->messages.isEmpty());
    } else {
        QCOMPARE(img()->notice(), "This photo cannot be shown");
        QCOMPARE(messageTexts(), QStringList{QString("Unable to open file \"%1\"").arg(a)});
        // Emptied so that the checks below see only what the second Return brings.
        m_dialogs->messages.clear();
    }

    // Seen now, it is renamed on the next Return, provided that it is a photo file.
    {
        const Watchdog watchdog("renaming the newcomer");
        find<QPushButton>("btVai")->click();
        waitForRename();
    }
    if (refusal.isEmpty()) {
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"beach.png"});
        return;
    }
    QCOMPARE(messageTexts(), QStringList{renameFailed});
    QCOMPARE(m_dialogs->messages[0].details, refusal);
    QCOMPARE(contentsOf(m_dir->path()), replaced);
}

// Each row alters something a file can be told by: its time, its permissions, its size or its
// number of links. None of these may make it count as another file.
void TestOddInputs::theSameFileChangedIsRenamedAtOnce_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("touched") << "touch";
    QTest::newRow("permissions changed") << "chmod";
    QTest::newRow("tagged, bytes appended") << "append";
    QTest::newRow("hard-linked by a backup") << "link";
}

void TestOddInputs::theSameFileChangedIsRenamedAtOnce()
{
    // The photo shown is still that photo file, whatever a tool did to it: Return renames it, and
    // undo renames it back.
    QFETCH(QString, change);
    const QString a = photo("a.png", {40, 30}, Qt::red);
    QVERIFY(QDir(m_dir->path()).mkdir("backup"));
    // The second photo keeps the list from running out after the rename, which would bring the
    // "Done:)" box and break the check for no messages.
    setEntries({a, photo("b.png")});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    // Run once before the rename and once before the undo, each time on the photo's current path.
    // A QVERIFY that fails in here leaves the lambda only, but the test still counts as failed.
    const auto changeIt = [&](const QString &path) {
        if (change == "touch") {
            QFile photoFile(path);
            // ReadWrite keeps the contents, where WriteOnly would empty the file; the time can be
            // set only on an open file.
            QVERIFY(photoFile.open(QIODevice::ReadWrite));
            QVERIFY(photoFile.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                          QFileDevice::FileModificationTime));
        } else if (change == "chmod") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        } else if (change == "append") {
            QFile photoFile(path);
            QVERIFY(photoFile.open(QIODevice::Append) && photoFile.write("tag") == 3);
        } else {
            // On the second run the link from the first is there, and link fails on a name that
            // exists. The first time there is nothing to remove, so the result is not checked.
            QFile::remove(file("backup/photo"));
            QVERIFY(::link(QFile::encodeName(path).constData(),
                           QFile::encodeName(file("backup/photo")).constData()) == 0);
        }
    };
    changeIt(a);
    pressGo("beach");
    // Lists files and not folders, so the hard link in backup does not appear.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), (QStringList{"b.png", "beach.png"}));
    QVERIFY(m_dialogs->messages.isEmpty());

    // Undo has to know the photo again too, although it changed after the rename.
    changeIt(file("beach.png"));
    find<QAction>("menuUndoRename")->trigger();
    waitForRename();
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messageTexts().join("; ")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), (QStringList{"a.png", "b.png"}));
}

QTEST_MAIN(TestOddInputs)
#include "tst_oddinputs.moc"

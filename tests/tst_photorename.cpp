/*
 * Exercises photo renaming from its pure rules up to real file systems. Name joining, name checks,
 * the numbering search and file identities are tested with plain values. A scripted file layer
 * settles in what order the plain and Unicode forms are tried, and how errors are worded. The
 * remaining tests work on real files in a temporary folder, which init() makes anew, mostly by
 * comparing the folder before and after. Subclasses of the system's file layer step in at one
 * moment, to let another program's file arrive, to write into a placeholder or to count looks. A
 * test with a _data() partner runs once per row and fetches the row's columns by name.
 */
#include "fileoperations.h"
#include "photorename.h"
#include "problemchecks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kez;

// QTest::addColumn() and QFETCH carry values in a QVariant, which needs these types declared. The
// macro specialises a template of Qt's own, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(kez::NewName)
Q_DECLARE_METATYPE(kez::NoReplaceWay)
Q_DECLARE_METATYPE(kez::IdentityRule)
Q_DECLARE_METATYPE(kez::FileStamp)

namespace {

// A file that cannot be opened reads as "<missing>" rather than as empty, so a comparison tells a
// file that is gone from one without bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes a new file and never overwrites: NewOnly fails when the path exists, which stops the whole
// run. A test that sets up the same name twice is thus caught at once instead of losing the first
// contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // The file closes as this goes out of scope, so its bytes are written out by the time the
    // function returns.
    QFile file(path);
    if (!file.open(QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Someone else's file turns up at each of the first few targets between the free-name test and
// the rename.
class RacingFileOperations final : public SystemFileOperations
{
public:
    // The way goes on to the real file layer, so the same race can be run against each means of
    // not replacing; arrivals is how many targets get a file in the meantime.
    RacingFileOperations(NoReplaceWay way, int arrivals)
        : SystemFileOperations(way)
        , m_arrivals(arrivals)
    {
    }

    // The free-name test has already passed when this is called, so a file written here arrives
    // exactly in the gap. A target that exists already uses up no arrival. The real rename then
    // runs and has to notice the newcomer itself.
    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        {
            // Held over the test, the count and the write together, so that two calls at once
            // cannot spend the same arrival; released before the real rename.
            const std::lock_guard lock(m_mutex);
            if (m_arrivals > 0 && !QFile::exists(to)) {
                --m_arrivals;
                writeFile(to, "arrived meanwhile");
            }
        }
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    std::mutex m_mutex;
    // Arrivals still to come; at 0 the class behaves as the system's own file layer.
    int m_arrivals;
};

// Answers from a script, and keeps what was asked of it: the targets of the renames tried in each
// form, and the form that renamed. The photo /f/a.jpg is a regular file in both forms until a
// rename fails, and then photoAfterFailedRename.
class ScriptedFileOperations final : public FileOperations
{
public:
    // The paths taken as each form sees them. They are kept apart so that a test can let the two
    // forms disagree about a name.
    QSet<QString> plainFiles, unicodeFiles;
    // Makes a file of any path but the photo's own, in both forms, so that a search for a free
    // name cannot succeed.
    bool everythingTaken = false;
    // The errno each form's rename answers with; 0 lets it succeed.
    int plainRenameError = 0, unicodeRenameError = 0;
    // Lets a test swap the photo for something else between the plain attempt and the Unicode one.
    EntryKind photoAfterFailedRename = EntryKind::File;
    // The longest name in bytes, given for any folder asked about.
    qsizetype longest = 255;
    QStringList plainRenames, unicodeRenames;
    // Empty for as long as no rename has succeeded.
    std::optional<PathForm> renamedIn;

    // The photo's path is answered first, so everythingTaken does not touch it: the photo remains
    // a regular file while its possible targets are all taken.
    EntryKind entryKind(const QString &path, PathForm form) const override
    {
        const std::lock_guard lock(m_mutex);
        if (path == photo)
            return m_photo;
        return everythingTaken || (form == PathForm::Plain ? plainFiles : unicodeFiles).contains(path)
                   ? EntryKind::File
                   : EntryKind::Missing;
    }
    qsizetype longestName(const QString &, PathForm) const override { return longest; }
    // The photo has one fixed identity, so it counts as the same file whenever it is asked for;
    // any other path has none. Whether links are followed makes no difference here.
    std::optional<FileIdentity> identity(const QString &path, Links) const override
    {
        return path == photo ? std::optional(FileIdentity{1, 1}) : std::nullopt;
    }
    // The target is noted before the outcome is decided, so failed attempts are in the lists too.
    // The source is not looked at, and a successful rename leaves the photo's path answering as
    // before.
    RenameStatus renameNoReplace(const QString &, const QString &to, PathForm form) override
    {
        const std::lock_guard lock(m_mutex);
        const bool plain = form == PathForm::Plain;
        (plain ? plainRenames : unicodeRenames).append(to);
        const RenameStatus status{plain ? plainRenameError : unicodeRenameError};
        if (status.done())
            renamedIn = form;
        else
            m_photo = photoAfterFailedRename;
        return status;
    }

    // Tests pass this same path as a literal, and entryKind() and identity() know the photo by
    // comparing with it, so the two have to be changed together.
    const QString photo = QStringLiteral("/f/a.jpg");

private:
    // Mutable, since the const entryKind() has to lock it as well.
    mutable std::mutex m_mutex;
    EntryKind m_photo = EntryKind::File;
};

// The system's own file operations, counting how often each path is looked at.
class LookCountingFileOperations final : public SystemFileOperations
{
public:
    // Counted by path alone, so a look in the plain form and one in the Unicode form at the same
    // path add up to 2. Mutable because entryKind() is const.
    mutable QMap<QString, int> looks;

    EntryKind entryKind(const QString &path, PathForm form) const override
    {
        {
            // Covers just the counting; the look itself, which may be slow, runs without the lock.
            const std::lock_guard lock(m_mutex);
            ++looks[path];
        }
        return SystemFileOperations::entryKind(path, form);
    }

private:
    mutable std::mutex m_mutex;
};

// Another program of the same user writes into the placeholder that reserves a target at the last
// moment, between the placeholder's last look and the rename over it: the writeInto-th placeholder
// made (from 0) is opened to be written, which its lack of permissions does not stop, and written.
class WritingIntoPlaceholder final : public SystemFileOperations
{
public:
    // The way is fixed, since the hook below is about the placeholder that this way makes.
    WritingIntoPlaceholder()
        : SystemFileOperations(NoReplaceWay::Placeholder)
    {
    }

    // Counted over the life of the object, so it has to be set before the rename begins.
    int writeInto = 0;
    QList<int> permissions; // of each placeholder, as found at the last moment

protected:
    // Notes the permissions of each placeholder, then writes into the chosen one. It plays a
    // program that runs as the same user, which may change the mode of a file it owns whatever
    // that mode is.
    void beforePlaceholderReplaced(const QByteArray &placeholder) override
    {
        const std::lock_guard lock(m_mutex);
        struct stat info = {};
        // The mask keeps the permission bits and drops the file type, so a placeholder without
        // permissions gives 0. A failed lstat gives -1, which no mode can equal.
        permissions.append(::lstat(placeholder.constData(), &info) == 0 ? int(info.st_mode & 07777) : -1);
        // The list has just grown, so its size less one is this placeholder's number. With
        // writeInto at 1, the first call compares 0 and returns, and the second compares 1 and
        // writes.
        if (permissions.size() - 1 != writeInto)
            return;
        const QByteArray words = "the other program's words";
        // The mode is changed first, since a file with no permissions cannot be opened for writing
        // by an ordinary user, not even its owner.
        const int written = ::chmod(placeholder.constData(), 0600) == 0
                                ? ::open(placeholder.constData(), O_WRONLY | O_CLOEXEC)
                                : -1;
        // A failed QVERIFY would merely leave this hook and let the rename go on; qFatal ends the
        // run, so the test cannot pass without the write having happened.
        if (written < 0 || ::write(written, words.constData(), size_t(words.size())) != words.size())
            qFatal("cannot write into the placeholder");
        ::close(written);
    }

private:
    std::mutex m_mutex;
};

// Runs a command such as mount; gives an empty text when it ran well, otherwise never: what it said.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // No shell stands between, so a path with spaces or quotes reaches the program as one
    // argument.
    process.start(program, arguments);
    // A program that cannot be started makes waitForFinished() return false, as does one still
    // running after 30 s. The exit code means something just for a normal exit, so that is asked
    // first.
    const bool ran = process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
    // The first line of the error output is enough for a test log. As success is an empty text, a
    // test can compare the result with QString() and have the reason printed when it differs.
    return ran ? QString()
               : QStringLiteral("%1 failed: %2")
                     .arg(program,
                          QString::fromLocal8Bit(process.readAllStandardError()).section(u'\n', 0, 0));
}

} // namespace

// The private slots are what QTest runs: the tests, their _data() tables and init(). One object
// serves them all, so whatever a test leaves in a member is there for the next one; m_dir is
// replaced by init(), and m_system is shared.
class TestPhotoRename : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void targetPathJoinsThePartsAsTheyStand_data();
    void targetPathJoinsThePartsAsTheyStand();
    void separatorsAndControlCharactersAreRefused_data();
    void separatorsAndControlCharactersAreRefused();
    void freeNameCountsBetweenSuffixAndExtension();
    void freeNameSearchGivesUp();
    void namesTakenAtTheRenameCountTowardsTheBound();

    void threePhotosGetOneNameNumbered();
    void ownNameGetsNumberOne();
    void nonAsciiNamesKeepTheirLetters();
    void folderOfThatNameFailsWithoutANumber();
    void onlyRegularFilesAreRenamed_data();
    void onlyRegularFilesAreRenamed();
    void thePlanIsWhatReturnDoes_data();
    void thePlanIsWhatReturnDoes();
    void thePlanTakesTheFoldersLongestName();
    void undoFollowsTheSameFile_data();
    void undoFollowsTheSameFile();
    void aLinksIdentityIsItsOwn();
    void fileSystemsTellFilesApartByTheirRule_data();
    void fileSystemsTellFilesApartByTheirRule();
    void identityFollowsTheFileSystemsRule_data();
    void identityFollowsTheFileSystemsRule();
    void undoFindsThePhotoOnARealFatCard();
    void undoFindsThePhotoCopiedUpByOverlayfs();
    void refusedOrMissingLeavesEverything_data();
    void refusedOrMissingLeavesEverything();
    void fileArrivingBeforeTheRenameIsNeverReplaced_data();
    void fileArrivingBeforeTheRenameIsNeverReplaced();
    void formsAreTriedInOrder();
    void eachTargetIsLookedAtOnce_data();
    void eachTargetIsLookedAtOnce();
    void systemFailuresAreToldInPlainWords_data();
    void systemFailuresAreToldInPlainWords();

    void entryKindTellsWhatStandsThere();
    void fileLayerRefusesPathsHoldingNul();
    void everyWayNeverReplaces_data();
    void everyWayNeverReplaces();
    void placeholderGoesWhenTheRenameFails();
    void placeholderWrittenIntoKeepsWhatWasWritten();

private:
    // Makes an absolute path in this test's folder. A name may hold slashes, as "sub/photo.jpg"
    // does, and is not checked.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // One entry of every kind, each named as a photo; the device only where the test may make one.
    bool makeEveryKind() const;
    // What the folder holds, name by name, links not followed: a file's contents, or what else
    // stands there.
    QMap<QString, QString> entriesOnDisk() const;
    // Names are sorted without regard to case, which is QDir's default: "backup" stands before
    // "IMG_1.jpg", where a comparison by bytes would turn them round. Expected lists are written
    // in that order. Without QDir::System, broken links, FIFOs, sockets and devices are left out;
    // entriesOnDisk() shows those.
    QStringList folderListing() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Null until the first init(). Giving it a new folder destroys the old QTemporaryDir, which
    // removes its folder with all that the test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The file layer with its default way of not replacing, for tests that need no particular way.
    SystemFileOperations m_system;
};

// QTest runs this before each test function and again before each data row, so rows never see one
// another's files. One test also calls it by hand to begin its second half in an empty folder.
void TestPhotoRename::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns whether the device could be made, so that the caller can skip that one case. Any other
// entry that fails ends the run. The folder must not hold these names yet.
bool TestPhotoRename::makeEveryKind() const
{
    writeFile(path("photo.jpg"), "photo");
    // Turns a name into the bytes that the system calls take. The array is a temporary and lives
    // until the end of the full expression, hence through the call it is passed to.
    const auto encoded = [this](const char *name) { return QFile::encodeName(path(name)); };
    if (!QDir(m_dir->path()).mkdir("folder.jpg") || !QFile::link(path("photo.jpg"), path("link.jpg")) ||
        !QFile::link(path("folder.jpg"), path("link to folder.jpg")) ||
        !QFile::link(path("nowhere.jpg"), path("broken link.jpg")) ||
        ::mkfifo(encoded("fifo.jpg"), 0600) != 0)
        qFatal("cannot make the entries");
    // Zeroed first, and filled below with at most one byte less than there is room for, so the
    // path always ends in a NUL. The temporary folder's path has to be short enough for the whole
    // socket path to fit.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = encoded("socket.jpg");
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    // Binding is what puts the socket's entry into the folder. The entry stays there once the
    // descriptor is closed, and the tests need no more than that.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        qFatal("cannot make the socket");
    ::close(listening);
    // The same device as /dev/null; making one takes the right to, which root has.
    return ::mknod(encoded("device.jpg"), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// A test takes this before and after an operation and compares the two maps, which shows lost,
// added, renamed and changed entries at once.
QMap<QString, QString> TestPhotoRename::entriesOnDisk() const
{
    QMap<QString, QString> entries;
    // QDir::System brings in broken links, FIFOs, sockets and devices, and QDir::Hidden brings in
    // dot files, so a leftover of either sort would show in the comparison.
    for (const QFileInfo &info :
         QDir(m_dir->path())
             .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Asked before the others, because isDir() and isFile() follow links and would describe
        // the target instead. For a folder, just the names directly in it are noted, not what its
        // files hold.
        if (info.isSymLink())
            entries.insert(info.fileName(), "link to " + info.symLinkTarget());
        else if (info.isDir())
            entries.insert(info.fileName(), "folder holding " + QDir(info.filePath()).entryList().join(','));
        else if (info.isFile())
            entries.insert(info.fileName(), contents(info.filePath()));
        else
            entries.insert(info.fileName(), "special");
    }
    return entries;
}

// The rows differ in which parts are empty and in the counter. 0 adds nothing to the name; any
// other number is put in after an underscore.
void TestPhotoRename::targetPathJoinsThePartsAsTheyStand_data()
{
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("name only") << NewName{"", "beach", "", ".jpg"} << 0 << "/f/beach.jpg";
    QTest::newRow("prefix and suffix") << NewName{"P-", "beach", "-x", ".jpg"} << 0 << "/f/P-beach-x.jpg";
    // Prefix, name and suffix come first, then the counter, then the extension: P- beach -x _2
    // .jpg.
    QTest::newRow("counter before extension") << NewName{"P-", "beach", "-x", ".jpg"} << 2 << "/f/P-beach-x_2.jpg";
    QTest::newRow("no extension") << NewName{"", "beach", "", ""} << 0 << "/f/beach";
    // The extension is taken as it stands, so without a dot of its own it follows the number
    // directly: beach, _1, jpg.
    QTest::newRow("extension without dot") << NewName{"", "beach", "", "jpg"} << 1 << "/f/beach_1jpg";
    QTest::newRow("spaces kept") << NewName{" ", "a b", " ", ". JPG"} << 0 << "/f/ a b . JPG";
    QTest::newRow("counter in decimal") << NewName{"", "x", "", ".png"} << 12 << "/f/x_12.png";
    // clang-format on
}

void TestPhotoRename::targetPathJoinsThePartsAsTheyStand()
{
    QFETCH(NewName, newName);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    // The folder is passed with its closing slash, and the expected paths hold no second one.
    QCOMPARE(targetPath(QStringLiteral("/f/"), newName, counter), expected);
}

// Each name is judged twice, against the separators of both systems, so the Windows rule is tested
// on a POSIX machine as well.
void TestPhotoRename::separatorsAndControlCharactersAreRefused_data()
{
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<bool>("onLinux");
    QTest::addColumn<bool>("onWindows");

    // Built from a QChar, since a C string literal would end at the NUL and give an empty text.
    // This one is one character long.
    const QString nul(QChar(0));
    // clang-format off
    QTest::newRow("plain") << NewName{"P-", "beach", "-x", ".jpg"} << true << true;
    QTest::newRow("slash in name") << NewName{"", "a/b", "", ".jpg"} << false << false;
    QTest::newRow("slash in prefix") << NewName{"../", "b", "", ".jpg"} << false << false;
    QTest::newRow("slash in suffix") << NewName{"", "b", "/x", ".jpg"} << false << false;
    QTest::newRow("slash in extension") << NewName{"", "b", "", "./x"} << false << false;
    QTest::newRow("nul in name") << NewName{"", "a" + nul + "b", "", ".jpg"} << false << false;
    QTest::newRow("line feed in name") << NewName{"", "a\nb", "", ".jpg"} << false << false;
    QTest::newRow("carriage return in suffix") << NewName{"", "b", "\r", ".jpg"} << false << false;
    QTest::newRow("tab in prefix") << NewName{"\t", "b", "", ".jpg"} << false << false;
    // The escape ends before the g, which is no hexadecimal digit, so the extension is .jp, then
    // U+001F, then g. U+001F is the last control character before the space, the edge of that
    // range.
    QTest::newRow("U+001F in extension") << NewName{"", "b", "", ".jp\x1fg"} << false << false;
    QTest::newRow("beyond ASCII") << NewName{" ", "Férias 日本", " ", ". JPG"} << true << true;
    // On Linux a backslash is a letter like any other in a file name; on Windows it separates
    // folders.
    QTest::newRow("backslash") << NewName{"", "a\\b", "", ".jpg"} << true << false;
    QTest::newRow("colon") << NewName{"", "12:30", "", ".jpg"} << true << false;
    // Accepted as far as characters go. It is the look at the target that refuses such a name,
    // since a folder stands there: see the dot rows of thePlanIsWhatReturnDoes_data().
    QTest::newRow("dots only") << NewName{"", "..", "", ""} << true << true;
    // clang-format on
}

void TestPhotoRename::separatorsAndControlCharactersAreRefused()
{
    QFETCH(NewName, newName);
    QFETCH(bool, onLinux);
    QFETCH(bool, onWindows);
    QCOMPARE(isAcceptableName(newName, posixSeparators), onLinux);
    QCOMPARE(isAcceptableName(newName, windowsSeparators), onWindows);
}

// The search is run against a made-up set of taken names, and each question it asks is noted, so
// the order and the number of questions are tested along with the answer.
void TestPhotoRename::freeNameCountsBetweenSuffixAndExtension()
{
    const NewName newName{"P-", "beach", "-x", ".jpg"};
    QStringList asked;
    // _3 is taken although _2 is free: the search has to stop at the first gap and not go past the
    // highest number.
    const QSet<QString> taken{"/f/P-beach-x.jpg", "/f/P-beach-x_1.jpg", "/f/P-beach-x_3.jpg"};
    const auto isTaken = [&](const QString &p) {
        asked.append(p);
        return taken.contains(p);
    };
    // Counter 0 and 1 are taken and 2 is free, so three questions are asked and _3 is never
    // reached.
    std::optional<FreeName> free = freeTargetPath(QStringLiteral("/f/"), newName, isTaken);
    QVERIFY(free);
    QCOMPARE(free->path, QStringLiteral("/f/P-beach-x_2.jpg"));
    QCOMPARE(free->counter, 2);
    QCOMPARE(asked, (QStringList{"/f/P-beach-x.jpg", "/f/P-beach-x_1.jpg", "/f/P-beach-x_2.jpg"}));

    // Taken at the rename, _2 sends the search on from _3.
    asked.clear();
    // The last argument is the counter to begin with. _2 would still answer as free here, so its
    // absence from the questions shows that the search does not go back: _3 is taken, _4 is free.
    free = freeTargetPath(QStringLiteral("/f/"), newName, isTaken, 3);
    QVERIFY(free);
    QCOMPARE(free->path, QStringLiteral("/f/P-beach-x_4.jpg"));
    QCOMPARE(asked, (QStringList{"/f/P-beach-x_3.jpg", "/f/P-beach-x_4.jpg"}));
}

// Tests the bound twice: in the search alone, and through renamePhoto(), where it has to become a
// reason the user can be told.
void TestPhotoRename::freeNameSearchGivesUp()
{
    const NewName x{"", "x", "", ".jpg"};
    // Every name is taken, up to one beyond the bound, so that a search without one still ends.
    QStringList asked;
    // The question is noted before it is answered, so the first freeNameTries names are taken and
    // the one after them is free. A search that went too far would end there and return that name,
    // which the next test prints.
    const std::optional<FreeName> free = freeTargetPath(QStringLiteral("/f/"), x, [&](const QString &p) {
        asked.append(p);
        return asked.size() <= freeNameTries;
    });
    QVERIFY2(!free, qPrintable(free ? free->path : QString()));
    QCOMPARE(asked.size(), freeNameTries);
    // The bare name is the first try, with counter 0, so the highest number tried is one less than
    // the number of tries.
    QCOMPARE(asked.last(), QStringLiteral("/f/x_%1.jpg").arg(freeNameTries - 1));

    // The rename then fails without trying the system.
    ScriptedFileOperations files;
    files.everythingTaken = true;
    const MovesResult result = renamePhoto(files, "/f/a.jpg", x);
    QCOMPARE(result.newPath(), QString());
    QCOMPARE(result.problem, fixtures::problem(Reason::NoFreeName));
    // No rename was attempted in either form, so it was the search that failed and not the system.
    QVERIFY(files.plainRenames.isEmpty() && files.unicodeRenames.isEmpty());
}

// Unlike a search that finds each name taken, this one is told "free" every time and loses the
// name at the rename, with EEXIST. Such losses have to use up the same tries, or a busy folder
// could keep the loop going for ever.
void TestPhotoRename::namesTakenAtTheRenameCountTowardsTheBound()
{
    // Every name is free to the test and taken by the time of the rename: the search goes on,
    // never in the Unicode form, and gives up at the same bound.
    ScriptedFileOperations files;
    // The Unicode rename is left able to succeed, so a wrong change to that form would move the
    // photo and show in unicodeRenames.
    files.plainRenameError = EEXIST;
    const MovesResult result = renamePhoto(files, "/f/a.jpg", {"", "x", "", ".jpg"});
    QVERIFY(!result.done());
    QCOMPARE(result.problem, fixtures::problem(Reason::NoFreeName));
    QCOMPARE(files.plainRenames.size(), freeNameTries);
    // One rename for each counter from 0 to freeNameTries - 1, with none repeated.
    QCOMPARE(files.plainRenames.last(), QStringLiteral("/f/x_%1.jpg").arg(freeNameTries - 1));
    QCOMPARE(files.unicodeRenames, QStringList());
}

void TestPhotoRename::threePhotosGetOneNameNumbered()
{
    const NewName beach{"", "beach", "", ".jpg"};
    // Each file holds its own former name, so its contents tell later which photo ended up under
    // which new name.
    for (const char *name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        writeFile(path(name), name);

    // The order of the calls decides the numbers: each rename finds the names that the ones before
    // it have taken.
    QCOMPARE(renamePhoto(m_system, path("IMG_1.jpg"), beach).newPath(), path("beach.jpg"));
    QCOMPARE(renamePhoto(m_system, path("IMG_2.jpg"), beach).newPath(), path("beach_1.jpg"));
    QCOMPARE(renamePhoto(m_system, path("IMG_3.jpg"), beach).newPath(), path("beach_2.jpg"));

    QCOMPARE(folderListing(), (QStringList{"beach.jpg", "beach_1.jpg", "beach_2.jpg"}));
    QCOMPARE(contents(path("beach.jpg")), QByteArray("IMG_1.jpg"));
    QCOMPARE(contents(path("beach_2.jpg")), QByteArray("IMG_3.jpg"));
}

// The photo's present name counts as taken, even though the photo itself is what takes it. Asking
// for the same name therefore gives sea_1.png, neither a refusal nor a rename onto itself.
void TestPhotoRename::ownNameGetsNumberOne()
{
    writeFile(path("sea.png"), "sea");
    const MovesResult result = renamePhoto(m_system, path("sea.png"), {"", "sea", "", ".png"});
    QCOMPARE(result.newPath(), path("sea_1.png"));
    QCOMPARE(result.problem, std::nullopt);
    QCOMPARE(folderListing(), QStringList{"sea_1.png"});
}

// Covers both directions: the new name has to reach the disk with its letters intact, and a name
// with such letters already on the disk has to be recognised as taken, which gives _1.
void TestPhotoRename::nonAsciiNamesKeepTheirLetters()
{
    writeFile(path(QStringLiteral("Férias 日本.jpg")), "photo");
    writeFile(path(QStringLiteral("Praia ção.jpg")), "taken");
    QCOMPARE(renamePhoto(m_system, path(QStringLiteral("Férias 日本.jpg")),
                         {"", QStringLiteral("Praia ção"), "", ".jpg"})
                 .newPath(),
             path(QStringLiteral("Praia ção_1.jpg")));
    QCOMPARE(contents(path(QStringLiteral("Praia ção_1.jpg"))), QByteArray("photo"));
    QCOMPARE(contents(path(QStringLiteral("Praia ção.jpg"))), QByteArray("taken"));
}

// A file in the way leads to the next number, but a folder in the way ends the attempt, and the
// user is told of it.
void TestPhotoRename::folderOfThatNameFailsWithoutANumber()
{
    writeFile(path("IMG_1.jpg"), "photo");
    QVERIFY(QDir(m_dir->path()).mkdir("beach.jpg"));
    // Were the folder taken, the photo would have become beach_1.jpg.
    const MovesResult result = renamePhoto(m_system, path("IMG_1.jpg"), {"", "beach", "", ".jpg"});
    QCOMPARE(result.newPath(), QString());
    QCOMPARE(result.problem, fixtures::problem(Reason::FolderHasName));
    QCOMPARE(folderListing(), (QStringList{"beach.jpg", "IMG_1.jpg"}));
    QCOMPARE(contents(path("IMG_1.jpg")), QByteArray("photo"));
    // An empty folder shows that the photo was not moved into it, as a command such as mv would
    // have done.
    QVERIFY(QDir(path("beach.jpg")).isEmpty());
}

// The entries are those of makeEveryKind(), apart from missing.jpg, which nobody makes. The kind
// is part of the expected problem, so the reason has to name what actually stands there.
void TestPhotoRename::onlyRegularFilesAreRenamed_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::optional<Problem>>("reason");
    const auto notAPhoto = [](EntryKind kind) { return fixtures::problem(Reason::NotAPhoto, kind); };
    // clang-format off
    QTest::newRow("folder") << "folder.jpg" << notAPhoto(EntryKind::Folder);
    QTest::newRow("link to a photo") << "link.jpg" << notAPhoto(EntryKind::LinkToFile);
    QTest::newRow("link to a folder") << "link to folder.jpg" << notAPhoto(EntryKind::LinkToFolder);
    QTest::newRow("broken link") << "broken link.jpg" << notAPhoto(EntryKind::BrokenLink);
    QTest::newRow("FIFO") << "fifo.jpg" << notAPhoto(EntryKind::Fifo);
    QTest::newRow("socket") << "socket.jpg" << notAPhoto(EntryKind::Socket);
    QTest::newRow("device") << "device.jpg" << notAPhoto(EntryKind::Device);
    QTest::newRow("nothing") << "missing.jpg" << fixtures::problem(Reason::PhotoGone);
    // clang-format on
}

void TestPhotoRename::onlyRegularFilesAreRenamed()
{
    QFETCH(QString, entry);
    QFETCH(std::optional<Problem>, reason);
    // makeEveryKind() stands first so that it runs for every row; with the two conditions turned
    // round, the other rows would find an empty folder.
    if (!makeEveryKind() && entry == "device.jpg")
        QSKIP("making a device takes root");
    // Taken after the entries are made, for comparison once all three refusals are through.
    const QMap<QString, QString> before = entriesOnDisk();
    const NewName beach{"", "beach", "", ".jpg"};

    // The hint, Return, and undo or redo alike.
    QCOMPARE(planRename(m_system, path(entry), beach).refusal, reason);
    const MovesResult renamed = renamePhoto(m_system, path(entry), beach);
    QCOMPARE(renamed.newPath(), QString());
    QCOMPARE(renamed.problem, reason);
    // No identity is given for the moved file, so the refusal has to come from the kind of entry
    // and not from a comparison of identities.
    const MovesResult back = commitMoves(m_system, {{path(entry), path("beach.jpg"), std::nullopt}});
    QCOMPARE(back.newPath(), QString());
    QCOMPARE(back.problem, reason);
    QCOMPARE(entriesOnDisk(), before);

    // The photo itself still goes.
    QCOMPARE(renamePhoto(m_system, path("photo.jpg"), beach).newPath(), path("beach.jpg"));
    QCOMPARE(contents(path("beach.jpg")), QByteArray("photo"));
}

// One table serves the plan and the rename, so a case added here is held against both and the two
// cannot drift apart.
void TestPhotoRename::thePlanIsWhatReturnDoes_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QStringList>("present"); // files; "name>target" a symbolic link; "name/" a folder
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<QString>("expected");              // the photo's new name; empty when it keeps its name
    QTest::addColumn<std::optional<Problem>>("reason"); // why it keeps its name

    const auto tooLong = fixtures::problem(Reason::NameTooLong);
    const auto folder = fixtures::problem(Reason::FolderHasName);
    const std::optional<Problem> renames;
    // 251 + 4 bytes make 255, so one more byte anywhere in the name is too much.
    const QString longest(251, u'x'); // with ".jpg", the 255 bytes a name may have
    const NewName beach{"", "beach", "", ".jpg"};
    // clang-format off
    QTest::newRow("free") << "IMG_1.jpg" << QStringList{} << beach << "beach.jpg" << renames;
    QTest::newRow("taken") << "IMG_1.jpg" << QStringList{"beach.jpg"} << beach << "beach_1.jpg" << renames;
    QTest::newRow("folder in the way") << "IMG_1.jpg" << QStringList{"beach.jpg/"} << beach << "" << folder;
    // A link to a folder refuses the name just as a folder does, while the broken link in the next
    // row merely takes it, as a file would, and leads to _1.
    QTest::newRow("link to a folder in the way") << "IMG_1.jpg" << QStringList{"beach.jpg>sub"} << beach << "" << folder;
    QTest::newRow("broken link in the way") << "IMG_1.jpg" << QStringList{"beach.jpg>nowhere"} << beach << "beach_1.jpg" << renames;
    QTest::newRow("255 bytes") << "IMG_1.jpg" << QStringList{} << NewName{"", longest, "", ".jpg"} << longest + ".jpg" << renames;
    // 251 + 1 + 4 = 256 bytes.
    QTest::newRow("256 bytes") << "IMG_1.jpg" << QStringList{} << NewName{"", longest, "y", ".jpg"} << "" << tooLong;
    // The euro sign takes three bytes in UTF-8: 84 * 3 + 4 = 256 bytes, although the name has just
    // 88 characters.
    QTest::newRow("84 euro signs") << "IMG_1.jpg" << QStringList{} << NewName{"", QString(84, u'€'), "", ".jpg"} << "" << tooLong;
    // The bare name fits but is taken, and _1 makes it 251 + 2 + 4 = 257 bytes. A higher number
    // would not be shorter, so the search ends with the length as its reason.
    QTest::newRow("255 bytes taken, _1 too long")
        << "IMG_1.jpg" << QStringList{longest + ".jpg"} << NewName{"", longest, "", ".jpg"} << "" << tooLong;
    // "." is the photo's own folder and ".." the one above it. Both exist as folders, so they fall
    // under the same rule as a folder in the way.
    QTest::newRow("dot") << "IMG_1.jpg" << QStringList{} << NewName{"", ".", "", ""} << "" << folder;
    QTest::newRow("dot dot") << "IMG_1.jpg" << QStringList{} << NewName{"", "..", "", ""} << "" << folder;
    QTest::newRow("photo gone") << "gone.jpg" << QStringList{} << beach << "" << fixtures::problem(Reason::PhotoGone);
    // The folder sub is made by the test itself for each row; it also serves as the target of the
    // link above.
    QTest::newRow("photo now a folder") << "sub" << QStringList{} << beach << "" << fixtures::problem(Reason::NotAPhoto, EntryKind::Folder);
    // clang-format on
}

void TestPhotoRename::thePlanIsWhatReturnDoes()
{
    QFETCH(QString, photo);
    QFETCH(QStringList, present);
    QFETCH(NewName, newName);
    QFETCH(QString, expected);
    QFETCH(std::optional<Problem>, reason);
    writeFile(path("IMG_1.jpg"), "photo");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    // Reads the short notation of the table. "beach.jpg/" loses its slash and becomes a folder;
    // "beach.jpg>sub" is cut at the sign, the second part being what the link leads to and the
    // first its own name; anything else is a file.
    for (const QString &entry : present) {
        if (entry.endsWith('/'))
            QVERIFY(QDir(m_dir->path()).mkdir(entry.chopped(1)));
        else if (entry.contains('>'))
            QVERIFY(QFile::link(path(entry.section('>', 1)), path(entry.section('>', 0, 0))));
        else
            writeFile(path(entry), "someone else's");
    }
    // An empty expectation stands for a refusal, which gives an empty path from both the plan and
    // the rename.
    const bool renames = !expected.isEmpty();
    const QString newPath = renames ? path(expected) : QString();
    const QMap<QString, QString> before = entriesOnDisk();

    // The plan comes first, on the untouched folder, and must leave it untouched, so that the
    // rename after it starts from the same state.
    const RenamePlan planned = planRename(m_system, path(photo), newName);
    QCOMPARE(planned.target(), newPath);
    QCOMPARE(planned.refusal, reason);
    QCOMPARE(entriesOnDisk(), before);

    const MovesResult renamed = renamePhoto(m_system, path(photo), newName);
    QCOMPARE(renamed.newPath(), newPath);
    QCOMPARE(renamed.problem, reason);
    // The expected state is worked out from the one before: the photo's entry moves to its new
    // name with its contents, and everything else stays as it was. After a refusal nothing is
    // changed at all.
    QMap<QString, QString> after = before;
    if (renames)
        after.insert(expected, after.take("IMG_1.jpg"));
    QCOMPARE(entriesOnDisk(), after);
}

void TestPhotoRename::thePlanTakesTheFoldersLongestName()
{
    // Counted in the bytes the system receives, not in characters.
    ScriptedFileOperations folder;
    // "beach.jpg" has exactly 9 bytes and fits; "beach.jpeg" has 10 and does not. "€€.jpg" is 6
    // characters but 3 + 3 + 4 = 10 bytes.
    folder.longest = 9;
    QCOMPARE(planRename(folder, "/f/a.jpg", {"", "beach", "", ".jpg"}).target(), "/f/beach.jpg");
    QCOMPARE(planRename(folder, "/f/a.jpg", {"", "beach", "", ".jpeg"}).refusal,
             fixtures::problem(Reason::NameTooLong));
    QCOMPARE(planRename(folder, "/f/a.jpg", {"", "€€", "", ".jpg"}).refusal,
             fixtures::problem(Reason::NameTooLong));
    // Now the name that fits is taken, and the next one, "beach_1.jpg", has 11 bytes.
    folder.plainFiles = {"/f/beach.jpg"};
    QCOMPARE(planRename(folder, "/f/a.jpg", {"", "beach", "", ".jpg"}).refusal,
             fixtures::problem(Reason::NameTooLong));
}

// The rows are things that can happen to a photo between its rename and the undo. The first five
// leave it the same file, whatever else about it changes; the last two put another file under its
// name.
void TestPhotoRename::undoFollowsTheSameFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameFile");
    QTest::newRow("untouched") << "none" << true;
    QTest::newRow("touched") << "touch" << true;
    QTest::newRow("permissions changed") << "chmod" << true;
    QTest::newRow("tagged, bytes appended") << "append" << true;
    QTest::newRow("hard-linked by a backup") << "link" << true;
    QTest::newRow("replaced by a copy") << "copy" << false;
    QTest::newRow("replaced by a rename") << "rename" << false;
}

void TestPhotoRename::undoFollowsTheSameFile()
{
    QFETCH(QString, change);
    QFETCH(bool, sameFile);
    writeFile(path("beach.jpg"), "photo");
    // Noted before the change, as a rename would note it, and handed to commitMoves() afterwards
    // as the identity to look for.
    const std::optional<FileIdentity> renamed = fileIdentity(path("beach.jpg"));
    QVERIFY(renamed);
    // Made for every row, not just the one that needs it, so that the expected listings are the
    // same.
    QVERIFY(QDir(m_dir->path()).mkdir("backup"));
    if (change == "touch") {
        // Qt sets a file's time through an open file, hence the opening without any writing.
        QFile file(path("beach.jpg"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    } else if (change == "chmod") {
        // Taking away the right to write the file does not hinder the undo: a rename needs that
        // right on the folder.
        QVERIFY(QFile::setPermissions(path("beach.jpg"), QFile::ReadOwner));
    } else if (change == "append") {
        QFile file(path("beach.jpg"));
        QVERIFY(file.open(QIODevice::Append) && file.write(" tag") == 4);
    } else if (change == "link") {
        // A second name for the same file changes its link count and its time of change but not
        // its inode, so the undo still has to accept it.
        QVERIFY(::link(QFile::encodeName(path("beach.jpg")), QFile::encodeName(path("backup/beach.jpg"))) ==
                0);
    } else if (change == "copy") {
        // The same bytes under the same name, yet a new file. It may even be given the inode
        // number just freed, so the number alone cannot tell the two apart; the time of birth is
        // compared too.
        QVERIFY(QFile::remove(path("beach.jpg")));
        writeFile(path("beach.jpg"), "photo");
    } else if (change == "rename") {
        // Made while beach.jpg still exists, so the two files hold different inodes at that
        // moment; the rename then drops the old one.
        writeFile(path("newcomer.jpg"), "newcomer");
        QVERIFY(::rename(QFile::encodeName(path("newcomer.jpg")), QFile::encodeName(path("beach.jpg"))) == 0);
    }
    // Read after the change, since the appended tag has to survive the undo as well.
    const QByteArray held = contents(path("beach.jpg"));

    const MovesResult back = commitMoves(m_system, {{path("beach.jpg"), path("IMG_1.jpg"), renamed}});
    if (sameFile) {
        QCOMPARE(back.newPath(), path("IMG_1.jpg"));
        QCOMPARE(folderListing(), (QStringList{"backup", "IMG_1.jpg"}));
        QCOMPARE(contents(path("IMG_1.jpg")), held);
    } else {
        QCOMPARE(back.newPath(), QString());
        QCOMPARE(back.problem, fixtures::problem(Reason::AnotherFileInPhotosPlace));
        // The stranger keeps the name it stands under, and nothing has been moved to the photo's
        // former one.
        QCOMPARE(folderListing(), (QStringList{"backup", "beach.jpg"}));
    }
}

void TestPhotoRename::fileSystemsTellFilesApartByTheirRule_data()
{
    QTest::addColumn<qint64>("magic");
    QTest::addColumn<IdentityRule>("rule");
    // A default rule stands for file systems whose inode numbers tell files apart.
    const IdentityRule inodes;
    // clang-format off
    QTest::newRow("ext4") << qint64(0xef53) << inodes;
    // The number has its top bit set, so where the system gives it as a signed 32-bit value it
    // arrives as -1859950530. Both spellings have to lead to the same rule.
    QTest::newRow("btrfs, as a signed number") << qint64(qint32(0x9123683e)) << inodes;
    QTest::newRow("btrfs") << qint64(0x9123683e) << inodes;
    QTest::newRow("tmpfs") << qint64(0x01021994) << inodes;
    QTest::newRow("NFS") << qint64(0x6969) << inodes;
    // Without a lasting inode number, the modification time has to help, and FAT keeps that in
    // steps of 2 s. The last value is that step in nanoseconds.
    QTest::newRow("vfat and msdos") << qint64(0x4d44) << IdentityRule{false, true, 2'000'000'000};
    QTest::newRow("exFAT") << qint64(0x2011bab0) << IdentityRule{false, true, 10'000'000};
    // exFAT reached through FUSE gets the coarser step of 2 s, not the 10 ms that the kernel's own
    // exFAT driver gets in the row above.
    QTest::newRow("FUSE, exfat-fuse among them") << qint64(0x65735546) << IdentityRule{false, true, 2'000'000'000};
    // Inode and device are both left out here, as either may change when a file is copied up. The
    // times are copied to the nanosecond, so the step is 1.
    QTest::newRow("overlayfs") << qint64(0x794c7630) << IdentityRule{false, false, 1};
    // clang-format on
}

void TestPhotoRename::fileSystemsTellFilesApartByTheirRule()
{
    QFETCH(qint64, magic);
    QFETCH(IdentityRule, rule);
    QCOMPARE(identityRule(magic), rule);
}

// Works on made-up stamps, so the rules of file systems that the test machine does not have can be
// tested without mounting them.
void TestPhotoRename::identityFollowsTheFileSystemsRule_data()
{
    // Two looks at a file, as stat tells them: when the photo was shown or renamed, and now.
    QTest::addColumn<FileStamp>("then");
    QTest::addColumn<FileStamp>("now");
    QTest::addColumn<bool>("sameFile");

    // One second in nanoseconds, the unit of every time in a stamp.
    constexpr qint64 s = 1'000'000'000;
    // With an inode number, the file is the same whatever its size and times.
    const FileStamp ext4{7, 42, 1000, 5 * s, 5 * s, 1 * s};
    // More bytes and later times under the same inode and time of birth: still the same photo, as
    // when a tag is written into it.
    FileStamp edited = ext4;
    edited.size = 1200;
    edited.modifiedNs = edited.changedNs = 9 * s;
    FileStamp chmodded = ext4;
    chmodded.changedNs = 9 * s;
    FileStamp other = ext4;
    other.inode = 43;
    // A file made anew may be given the number a deleted one freed.
    FileStamp reborn = ext4;
    // The number, size and other times are those of ext4; the time of birth alone sets the two
    // apart.
    reborn.bornNs = 8 * s;

    // Without one, as on FAT, its size and modification time tell it, and a rename changes
    // neither; the kernel's cache holds a time finer than the card's 2 s until it drops the file.
    constexpr qint64 cached = 1'700'000'004 * s + 730'000'000;
    // The inode is 0 and the last value is the 2 s step. The cached time, 1'700'000'004.73 s,
    // falls to 1'700'000'004 s when cut to that step, which is what the card itself holds.
    const FileStamp fat{7, 0, 1000, cached, cached, 0, 2 * s};
    // Gives a copy of a stamp with another modification time, leaving the stamp passed in as it
    // was.
    const auto at = [](FileStamp stamp, qint64 modifiedNs) {
        stamp.modifiedNs = modifiedNs;
        return stamp;
    };
    FileStamp fatChmodded = fat;
    // A later time of change alone must not make another file of it, since a chmod or a rename can
    // cause that.
    fatChmodded.changedNs = fat.changedNs + 60 * s;
    FileStamp fatLarger = fat;
    fatLarger.size = 1001;
    // This is .737654321 s past the second; cut to steps of 10 ms it becomes .73, exactly the
    // cached time that the first exFAT row compares it with.
    FileStamp exfat = at(fat, cached + 7'654'321);
    exfat.timeGrainNs = 10'000'000;
    // Overlayfs gives a file copied up to be renamed a new inode, and another device where the
    // layers lie on other file systems than the overlay, but copies its times to the nanosecond.
    const FileStamp overlay{0, 0, 1000, 5 * s + 123'456'789, 5 * s + 123'456'789, 0, 1};

    // clang-format off
    QTest::newRow("inode: edited") << ext4 << edited << true;
    QTest::newRow("inode: chmod-ed") << ext4 << chmodded << true;
    QTest::newRow("inode: another") << ext4 << other << false;
    QTest::newRow("inode: reborn") << ext4 << reborn << false;
    QTest::newRow("FAT: cache dropped") << fat << at(fat, 1'700'000'004 * s) << true;
    QTest::newRow("FAT: chmod-ed") << fat << fatChmodded << true;
    // The last nanosecond of the step that begins at ...004: cut down, ...005.999999999 gives
    // ...004 as well.
    QTest::newRow("FAT: within the same 2 s") << at(fat, 1'700'000'005 * s + 999'999'999) << at(fat, 1'700'000'004 * s) << true;
    // ...006 begins the next step, so one step either way already makes another file.
    QTest::newRow("FAT: the next 2 s") << fat << at(fat, 1'700'000'006 * s) << false;
    QTest::newRow("FAT: the 2 s before") << fat << at(fat, 1'700'000'002 * s + 999'999'999) << false;
    QTest::newRow("FAT: another size") << fat << fatLarger << false;
    // Times before 1970 are negative and have to be cut downwards too: -2.999999999 s belongs to
    // the step from -4 s to -2 s. Plain integer division, which cuts towards zero, would give -2 s
    // instead.
    QTest::newRow("FAT: before 1970") << at(fat, -3 * s + 1) << at(fat, -4 * s) << true;
    // The counterpart of the row above: -2 s begins the following step, so it must not match.
    QTest::newRow("FAT: before 1970, the 2 s after") << at(fat, -3 * s + 1) << at(fat, -2 * s) << false;
    QTest::newRow("exFAT: cache dropped") << exfat << at(exfat, cached) << true;
    QTest::newRow("exFAT: 10 ms later") << exfat << at(exfat, cached + 10'000'000) << false;
    QTest::newRow("overlayfs: copied up") << overlay << overlay << true;
    // One nanosecond later is already another file, as the step for overlayfs is 1 ns.
    QTest::newRow("overlayfs: touched") << overlay << at(overlay, 5 * s + 123'456'790) << false;
    // clang-format on
}

void TestPhotoRename::identityFollowsTheFileSystemsRule()
{
    QFETCH(FileStamp, then);
    QFETCH(FileStamp, now);
    QFETCH(bool, sameFile);
    QCOMPARE(then.identity() == now.identity(), sameFile);
}

void TestPhotoRename::undoFindsThePhotoOnARealFatCard()
{
    // A FAT image, mounted, renamed on, then mounted again, which drops every file from the
    // kernel's cache as a card taken out and put back does. By the kernel's driver, or else
    // through FUSE, as kernels without it do.
    if (::geteuid() != 0)
        QSKIP("mounting a FAT image takes root");
    // Looked for in these folders rather than in PATH, since an ordinary PATH often leaves out the
    // sbin folders where such tools live.
    const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (mkfs.isEmpty())
        QSKIP("mkfs.vfat (dosfstools) is not installed");
    const QString image = path("card.img");
    const QString card = path("card");
    QFile blank(image);
    // Growing an empty file to 16 MiB is enough for mkfs.vfat to lay out a file system in it.
    QVERIFY(blank.open(QIODevice::WriteOnly) && blank.resize(16 * 1024 * 1024));
    blank.close();
    QCOMPARE(run(mkfs, {image}), QString());
    QVERIFY(QDir(m_dir->path()).mkdir("card"));
    QString mounter = QStringLiteral("mount");
    QStringList mountCard{"-t", "vfat", "-o", "loop", image, card};
    // The kernel's driver is tried first and fusefat after it. If neither can mount the image the
    // test is skipped, with what both had to say. The program and arguments that worked are kept
    // for the second mount.
    if (const QString failure = run(mounter, mountCard); !failure.isEmpty()) {
        mounter = QStandardPaths::findExecutable("fusefat");
        mountCard = QStringList{"-o", "rw+", image, card};
        if (mounter.isEmpty())
            QSKIP(qPrintable("this machine cannot mount a FAT image (" + failure + "), nor has fusefat"));
        if (const QString fuseFailure = run(mounter, mountCard); !fuseFailure.isEmpty())
            QSKIP(qPrintable("this machine cannot mount a FAT image: " + failure + "; " + fuseFailure));
    }
    // Tells the guard below whether there is anything to unmount at that moment.
    bool mounted = true;
    // A failed QVERIFY or QCOMPARE returns from the test at once, so the unmounting hangs on the
    // scope. The folder cannot be removed while the card is mounted in it.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            run("umount", {card});
    });

    const QString photo = card + "/IMG_0001.JPG";
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a photo") == 7);
    // An open file would keep the card busy, and the unmounting below would fail.
    file.close();
    // The result keeps the identity of the renamed photo, taken during this mount; the undo below
    // has to recognise the photo by it during the next one.
    const MovesResult renamed = renamePhoto(m_system, photo, {"", "beach", "", ".JPG"});
    QCOMPARE(renamed.newPath(), card + "/beach.JPG");
    mounted = false;
    QCOMPARE(run("umount", {card}), QString());
    // Mounted by the same means as before, so both looks at the photo go through the same driver.
    QCOMPARE(run(mounter, mountCard), QString());
    mounted = true;

    // Undo: back to its former name, as the same file.
    const MovesResult back =
        commitMoves(m_system, {{card + "/beach.JPG", photo, renamed.made.first().identity}});
    // Compared before the path, so that a failing test shows the reason and not just an empty
    // path.
    QCOMPARE(back.problem, std::nullopt);
    QCOMPARE(back.newPath(), photo);
}

void TestPhotoRename::undoFindsThePhotoCopiedUpByOverlayfs()
{
    // A photo of the lower layer, renamed through the overlay, which copies it up to the upper
    // layer first: the copy has another time of birth, and may have another inode and device.
    if (::geteuid() != 0)
        QSKIP("mounting an overlay takes root");
    // The layers an overlay needs: the lower one is read, the upper one takes the changes, work is
    // the kernel's own, and merged shows the result.
    for (const char *folder : {"lower", "upper", "work", "merged"})
        QVERIFY(QDir(m_dir->path()).mkdir(folder));
    // Written before the overlay is mounted and directly into the lower layer; through the overlay
    // it would have landed in the upper one, with nothing left to copy up.
    writeFile(path("lower/IMG_0001.jpg"), "a photo");
    const QString merged = path("merged");
    const QString layers =
        QStringLiteral("lowerdir=%1,upperdir=%2,workdir=%3").arg(path("lower"), path("upper"), path("work"));
    if (const QString failure = run("mount", {"-t", "overlay", "overlay", "-o", layers, merged});
        !failure.isEmpty())
        QSKIP(qPrintable("this machine cannot mount an overlay: " + failure));
    // Unmounts however the test ends, so that the temporary folder can be removed.
    const auto unmount = qScopeGuard([&] { run("umount", {merged}); });

    const QString photo = merged + "/IMG_0001.jpg";
    const MovesResult renamed = renamePhoto(m_system, photo, {"", "beach", "", ".jpg"});
    QCOMPARE(renamed.newPath(), merged + "/beach.jpg");
    // Shows that the copying up really took place. Without it the undo would prove nothing about a
    // changed inode or device.
    QVERIFY(QFile::exists(path("upper/beach.jpg")));

    const MovesResult back =
        commitMoves(m_system, {{merged + "/beach.jpg", photo, renamed.made.first().identity}});
    QCOMPARE(back.problem, std::nullopt);
    QCOMPARE(back.newPath(), photo);
}

void TestPhotoRename::aLinksIdentityIsItsOwn()
{
    // A companion's link is moved, and moved back on undo, as itself: its identity is not that of
    // what it leads to, and stays the same when that is gone, a card taken out say.
    writeFile(path("raw.cr3"), "raw");
    QVERIFY(QFile::link(path("raw.cr3"), path("link.cr3")));
    // Asked for without following, so the answer describes the link's own entry.
    const std::optional<FileIdentity> link = m_system.identity(path("link.cr3"), Links::NotFollowed);
    QVERIFY(link && link != m_system.identity(path("raw.cr3"), Links::NotFollowed));
    // Followed, the link and the file it leads to are one and the same.
    QCOMPARE(m_system.identity(path("link.cr3"), Links::Followed),
             m_system.identity(path("raw.cr3"), Links::Followed));
    // With its target gone the link is broken. Its own identity has to stay as it was, while
    // following it now leads to nothing.
    QVERIFY(QFile::remove(path("raw.cr3")));
    QCOMPARE(m_system.identity(path("link.cr3"), Links::NotFollowed), link);
    QCOMPARE(m_system.identity(path("link.cr3"), Links::Followed), std::nullopt);
}

void TestPhotoRename::refusedOrMissingLeavesEverything_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<std::optional<Problem>>("reason");

    const auto refused = fixtures::problem(Reason::NameNotAcceptable);
    // clang-format off
    QTest::newRow("slash leads elsewhere") << "IMG_1.jpg" << NewName{"", "sub/beach", "", ".jpg"} << refused;
    // The photo would land beside the photos' folder, which is why the test lists the parent as
    // well.
    QTest::newRow("up and out") << "IMG_1.jpg" << NewName{"../", "beach", "", ".jpg"} << refused;
    QTest::newRow("nul") << "IMG_1.jpg" << NewName{"", QStringLiteral("be") + QChar(0) + "ach", "", ".jpg"} << refused;
    QTest::newRow("line break") << "IMG_1.jpg" << NewName{"", "beach\n", "", ".jpg"} << refused;
    // Cut at the NUL, the path names IMG_1.jpg, and every name in the folder after it is that file.
    QTest::newRow("nul in the photo's path") << QStringLiteral("IMG_1.jpg") + QChar(0) + "/x.jpg"
                                             << NewName{"", "beach", "", ".jpg"}
                                             << fixtures::problem(Reason::PhotoPathHoldsNul);
    // 300 + 4 bytes, beyond the 255 that a name may have. The characters are all acceptable, so it
    // is the length that refuses it.
    QTest::newRow("name too long") << "IMG_1.jpg" << NewName{"", QString(300, u'x'), "", ".jpg"}
                                   << fixtures::problem(Reason::NameTooLong);
    QTest::newRow("source vanished") << "gone.jpg" << NewName{"", "beach", "", ".jpg"}
                                     << fixtures::problem(Reason::PhotoGone);
    // clang-format on
}

void TestPhotoRename::refusedOrMissingLeavesEverything()
{
    QFETCH(QString, source);
    QFETCH(NewName, newName);
    QFETCH(std::optional<Problem>, reason);
    // The photos' folder stands in a folder of the test's own, so that nothing else changes its
    // parent meanwhile.
    const QDir folder(path("photos"));
    // Makes photos and photos/sub in one step, as mkpath() also creates the folders on the way.
    QVERIFY(folder.mkpath("sub"));
    writeFile(folder.filePath("IMG_1.jpg"), "photo");
    // Compared at the end, to catch a photo or a leftover that landed one folder up.
    const QStringList parentBefore = folderListing();

    const MovesResult result = renamePhoto(m_system, folder.filePath(source), newName);
    QCOMPARE(result.newPath(), QString());
    QCOMPARE(result.problem, reason);

    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"IMG_1.jpg", "sub"}));
    QCOMPARE(contents(folder.filePath("IMG_1.jpg")), QByteArray("photo"));
    QVERIFY(QDir(folder.filePath("sub")).isEmpty());
    QCOMPARE(folderListing(), parentBefore);
}

// everyWayNeverReplaces_data() uses this table too, so a way added here is tested by both.
void TestPhotoRename::fileArrivingBeforeTheRenameIsNeverReplaced_data()
{
    QTest::addColumn<NoReplaceWay>("way");
    QTest::newRow("atomic") << NoReplaceWay::Atomic;
    QTest::newRow("linking") << NoReplaceWay::Linking;
    QTest::newRow("placeholder") << NoReplaceWay::Placeholder;
}

void TestPhotoRename::fileArrivingBeforeTheRenameIsNeverReplaced()
{
    QFETCH(NoReplaceWay, way);
    writeFile(path("IMG_1.jpg"), "photo");
    // Found by the free-name test already, unlike the three that arrive later, so it uses up no
    // arrival.
    writeFile(path("beach_1.jpg"), "there before");
    // beach.jpg, then beach_2.jpg and beach_3.jpg are each taken just after the test found them free.
    RacingFileOperations racing(way, 3);
    // The bare name is free, then lost; _1 is seen to be taken; _2 and _3 are free, then lost,
    // which spends the third arrival; _4 is free and stays so.
    const MovesResult result = renamePhoto(racing, path("IMG_1.jpg"), {"", "beach", "", ".jpg"});
    QCOMPARE(result.newPath(), path("beach_4.jpg"));
    QCOMPARE(result.problem, std::nullopt);
    QCOMPARE(contents(path("beach_4.jpg")), QByteArray("photo"));
    QCOMPARE(contents(path("beach.jpg")), QByteArray("arrived meanwhile"));
    QCOMPARE(contents(path("beach_1.jpg")), QByteArray("there before"));
    QCOMPARE(contents(path("beach_2.jpg")), QByteArray("arrived meanwhile"));
    QCOMPARE(contents(path("beach_3.jpg")), QByteArray("arrived meanwhile"));
    QCOMPARE(folderListing(),
             (QStringList{"beach.jpg", "beach_1.jpg", "beach_2.jpg", "beach_3.jpg", "beach_4.jpg"}));
}

void TestPhotoRename::formsAreTriedInOrder()
{
    const NewName b{"", "b", "", ".jpg"};
    {
        // The plain test finds the first name taken: it goes on testing in the plain form, which
        // does not see the Unicode form's b_2.jpg, and the plain rename moves the photo.
        ScriptedFileOperations files;
        // The plain test sees b.jpg and b_1.jpg taken and _2 free, although the Unicode set holds
        // it. The result shows which form was asked.
        files.plainFiles = {"/f/b.jpg", "/f/b_1.jpg"};
        files.unicodeFiles = {"/f/b_2.jpg"};
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b).newPath(), QStringLiteral("/f/b_2.jpg"));
        QCOMPARE(files.renamedIn, PathForm::Plain);
    }
    {
        // Otherwise the Unicode test decides, from the first name on; the plain rename fails,
        // the Unicode one moves the photo.
        ScriptedFileOperations files;
        // The plain set is empty, so the plain test finds b.jpg free. The Unicode test then finds
        // it taken and goes on to b_1.jpg.
        files.unicodeFiles = {"/f/b.jpg"};
        files.plainRenameError = EIO;
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b).newPath(), QStringLiteral("/f/b_1.jpg"));
        QCOMPARE(files.renamedIn, PathForm::Unicode);
    }
    {
        // The Unicode form looks at the photo again before it moves it: a folder now in its
        // place is left alone.
        ScriptedFileOperations files;
        files.plainRenameError = EIO;
        // The plain attempt fails and the photo's path becomes a folder from then on. The problem
        // names that kind, and no Unicode rename is tried.
        files.photoAfterFailedRename = EntryKind::Folder;
        const MovesResult result = renamePhoto(files, "/f/a.jpg", b);
        QCOMPARE(result.newPath(), QString());
        QCOMPARE(result.problem, fixtures::problem(Reason::NotAPhoto, EntryKind::Folder));
        QCOMPARE(files.unicodeRenames, QStringList());
    }
    {
        // With both forms failing there is no new name, and no form is noted as the one that
        // renamed.
        ScriptedFileOperations files;
        files.plainRenameError = files.unicodeRenameError = EIO;
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b).newPath(), QString());
        QCOMPARE(files.renamedIn, std::nullopt);
    }
}

// Up to two names are taken, so that looks repeated from one counter to the next would show as
// well.
void TestPhotoRename::eachTargetIsLookedAtOnce_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{} << "beach.jpg";
    QTest::newRow("taken") << QStringList{"beach.jpg"} << "beach_1.jpg";
    QTest::newRow("taken twice") << QStringList{"beach.jpg", "beach_1.jpg"} << "beach_2.jpg";
}

void TestPhotoRename::eachTargetIsLookedAtOnce()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    writeFile(path("IMG_1.jpg"), "photo");
    for (const QString &name : present)
        writeFile(path(name), "someone else's");
    const NewName beach{"", "beach", "", ".jpg"};
    // On a stalled share every look costs seconds: the hint's plan and Return each look at a
    // target once.
    const auto targetLooks = [&](const QMap<QString, int> &looks) {
        QMap<QString, int> targets = looks;
        targets.remove(path("IMG_1.jpg"));
        return targets;
    };
    // Holds the taken names and the one finally used. As whole maps are compared, a look at a name
    // beyond the free one fails the test just like a second look.
    QMap<QString, int> once;
    for (const QString &name : present + QStringList{expected})
        once.insert(path(name), 1);

    // The plan runs first and changes nothing, so the rename meets the same folder. Each has its
    // own counter, since the rule holds for either of them by itself.
    LookCountingFileOperations planning;
    QCOMPARE(planRename(planning, path("IMG_1.jpg"), beach).target(), path(expected));
    QCOMPARE(targetLooks(planning.looks), once);
    LookCountingFileOperations renaming;
    QCOMPARE(renamePhoto(renaming, path("IMG_1.jpg"), beach).newPath(), path(expected));
    QCOMPARE(targetLooks(renaming.looks), once);
}

// The left column is what the rename fails with, the right one what the user is told. Several
// errors may share one reason, as EACCES and EPERM do.
void TestPhotoRename::systemFailuresAreToldInPlainWords_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<std::optional<Problem>>("reason");

    // Takes the text from strerror(), so the expectation follows the language of the machine the
    // test runs on.
    const auto systemError = [](int error) {
        return std::optional(
            Problem{.reason = Reason::SystemError, .detail = QString::fromLocal8Bit(std::strerror(error))});
    };
    // clang-format off
    QTest::newRow("EACCES") << EACCES << fixtures::problem(Reason::PermissionDenied);
    QTest::newRow("EPERM") << EPERM << fixtures::problem(Reason::PermissionDenied);
    QTest::newRow("ENOSPC") << ENOSPC << fixtures::problem(Reason::NoSpaceLeft);
    QTest::newRow("EROFS") << EROFS << fixtures::problem(Reason::ReadOnlyFileSystem);
    QTest::newRow("ENOENT") << ENOENT << fixtures::problem(Reason::PhotoGone);
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << fixtures::problem(Reason::NameTooLong);
    // The free-name test found no folder in the way, so this is the case of one that turned up
    // just before the rename.
    QTest::newRow("EISDIR") << EISDIR << fixtures::problem(Reason::FolderHasName);
    QTest::newRow("EINVAL") << EINVAL << fixtures::problem(Reason::NameRefused);
    QTest::newRow("EILSEQ") << EILSEQ << fixtures::problem(Reason::NameRefused);
    // The rarer ones in the system's own words.
    QTest::newRow("EIO") << EIO << systemError(EIO);
    QTest::newRow("EDQUOT") << EDQUOT << systemError(EDQUOT);
    // clang-format on
}

void TestPhotoRename::systemFailuresAreToldInPlainWords()
{
    QFETCH(int, error);
    QFETCH(std::optional<Problem>, reason);
    ScriptedFileOperations files;
    // Both forms fail alike, so the reason does not depend on which one's error is told.
    files.plainRenameError = files.unicodeRenameError = error;
    const MovesResult result = renamePhoto(files, "/f/a.jpg", {"", "b", "", ".jpg"});
    QVERIFY(!result.done());
    QCOMPARE(result.newPath(), QString());
    QCOMPARE(result.problem, reason);
    // Only a name taken sends the search on.
    QCOMPARE(files.plainRenames, QStringList{"/f/b.jpg"});
    // One attempt in each form, both at the same name: the error ended the rename instead of
    // leading to b_1.jpg.
    QCOMPARE(files.unicodeRenames, QStringList{"/f/b.jpg"});
}

void TestPhotoRename::entryKindTellsWhatStandsThere()
{
    // The result can be ignored, as the device in the list below is /dev/null, which needs no
    // special right.
    makeEveryKind();
    // The last three rows are paths the system cannot reach: a name of 256 bytes, an entry below a
    // regular file, and a path with a NUL. Cut at the NUL, the last one would name photo.jpg,
    // which exists, so Missing shows that it was not cut.
    const QList<std::pair<QString, EntryKind>> expected{
        {path("photo.jpg"), EntryKind::File},
        {path("folder.jpg"), EntryKind::Folder},
        {path("link.jpg"), EntryKind::LinkToFile},
        {path("link to folder.jpg"), EntryKind::LinkToFolder},
        {path("broken link.jpg"), EntryKind::BrokenLink},
        {path("fifo.jpg"), EntryKind::Fifo},
        {path("socket.jpg"), EntryKind::Socket},
        {QStringLiteral("/dev/null"), EntryKind::Device},
        {path("missing.jpg"), EntryKind::Missing},
        {path(QString(256, u'x')), EntryKind::NameTooLong},
        {path("photo.jpg/below.jpg"), EntryKind::Missing},
        {path("photo.jpg") + QChar(0) + "b.jpg", EntryKind::Missing},
    };
    for (PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        for (const auto &[entry, kind] : expected)
            QVERIFY2(m_system.entryKind(entry, form) == kind, qPrintable(entry));
    }
    // Holds where the temporary folder lies on a file system with names of up to 255 bytes, as the
    // common ones on Linux have.
    QCOMPARE(m_system.longestName(m_dir->path() + '/', PathForm::Plain), 255);
}

// System calls read a path up to its first NUL. A path handed on unchecked would thus name another
// file, so the file layer has to refuse it itself, whatever was checked above it.
void TestPhotoRename::fileLayerRefusesPathsHoldingNul()
{
    writeFile(path("a.jpg"), "a");
    const QString nul(QChar(0));
    for (PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        // Cut at the NUL, the source would be a.jpg, which exists, and the rename would succeed.
        QCOMPARE(m_system.renameNoReplace(path("a.jpg") + nul + "x", path("b.jpg"), form).error, EINVAL);
        // Here the target would be cut to b.jpg, and the photo would lose the end of its name.
        QCOMPARE(m_system.renameNoReplace(path("a.jpg"), path("b.jpg") + nul + ".txt", form).error, EINVAL);
    }
    QCOMPARE(folderListing(), QStringList{"a.jpg"});
    QCOMPARE(contents(path("a.jpg")), QByteArray("a"));
}

void TestPhotoRename::everyWayNeverReplaces_data()
{
    fileArrivingBeforeTheRenameIsNeverReplaced_data();
}

// Calls the file layer directly, without the search for a free name, so the refusals come from the
// rename itself. The steps build on one another: a.jpg has to survive the first two for the third
// to move it.
void TestPhotoRename::everyWayNeverReplaces()
{
    QFETCH(NoReplaceWay, way);
    SystemFileOperations files(way);
    writeFile(path("a.jpg"), "a");
    writeFile(path("b.jpg"), "b");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const auto rename = [&](const char *from, const char *to) {
        return files.renameNoReplace(path(from), path(to), PathForm::Unicode).error;
    };

    // The error is what sends the search on to the next number, so each way has to give EEXIST and
    // no other for a file in the way.
    QCOMPARE(rename("a.jpg", "b.jpg"), EEXIST);
    QCOMPARE(contents(path("a.jpg")), QByteArray("a"));
    QCOMPARE(contents(path("b.jpg")), QByteArray("b"));
    // A folder gets an error of its own, as it ends the search instead of moving it on.
    QCOMPARE(rename("a.jpg", "sub"), EISDIR);
    QVERIFY(QDir(path("sub")).isEmpty());

    QCOMPARE(rename("a.jpg", "c.jpg"), 0);
    QCOMPARE(folderListing(), (QStringList{"b.jpg", "c.jpg", "sub"}));
    QCOMPARE(contents(path("c.jpg")), QByteArray("a"));

    // The photo is gone since the step before. The listing after it shows that no placeholder
    // named d.jpg was left behind.
    QCOMPARE(rename("a.jpg", "d.jpg"), ENOENT);
    QCOMPARE(folderListing(), (QStringList{"b.jpg", "c.jpg", "sub"}));
}

// Tests the cleaning up: an empty file reserving the target must not stay behind as if it were a
// photo.
void TestPhotoRename::placeholderGoesWhenTheRenameFails()
{
    // A folder cannot be renamed over a file, so the rename over the placeholder fails.
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    writeFile(path("sub/photo.jpg"), "photo");
    // The system refuses to rename a folder over a file with ENOTDIR, and that error has to come
    // through unchanged by the removal of the placeholder.
    QCOMPARE(renameOverPlaceholder(QFile::encodeName(path("sub")), QFile::encodeName(path("c.jpg"))).error,
             ENOTDIR);
    // c.jpg is gone again, and the folder still has its name and, as the next line shows, its
    // photo.
    QCOMPARE(folderListing(), QStringList{"sub"});
    QCOMPARE(contents(path("sub/photo.jpg")), QByteArray("photo"));
}

// The rename would replace the placeholder together with whatever was written into it. The write
// has to be noticed, the words kept under the target's name, and the photo left under its own.
void TestPhotoRename::placeholderWrittenIntoKeepsWhatWasWritten()
{
    const NewName beach{"", "beach", "", ".jpg"};
    {
        writeFile(path("IMG_1.jpg"), "photo");
        WritingIntoPlaceholder files;
        const MovesResult result = renamePhoto(files, path("IMG_1.jpg"), beach);
        QCOMPARE(result.kind, MovesResult::Kind::Failed);
        QCOMPARE(result.problem,
                 (Problem{.reason = Reason::WrittenIntoTarget, .file = "beach.jpg", .other = "IMG_1.jpg"}));
        // Both files stand side by side: the photo with its old name, and the other program's
        // words under the name that was wanted.
        const QMap<QString, QString> expected{{"IMG_1.jpg", "photo"},
                                              {"beach.jpg", "the other program's words"}};
        QCOMPARE(entriesOnDisk(), expected);
        // No other user could open it: it was made with no permissions.
        QCOMPARE(files.permissions, QList<int>{0});
    }
    // Starts the second half in an empty folder; the names used above exist already, and
    // writeFile() refuses to write over them.
    init();
    {
        // The RAW's placeholder written into: the photo, moved already, goes back too.
        writeFile(path("IMG_1.jpg"), "photo");
        writeFile(path("IMG_1.cr3"), "raw");
        WritingIntoPlaceholder files;
        // Placeholder 0 reserves beach.jpg for the photo and 1 reserves beach.cr3 for the RAW
        // file, so the first move succeeds and the second one fails.
        files.writeInto = 1;
        const MovesResult result =
            renamePhoto(files, path("IMG_1.jpg"), beach, std::nullopt, CompanionFiles::Moved);
        QCOMPARE(result.kind, MovesResult::Kind::Failed);
        // The file that could not be moved, by its old path. It is the companion here, not the
        // photo that the rename was asked for.
        QCOMPARE(result.refusedBy, path("IMG_1.cr3"));
        QCOMPARE(result.problem,
                 (Problem{.reason = Reason::WrittenIntoTarget, .file = "beach.cr3", .other = "IMG_1.cr3"}));
        // Both lists are empty because the way back succeeded: nothing failed to return, and
        // nothing was left under its new name.
        QCOMPARE(result.notMovedBack, QList<Problem>());
        QCOMPARE(result.stranded, QList<FileMove>());
        // beach.jpg is absent, so the photo's finished move was taken back; either both files are
        // renamed or neither is.
        const QMap<QString, QString> expected{
            {"IMG_1.jpg", "photo"}, {"IMG_1.cr3", "raw"}, {"beach.cr3", "the other program's words"}};
        QCOMPARE(entriesOnDisk(), expected);
    }
}

// Needs no display, as it starts a QCoreApplication instead of a GUI one. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and has no
// header.
QTEST_GUILESS_MAIN(TestPhotoRename)
#include "tst_photorename.moc"

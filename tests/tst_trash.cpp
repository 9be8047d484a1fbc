/*
 * Checks moving photos into a trash folder and back on real files in temporary folders, where a
 * trash holds the files under files/ and a record of each one's original path under info/. Before
 * each test a fresh photo folder and a fresh data home are set up, so that the home trash used is
 * a throwaway one. A typical test lays out files, trashes a photo, compares both folders byte by
 * byte, then hands the moves made to the restore and looks again. Conditions that are hard to
 * arrange, such as another mount, a read-only disk, a refused move or a rival program, come from
 * subclasses of the system's file operations that override single calls and pass the rest on.
 */
#include "filestamp.h"
#include "fixtures.h"
#include "trash.h"
#include "trashmove.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kez;

namespace {

// What the user would be told of a result: its problem, then each file that could not be moved
// back; empty when all was made.
QString told(const MovesResult &result)
{
    QStringList lines;
    if (result.problem)
        lines.append(problemText(*result.problem));
    for (const Problem &back : result.notMovedBack)
        lines.append(problemText(back));
    // Joining an empty list gives an empty string, so a test may compare the result with "" to ask
    // for success.
    return lines.join(u'\n');
}


// A file that cannot be opened gives a marker text rather than nothing, so that a missing file is
// not mistaken for an empty one. A link is followed to its target.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What a folder holds, hidden entries too, by name; none for a folder that is not there.
QStringList listing(const QString &folder)
{
    // QDir::System is needed to see FIFOs and links whose target is missing; some tests lay both.
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    // Compares code units whatever the locale, so capitals come first: "IMG.CR3" before "IMG.jpg".
    // The expected lists in the tests are written in this order.
    names.sort();
    return names;
}

// The original path a record gives, decoded.
QString recordedPath(const QString &info)
{
    // Cuts the five characters of "Path=" off and decodes the rest: "Path=DCIM/IMG%201.jpg" gives
    // "DCIM/IMG 1.jpg". A record that is missing or has no such line gives an empty string, as the
    // marker of contentOf() holds no "Path=".
    for (const QByteArray &line : contentOf(info).split('\n')) {
        if (line.startsWith("Path="))
            return QUrl::fromPercentEncoding(line.sliced(5));
    }
    return {};
}

// The system's words for an error, in the language it speaks here.
QString systemWords(int error)
{
    // Messages are compared with what strerror() gives at run time, so the tests hold in another
    // language too.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Uses lstat(), which looks at a link itself: a link leading nowhere still counts as an entry
// here, where a check that follows links would miss it.
bool exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The mask keeps the setuid, setgid and sticky bits beside the read, write and execute ones, so
// comparing with 0700 also asks that none of those three is set. An entry that cannot be looked at
// gives 0.
uint permissionsOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? uint(info.st_mode & 07777) : 0;
}

// The files below a folder (top): where another file system is mounted, whose entries report
// another device, as the top of a USB disk's or a share's would, and read-only, where everything
// may be looked at and nothing changed. The files stay on the real disk, so that moves into a
// trash of the pretended file system are made for real.
class FilesBelow final : public SystemFileOperations
{
public:
    enum class Mount { Same, Another };
    enum class Changes { Allowed, Refused };

    // The top is compared with paths as plain text, so it must be given without a trailing slash
    // and in the resolved form the code under test uses; the callers pass a canonical path.
    FilesBelow(QString top, Mount mount, Changes changes = Changes::Allowed)
        : m_top(std::move(top))
        , m_mount(mount)
        , m_changes(changes)
    {
    }

    // Flipping some bits gives a number that surely differs from the real device, and the same one
    // for all entries that share a real device. Entries below the top thus still agree with each
    // other while differing from those outside.
    EntryStatus entryStatus(const QString &path, Links links) const override
    {
        EntryStatus status = SystemFileOperations::entryStatus(path, links);
        if (m_mount == Mount::Another && below(path))
            status.device ^= 0x5a5a;
        return status;
    }
    // The refusal comes back before the disk is touched, with the error a read-only mount would
    // give.
    ChangeStatus makeFolder(const QString &path, uint mode) override
    {
        return readOnly(path) ? ChangeStatus{EROFS} : SystemFileOperations::makeFolder(path, mode);
    }
    ChangeStatus createFile(const QString &path, const QByteArray &content) override
    {
        return readOnly(path) ? ChangeStatus{EROFS} : SystemFileOperations::createFile(path, content);
    }
    // Either end below the top is enough to refuse: a rename takes an entry out of one folder and
    // adds one to another, so both must be writable.
    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        return readOnly(from) || readOnly(to) ? RenameStatus{EROFS}
                                              : SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    // The slash is part of the comparison so that a neighbour sharing the first letters is left
    // out: with the top "/x/disk", "/x/disk/a" is below it and "/x/disk2/a" is not.
    bool below(const QString &path) const { return path == m_top || path.startsWith(m_top + u'/'); }
    bool readOnly(const QString &path) const { return m_changes == Changes::Refused && below(path); }

    QString m_top;
    Mount m_mount;
    Changes m_changes;
};

// Refuses to move one file, as a file the user may not move would be refused; another program
// may write a file of its own at a path at that moment.
class UnmovableFile final : public SystemFileOperations
{
public:
    // Full path of the file whose move is refused; it is compared with the source only, so moves
    // of other files out of the trash go through.
    QString unmovable;
    // Where the newcomer's file is written at the refusal; empty for no newcomer.
    QString takenMeanwhile;

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        if (from != unmovable)
            return SystemFileOperations::renameNoReplace(from, to, form);
        // Writing at this moment matters: group members moved earlier have already left their
        // names, so one of those names can be taken before the way back begins.
        if (!takenMeanwhile.isEmpty())
            fixtures::writeBytes(takenMeanwhile, "a newcomer");
        // The tests expect this error to be reported as Reason::PermissionDenied.
        return {EACCES};
    }
};

// Another program puts a file in the trash under the very name reserved, just before the move.
class RivalInTrash final : public SystemFileOperations
{
public:
    // Lets the rival strike once only; otherwise each further name tried would be taken as well
    // and the move could not succeed.
    bool rivalDone = false;

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        // A target holding "/files/" marks a move into the trash; a move back to the photo folder
        // does not match.
        if (!rivalDone && to.contains(QStringLiteral("/files/"))) {
            rivalDone = true;
            fixtures::writeBytes(to, "the rival's");
        }
        // The real rename then runs against the file just written, so the clash is found by the
        // system itself and not pretended.
        return SystemFileOperations::renameNoReplace(from, to, form);
    }
};

} // namespace

// Each test works on two temporary folders, one for the photos and one as the data home, and on
// the user's trash settings read from that data home. Files hold known bytes, mostly their own
// name, so that a test can tell which file ended up where.
class TestTrash : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void homeTrashFollowsTheDataHome_data();
    void homeTrashFollowsTheDataHome();
    void photoAndRecordGoWhereTheTrashKeepsThem_data();
    void photoAndRecordGoWhereTheTrashKeepsThem();
    void aLongNameIsCutInTheTrashAndWholeInItsRecord_data();
    void aLongNameIsCutInTheTrashAndWholeInItsRecord();
    void namesTakenInTheTrashGetACounter();
    void aNameTakenAtTheMoveGivesTheNext();
    void groupGoesAndComesBackTogether();
    void groupIsAllOrNone();
    void onlyTheFileShownGoes_data();
    void onlyTheFileShownGoes();
    void undoNeverReplacesANameTakenMeanwhile_data();
    void undoNeverReplacesANameTakenMeanwhile();
    void undoAfterTheTrashWasEmptiedTellsIt();
    void otherFileSystemsHaveTheirOwnTrash_data();
    void otherFileSystemsHaveTheirOwnTrash();
    void unreachableTrashIsRefused_data();
    void unreachableTrashIsRefused();
    void aRecordThatCannotBeWrittenWholeMovesNothing();
    void tmpfsOnThisMachine();
    void workersTrashingAtOnceGetNamesOfTheirOwn();

private:
    // Path of a file in the photo folder; nothing is created.
    QString photo(const QString &name) const { return m_photos->filePath(name); }
    // Path of an entry in the home trash. Without an argument it names the trash folder itself,
    // with a slash at the end.
    QString trash(const QString &entry = {}) const { return m_user.homeTrash + u'/' + entry; }
    // Writes a file holding its own name, so that it is known by its content wherever it goes.
    QString lay(const QString &path) const { return fixtures::writeBytes(path, fileNamePart(path).toUtf8()); }

    // Both folders are replaced in init(), and a replaced or destroyed QTemporaryDir removes its
    // folder with all that is in it, trash included.
    std::unique_ptr<QTemporaryDir> m_photos;
    std::unique_ptr<QTemporaryDir> m_data;
    // Read again for each test, since the home trash depends on the data home set in init().
    TrashUser m_user;
    // The plain operations on the real disk; the workers' test uses this one object from several
    // threads at once.
    SystemFileOperations m_system;
    // A fixed time of deletion, so that a whole record can be compared as text.
    const QDateTime m_deleted{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

// QTest runs this before each test function and each of its data rows, and does not run the test
// if a check here fails.
void TestTrash::init()
{
    m_photos = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_photos->isValid() && m_data->isValid());
    // Must come before currentTrashUser(), which takes the home trash from this variable.
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    m_user = currentTrashUser();
    // Guards the trash of whoever runs the tests: if the variable were not followed, the run would
    // stop here rather than move files into the real one.
    QCOMPARE(m_user.homeTrash, m_data->path() + QStringLiteral("/Trash"));
    QCOMPARE(m_user.uid, uint(::getuid()));
}

void TestTrash::homeTrashFollowsTheDataHome_data()
{
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("trash");
    QTest::newRow("set") << "/data/kez"
                         << "/data/kez/Trash";
    // The slash given must not be doubled in the result, or comparing paths as text would fail.
    QTest::newRow("trailing slash") << "/data/kez/"
                                    << "/data/kez/Trash";
    // An empty value counts as unset, and the default below the home folder is used.
    QTest::newRow("unset") << ""
                           << "/home/kez/.local/share/Trash";
    // A relative path would depend on the folder the program was started in.
    QTest::newRow("relative, ignored") << "data/kez"
                                       << "/home/kez/.local/share/Trash";
}

// The home folder is passed in as well, so the expected paths do not depend on the user running
// the test.
void TestTrash::homeTrashFollowsTheDataHome()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, trash);
    QCOMPARE(homeTrashPath(dataHome, QStringLiteral("/home/kez")), trash);
}

// The encoded names are written out by hand rather than computed, so that a mistake in the
// encoding cannot hide in the expected value.
void TestTrash::photoAndRecordGoWhereTheTrashKeepsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << "IMG_0001.JPG" << QByteArray("IMG_0001.JPG");
    QTest::newRow("spaces") << "beach at noon.jpg" << QByteArray("beach%20at%20noon.jpg");
    // A percent sign must itself become "%25", or decoding would take it for the start of an
    // escape.
    QTest::newRow("percent") << "100% sun.jpg" << QByteArray("100%25%20sun.jpg");
    // Each byte of the UTF-8 form is encoded on its own: "é" is the two bytes C3 A9 and becomes
    // "%C3%A9".
    QTest::newRow("non-ASCII") << "Été à Zürich 日本.jpg"
                               << QByteArray("%C3%89t%C3%A9%20%C3%A0%20Z%C3%BCrich%20%E6%97%A5%E6%9C%AC.jpg");
    QTest::newRow("URL characters") << "a#b?c&d.jpg" << QByteArray("a%23b%3Fc%26d.jpg");
    // A line break would otherwise start a line of its own in the record.
    QTest::newRow("line break") << "two\nlines.jpg" << QByteArray("two%0Alines.jpg");
}

void TestTrash::photoAndRecordGoWhereTheTrashKeepsThem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encoded);
    const QString path = lay(photo(name));

    // The identity is taken from the file as it stands, so the check that it is still the photo
    // shown passes, and the fixed date goes into the record.
    const MovesResult trashed =
        trashPhoto(m_system, m_user, path, fileIdentity(path), CompanionFiles::Ignored, m_deleted);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    QCOMPARE(trashed.made.size(), 1);
    QCOMPARE(trashed.made.first().from, path);
    QCOMPARE(trashed.made.first().to, trash(QStringLiteral("files/") + name));
    QVERIFY(!exists(path));
    QCOMPARE(contentOf(trash(QStringLiteral("files/") + name)), name.toUtf8());
    // The home trash records absolute paths, of the folder as the system resolves it.
    const QByteArray folder = QUrl::toPercentEncoding(QDir(m_photos->path()).canonicalPath(), "/");
    // Compares the whole record byte for byte: the header, the path with its slashes left
    // unencoded, and the date without a time zone.
    QCOMPARE(contentOf(trash(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"))),
             "[Trash Info]\nPath=" + folder + '/' + encoded + "\nDeletionDate=2026-03-04T05:06:07\n");
    // The trash and its two folders were made by this very move, and must be open to their owner
    // alone; the empty name stands for the trash folder itself.
    for (const char *made : {"", "files", "info"})
        QCOMPARE(permissionsOf(trash(QString::fromLatin1(made))), 0700u);

    // The moves made are all the restore is given; it takes each file from its "to" back to its
    // "from".
    const MovesResult restored = restoreFromTrash(m_system, trashed.made);
    QVERIFY2(restored.done(), qPrintable(told(restored)));
    QCOMPARE(contentOf(path), name.toUtf8());
    // Both folders must be empty: a record left behind would show a file in the trash that is no
    // longer there.
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList());
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList());
}

void TestTrash::aLongNameIsCutInTheTrashAndWholeInItsRecord_data()
{
    // Names the folder takes (up to 255 bytes) whose record, adding ".trashinfo", it would not.
    QTest::addColumn<QString>("stemPart");
    QTest::addColumn<int>("repeats");
    // 250 letters and ".jpg" make 254 bytes, which fits; the ten bytes of ".trashinfo" would make
    // it 264.
    QTest::newRow("ASCII") << "a" << 250;
    // 124 times two bytes and four more make 252, or 262 with the suffix.
    QTest::newRow("two bytes a character") << "é" << 124;
    // Also 252 bytes. The character takes two units in a QString, so a cut between units could
    // split it even without counting bytes.
    QTest::newRow("four bytes a character") << "😀" << 62;
}

void TestTrash::aLongNameIsCutInTheTrashAndWholeInItsRecord()
{
    QFETCH(QString, stemPart);
    QFETCH(int, repeats);
    const QString name = stemPart.repeated(repeats) + QStringLiteral(".jpg");
    // The name must be one the file system takes, or the file could not be laid at all.
    QVERIFY(name.toUtf8().size() <= 255);
    const QString path = lay(photo(name));

    const MovesResult trashed = trashPhoto(m_system, m_user, path);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    const QString inTrash = fileNamePart(trashed.newPath());
    // The record's name is the file's name with the suffix added, so at most 245 bytes are left
    // for the file's name.
    QVERIFY(inTrash.toUtf8().size() + qsizetype(std::strlen(".trashinfo")) <= 255);
    QVERIFY(inTrash.endsWith(QStringLiteral(".jpg")));
    // Without its ".jpg" the shortened name must be a beginning of the original one: only the end
    // of the stem was cut, and the extension put back.
    QVERIFY(name.startsWith(inTrash.chopped(4)));
    // Cut between characters, not inside one.
    QCOMPARE(QString::fromUtf8(inTrash.toUtf8()), inTrash);
    // The content is the full original name, which proves that the right file lies under the short
    // one.
    QCOMPARE(contentOf(trashed.newPath()), name.toUtf8());
    // The record is the one place that keeps the whole name, so it must not be shortened along
    // with the file.
    QCOMPARE(recordedPath(trashInfoPath(trashed.newPath())),
             QFileInfo(m_photos->path()).canonicalFilePath() + u'/' + name);

    QVERIFY(restoreFromTrash(m_system, trashed.made).done());
    QCOMPARE(contentOf(path), name.toUtf8());
}

void TestTrash::namesTakenInTheTrashGetACounter()
{
    // Two photos of one name from two folders, and a file a crash left in the trash without its
    // record, which keeps its name.
    QVERIFY(QDir(m_photos->path()).mkdir(QStringLiteral("a")) &&
            QDir(m_photos->path()).mkdir(QStringLiteral("b")));
    // The contents differ so that the two photos can be told apart once their names no longer do.
    const QString first = fixtures::writeBytes(photo(QStringLiteral("a/IMG.jpg")), "first");
    const QString second = fixtures::writeBytes(photo(QStringLiteral("b/IMG.jpg")), "second");
    QVERIFY(trashPhoto(m_system, m_user, first).done());
    fixtures::writeBytes(trash(QStringLiteral("files/IMG_1.jpg")), "stray");

    // IMG.jpg is taken by the first photo and IMG_1.jpg by the stray file, although no record
    // stands for it, so the second photo must get IMG_2.jpg.
    const MovesResult trashed = trashPhoto(m_system, m_user, second);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    QCOMPARE(trashed.newPath(), trash(QStringLiteral("files/IMG_2.jpg")));
    QCOMPARE(contentOf(trash(QStringLiteral("files/IMG.jpg"))), QByteArray("first"));
    QCOMPARE(contentOf(trash(QStringLiteral("files/IMG_1.jpg"))), QByteArray("stray"));
    QCOMPARE(contentOf(trash(QStringLiteral("files/IMG_2.jpg"))), QByteArray("second"));
    // No record for IMG_1.jpg may appear: it would give the stray file an origin that is not its
    // own.
    QCOMPARE(listing(trash(QStringLiteral("info"))),
             (QStringList{"IMG.jpg.trashinfo", "IMG_2.jpg.trashinfo"}));
    const QString folder = QDir(m_photos->path()).canonicalPath();
    // The two records must still lead to different folders, or undoing would bring both photos to
    // one place.
    QCOMPARE(recordedPath(trash(QStringLiteral("info/IMG.jpg.trashinfo"))),
             folder + QStringLiteral("/a/IMG.jpg"));
    QCOMPARE(recordedPath(trash(QStringLiteral("info/IMG_2.jpg.trashinfo"))),
             folder + QStringLiteral("/b/IMG.jpg"));
}

// The name is free when it is reserved and taken when the move is made, so the move must notice
// this itself, leave the rival's file alone and go on to the next name.
void TestTrash::aNameTakenAtTheMoveGivesTheNext()
{
    const QString path = lay(photo(QStringLiteral("IMG.jpg")));
    RivalInTrash files;
    const MovesResult trashed = trashPhoto(files, m_user, path);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    QCOMPARE(trashed.newPath(), trash(QStringLiteral("files/IMG_1.jpg")));
    QCOMPARE(contentOf(trash(QStringLiteral("files/IMG.jpg"))), QByteArray("the rival's"));
    QCOMPARE(contentOf(trash(QStringLiteral("files/IMG_1.jpg"))), QByteArray("IMG.jpg"));
    // The record made for the name the rival took went again.
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList{"IMG_1.jpg.trashinfo"});
}

void TestTrash::groupGoesAndComesBackTogether()
{
    // The group of IMG.jpg takes in files with the same stem and the sidecars of either; IMGA.jpg
    // shares only the first letters and other.CR3 nothing, so both must stay.
    for (const char *name : {"IMG.jpg", "IMG.CR3", "IMG.jpg.xmp", "IMG.CR3.pp3", "IMGA.jpg", "other.CR3"})
        lay(photo(QString::fromLatin1(name)));
    // A link leading nowhere: it can be moved only if it is handled as an entry of its own,
    // without opening its target.
    QVERIFY(QFile::link(QStringLiteral("/nowhere/IMG.MOV"), photo(QStringLiteral("IMG.MOV"))));
    // A folder whose name would fit the group; it has to stay where it is.
    QVERIFY(QDir(m_photos->path()).mkdir(QStringLiteral("IMG.xmp")));
    const QString path = photo(QStringLiteral("IMG.jpg"));

    const MovesResult trashed = trashPhoto(m_system, m_user, path, fileIdentity(path), CompanionFiles::Moved);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    // The order is checked too: the photo first, each sidecar right after the file it belongs to.
    const QStringList group{"IMG.jpg", "IMG.jpg.xmp", "IMG.CR3", "IMG.CR3.pp3", "IMG.MOV"};
    QStringList moved;
    for (const FileMove &move : trashed.made)
        moved.append(fileNamePart(move.from));
    QCOMPARE(moved, group);
    QCOMPARE(listing(m_photos->path()), (QStringList{"IMG.xmp", "IMGA.jpg", "other.CR3"}));
    // The same five names, here in the sorted order of listing().
    QCOMPARE(listing(trash(QStringLiteral("files"))),
             (QStringList{"IMG.CR3", "IMG.CR3.pp3", "IMG.MOV", "IMG.jpg", "IMG.jpg.xmp"}));
    for (const QString &name : group)
        QCOMPARE(
            fileNamePart(recordedPath(trash(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")))),
            name);
    // The link went as the link itself.
    QCOMPARE(QFile::symLinkTarget(trash(QStringLiteral("files/IMG.MOV"))),
             QStringLiteral("/nowhere/IMG.MOV"));

    const MovesResult restored = restoreFromTrash(m_system, trashed.made);
    QVERIFY2(restored.done(), qPrintable(told(restored)));
    // The first four are regular files holding their names; the fifth is the link, checked by its
    // target instead.
    for (const QString &name : group.first(4))
        QCOMPARE(contentOf(photo(name)), name.toUtf8());
    QCOMPARE(QFile::symLinkTarget(photo(QStringLiteral("IMG.MOV"))), QStringLiteral("/nowhere/IMG.MOV"));
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList());
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList());

    // Without the companion option the photo goes alone.
    const MovesResult alone = trashPhoto(m_system, m_user, path, fileIdentity(path), CompanionFiles::Ignored);
    QVERIFY2(alone.done(), qPrintable(told(alone)));
    // The name comes without a counter, as the restore left neither file nor record in the way.
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList{"IMG.jpg"});
    QVERIFY(exists(photo(QStringLiteral("IMG.CR3"))));
}

// Lets the move fail at the last member of a group, once with the way back free and once with a
// name on it taken.
void TestTrash::groupIsAllOrNone()
{
    for (const char *name : {"IMG.jpg", "IMG.jpg.xmp", "IMG.CR3"})
        lay(photo(QString::fromLatin1(name)));
    UnmovableFile files;
    // IMG.CR3 comes after the photo and its sidecar, so two files are already in the trash when
    // the refusal comes and have to be brought back.
    files.unmovable = photo(QStringLiteral("IMG.CR3"));

    const MovesResult trashed =
        trashPhoto(files, m_user, photo(QStringLiteral("IMG.jpg")), std::nullopt, CompanionFiles::Moved);
    QCOMPARE(trashed.kind, MovesResult::Kind::Failed);
    QCOMPARE(trashed.problem->reason, Reason::PermissionDenied);
    // The result names the member that was refused, which here is not the photo the user asked to
    // move.
    QCOMPARE(trashed.refusedBy, files.unmovable);
    // Nothing is stranded when each file already moved found its old name free.
    QVERIFY(trashed.stranded.isEmpty());
    for (const char *name : {"IMG.jpg", "IMG.jpg.xmp", "IMG.CR3"})
        QCOMPARE(contentOf(photo(QString::fromLatin1(name))), QByteArray(name));
    // The records made for the group must go as well, including the one for the file that did not
    // move.
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList());
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList());

    // The photo's name taken by the time it is to come back: it stays in the trash with its
    // record, for the file manager to put back, and the user is told where it is.
    files.takenMeanwhile = photo(QStringLiteral("IMG.jpg"));
    const MovesResult stranded =
        trashPhoto(files, m_user, photo(QStringLiteral("IMG.jpg")), std::nullopt, CompanionFiles::Moved);
    QCOMPARE(stranded.kind, MovesResult::Kind::Failed);
    const QString inTrash = trash(QStringLiteral("files/IMG.jpg"));
    // The identity is taken from the result itself, so this compares the paths and the member
    // kind. value(0) gives a default entry for an empty list, which makes the comparison fail
    // rather than reach past the end.
    QCOMPARE(stranded.stranded, (QList<FileMove>{{photo(QStringLiteral("IMG.jpg")), inTrash,
                                                  stranded.stranded.value(0).identity, Member::Photo}}));
    QVERIFY2(told(stranded).contains(inTrash + QStringLiteral(" could not be moved back to ") +
                                      photo(QStringLiteral("IMG.jpg"))),
             qPrintable(told(stranded)));
    QCOMPARE(contentOf(inTrash), QByteArray("IMG.jpg"));
    QCOMPARE(contentOf(photo(QStringLiteral("IMG.jpg"))), QByteArray("a newcomer"));
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList{"IMG.jpg.trashinfo"});
    // One file that cannot come back does not hold up the others: the sidecar is in its place
    // again.
    QCOMPARE(contentOf(photo(QStringLiteral("IMG.jpg.xmp"))), QByteArray("IMG.jpg.xmp"));
}

// The "since" text steers the test body, and an ending of "unshown" means no identity is handed
// over. With an identity, a different file is told apart from a missing one; without one, the kind
// of file decides.
void TestTrash::onlyTheFileShownGoes_data()
{
    QTest::addColumn<QString>("since"); // what becomes of IMG.jpg once it was shown
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    const int made = int(MovesResult::Kind::Made);
    const int another = int(MovesResult::Kind::AnotherFile);
    const int failed = int(MovesResult::Kind::Failed);
    const QString lookAgain = QStringLiteral("Another file has taken the photo's place since");
    QTest::newRow("written into, the same file") << "edited" << made << "";
    QTest::newRow("another file in its place") << "replaced" << another << lookAgain;
    QTest::newRow("a FIFO in its place") << "FIFO" << another << lookAgain;
    QTest::newRow("a folder in its place") << "folder" << another << lookAgain;
    // A missing file is a plain failure rather than another file, since nothing took its place.
    QTest::newRow("gone") << "removed" << failed << "The photo no longer exists";
    QTest::newRow("a FIFO, never shown") << "FIFO unshown" << failed << "It is a FIFO, not a photo";
    QTest::newRow("a link to a photo, never shown")
        << "link unshown" << failed << "It is a symbolic link, not a photo";
}

void TestTrash::onlyTheFileShownGoes()
{
    QFETCH(QString, since);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QString path = lay(photo(QStringLiteral("IMG.jpg")));
    // Taken before the change below, as it would be when the photo is put on view.
    std::optional<FileIdentity> shown = fileIdentity(path);
    QVERIFY(shown);
    const QByteArray encoded = QFile::encodeName(path);
    if (since == u"edited") {
        fixtures::writeBytes(path, "edited in place");
    } else if (since != u"link unshown") {
        // The "removed" row ends here; the others put something new under the same name.
        QVERIFY(QFile::remove(path));
        if (since == u"replaced")
            fixtures::writeBytes(path, "another");
        else if (since.startsWith(u"FIFO"))
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        else if (since == u"folder")
            QVERIFY(QDir().mkdir(path));
    } else {
        // The real photo stays in the folder under another name, so that the link leads to a
        // regular file and only its being a link can be the reason to refuse.
        QVERIFY(QFile::rename(path, photo(QStringLiteral("real.jpg"))));
        QVERIFY(QFile::link(photo(QStringLiteral("real.jpg")), path));
    }
    if (since.endsWith(u"unshown"))
        shown.reset();
    // Taken after the change, so that it shows what the refused move must leave as it was.
    const QStringList before = listing(m_photos->path());

    const MovesResult trashed = trashPhoto(m_system, m_user, path, shown);
    QCOMPARE(int(trashed.kind), kind);
    QCOMPARE(told(trashed), reason);
    // Only the edited file gets here: new content in the same file keeps it the photo shown, and
    // the new content is what goes to the trash.
    if (trashed.done()) {
        QCOMPARE(contentOf(trashed.newPath()), QByteArray("edited in place"));
        return;
    }
    QCOMPARE(listing(m_photos->path()), before);
    // Refused before the trash was looked for: not even made.
    QVERIFY(!exists(trash()));
}

// Taking the name of either member must stop the whole group from coming back.
void TestTrash::undoNeverReplacesANameTakenMeanwhile_data()
{
    QTest::addColumn<QString>("taken");
    // The companion is put back first: a photo's name taken sends it to the trash again.
    QTest::newRow("the photo's name") << "IMG.jpg";
    QTest::newRow("the companion's name") << "IMG.CR3";
}

void TestTrash::undoNeverReplacesANameTakenMeanwhile()
{
    QFETCH(QString, taken);
    for (const char *name : {"IMG.jpg", "IMG.CR3"})
        lay(photo(QString::fromLatin1(name)));
    const MovesResult trashed =
        trashPhoto(m_system, m_user, photo(QStringLiteral("IMG.jpg")), std::nullopt, CompanionFiles::Moved);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    // Takes one of the two names after the group has left and before the undo.
    fixtures::writeBytes(photo(taken), "a newcomer");
    const QStringList inTrash{"IMG.CR3", "IMG.jpg"};
    const QStringList records{"IMG.CR3.trashinfo", "IMG.jpg.trashinfo"};

    // The refusal covers the whole group: the member whose name is free stays in the trash too, so
    // photo and companion are not parted.
    const MovesResult refused = restoreFromTrash(m_system, trashed.made);
    QCOMPARE(refused.kind, MovesResult::Kind::TargetTaken);
    QCOMPARE(refused.problem->reason, Reason::NameTaken);
    QCOMPARE(listing(m_photos->path()), QStringList{taken});
    QCOMPARE(contentOf(photo(taken)), QByteArray("a newcomer"));
    QCOMPARE(listing(trash(QStringLiteral("files"))), inTrash);
    // The records must be there again as well, or a file manager could no longer put the files
    // back.
    QCOMPARE(listing(trash(QStringLiteral("info"))), records);
    for (const QString &name : inTrash)
        QCOMPARE(contentOf(trash(QStringLiteral("files/") + name)), name.toUtf8());

    // Once the name is free again, undo, redo and undo go through.
    QVERIFY(QFile::remove(photo(taken)));
    QVERIFY(restoreFromTrash(m_system, trashed.made).done());
    // The redo works from the moves of the first time and gives a result of its own. The next undo
    // uses that result, since the files might have got other names in the trash.
    const MovesResult again = trashAgain(m_system, m_user, trashed.made);
    QVERIFY2(again.done(), qPrintable(told(again)));
    QCOMPARE(listing(m_photos->path()), QStringList());
    QCOMPARE(listing(trash(QStringLiteral("info"))), records);
    QVERIFY(restoreFromTrash(m_system, again.made).done());
    for (const QString &name : inTrash)
        QCOMPARE(contentOf(photo(name)), name.toUtf8());
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList());
}

// With one member gone from the trash, the restore must bring back nothing rather than half a
// group.
void TestTrash::undoAfterTheTrashWasEmptiedTellsIt()
{
    for (const char *name : {"IMG.jpg", "IMG.CR3"})
        lay(photo(QString::fromLatin1(name)));
    const MovesResult trashed =
        trashPhoto(m_system, m_user, photo(QStringLiteral("IMG.jpg")), std::nullopt, CompanionFiles::Moved);
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    // The file manager emptied the photo's file from the trash, and left the companion.
    QVERIFY(QFile::remove(trash(QStringLiteral("files/IMG.jpg"))));

    const MovesResult refused = restoreFromTrash(m_system, trashed.made);
    QCOMPARE(refused.kind, MovesResult::Kind::Failed);
    QCOMPARE(refused.problem->reason, Reason::PhotoGone);
    QCOMPARE(listing(m_photos->path()), QStringList());
    // The companion that could have been restored is still in the trash, with its record. The
    // photo's record is left as well.
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList{"IMG.CR3"});
    QCOMPARE(listing(trash(QStringLiteral("info"))), (QStringList{"IMG.CR3.trashinfo", "IMG.jpg.trashinfo"}));
}

void TestTrash::otherFileSystemsHaveTheirOwnTrash_data()
{
    QTest::addColumn<QString>("layout");  // what the top of the file system holds before
    // An empty place asks for a refusal, and then the reason column holds the end of its message.
    QTest::addColumn<QString>("trashAt"); // where the photo goes, below the top; empty: refused
    QTest::addColumn<QString>("reason");  // the end of the refusal
    const QString uid = QString::number(::getuid());
    // The two places a trash may have at the top of a file system: one folder per user, or a place
    // for each user inside a folder shared by all. The rows with a usable shared trash expect it
    // to be preferred.
    const QString own = QStringLiteral(".Trash-") + uid;
    const QString shared = QStringLiteral(".Trash/") + uid;
    QTest::newRow("no trash yet") << "" << own << "";
    QTest::newRow("an administrator's shared trash") << "sticky" << shared << "";
    // Without the sticky bit other users could rename or remove the user's folder in the shared
    // trash, so the user's own trash at the top is expected instead.
    QTest::newRow("a shared trash without the sticky bit") << "not sticky" << own << "";
    QTest::newRow("a shared trash that is a link") << "link to sticky" << own << "";
    // A shared trash that cannot be used leads on to the user's own one, while the rows below,
    // where the own one is unusable, end in a refusal: no further place is tried.
    QTest::newRow("the user's place in it taken by another user") << "sticky, another's" << own << "";
    QTest::newRow("the user's trash a link")
        << "own link"
        << "" << own + QStringLiteral(" is a symbolic link, not a folder");
    QTest::newRow("the user's trash another user's")
        << "own another's"
        << "" << own + QStringLiteral(" belongs to another user");
    QTest::newRow("the user's trash a file") << "own file"
                                             << "" << own + QStringLiteral("/files is a file, not a folder");
}

void TestTrash::otherFileSystemsHaveTheirOwnTrash()
{
    QFETCH(QString, layout);
    QFETCH(QString, trashAt);
    QFETCH(QString, reason);
    // True for "sticky, another's" and for "own another's".
    const bool anotherUser = layout.endsWith(u"another's");
    if (anotherUser && ::getuid() != 0)
        QSKIP("Only root can give a folder to another user");
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(m_photos->filePath(QStringLiteral("disk/DCIM"))) && elsewhere.isValid());
    // The folder named disk plays the top of the mounted file system. Its path is resolved, as
    // FilesBelow compares paths as text.
    const QString top = QDir(m_photos->filePath(QStringLiteral("disk"))).canonicalPath();
    const QString path = lay(top + QStringLiteral("/DCIM/IMG 1.jpg"));
    const QString uid = QString::number(::getuid());
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    // The rows using this run as root only, with user id 0, so any other id makes the folder
    // another user's.
    const auto giveAway = [](const QString &folder) {
        return ::chown(QFile::encodeName(folder).constData(), 4242, 4242) == 0;
    };
    // Matches four layouts: "sticky", "not sticky", "link to sticky" and "sticky, another's".
    if (layout.contains(u"sticky")) {
        // For the link layout the folder with the sticky bit lies elsewhere and only a link stands
        // at the top, so just the link can be what rules it out.
        const QString shared =
            layout.startsWith(u"link") ? elsewhere.path() : top + QStringLiteral("/.Trash");
        QVERIFY(QDir().mkpath(shared));
        // The mode is set explicitly because the one a new folder gets is narrowed by the umask.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), layout.contains(u"not") ? 0777 : 01777) == 0);
        if (layout.startsWith(u"link"))
            QVERIFY(QFile::link(shared, top + QStringLiteral("/.Trash")));
        if (anotherUser)
            QVERIFY(QDir().mkpath(shared + u'/' + uid) && giveAway(shared + u'/' + uid));
    } else if (layout == u"own link") {
        QVERIFY(QFile::link(elsewhere.path(), own));
    } else if (layout == u"own another's") {
        QVERIFY(QDir().mkpath(own) && giveAway(own));
    } else if (layout == u"own file") {
        // The trash folder itself is in order here; it is the files entry inside it that is of the
        // wrong kind.
        QVERIFY(QDir().mkpath(own));
        fixtures::writeBytes(own + QStringLiteral("/files"), "not a folder");
    }
    // Only the device reported changes: home trash and photo must look as if on different file
    // systems, while the renames run on the real disk.
    FilesBelow files(top, FilesBelow::Mount::Another);

    const MovesResult trashed = trashPhoto(files, m_user, path, fileIdentity(path));
    // Nothing was made where a link leads, nor in the home trash.
    QCOMPARE(listing(elsewhere.path()), QStringList());
    QVERIFY(!exists(trash()));
    if (trashAt.isEmpty()) {
        QCOMPARE(trashed.kind, MovesResult::Kind::Failed);
        // Only the end is compared, as the message starts with words and a path that depend on the
        // temporary folder.
        QVERIFY2(told(trashed).endsWith(reason), qPrintable(told(trashed)));
        QCOMPARE(contentOf(path), QByteArray("IMG 1.jpg"));
        return;
    }
    QVERIFY2(trashed.done(), qPrintable(told(trashed)));
    const QString at = top + u'/' + trashAt;
    QCOMPARE(trashed.newPath(), at + QStringLiteral("/files/IMG 1.jpg"));
    QCOMPARE(contentOf(trashed.newPath()), QByteArray("IMG 1.jpg"));
    // Relative to the top of its file system, so that the disk mounted elsewhere still finds it.
    QCOMPARE(contentOf(at + QStringLiteral("/info/IMG 1.jpg.trashinfo")).split('\n').value(1),
             QByteArray("Path=DCIM/IMG%201.jpg"));
    // Holds for a trash made at the top and for the user's place made inside a shared one.
    QCOMPARE(permissionsOf(at), 0700u);

    // The same pretended file system is used for the way back, so that the devices reported do not
    // change between the two moves.
    QVERIFY(restoreFromTrash(files, trashed.made).done());
    QCOMPARE(contentOf(path), QByteArray("IMG 1.jpg"));
    QCOMPARE(listing(at + QStringLiteral("/info")), QStringList());
}

// In both rows the one trash the photo may go to cannot be made; they differ in which side of the
// move is read-only.
void TestTrash::unreachableTrashIsRefused_data()
{
    QTest::addColumn<bool>("share"); // the photo on a read-only share, or the home trash read-only
    QTest::newRow("a read-only share") << true;
    QTest::newRow("a read-only home") << false;
}

void TestTrash::unreachableTrashIsRefused()
{
    QFETCH(bool, share);
    const QString path = lay(photo(QStringLiteral("IMG.jpg")));
    // A companion is there and asked for, so the refusal has to cover the group as well.
    lay(photo(QStringLiteral("IMG.CR3")));
    // The share is a file system of its own; the home trash is on the photo's.
    FilesBelow files(QDir(share ? m_photos->path() : m_data->path()).canonicalPath(),
                     share ? FilesBelow::Mount::Another : FilesBelow::Mount::Same,
                     FilesBelow::Changes::Refused);

    const MovesResult trashed = trashPhoto(files, m_user, path, fileIdentity(path), CompanionFiles::Moved);
    QCOMPARE(trashed.kind, MovesResult::Kind::Failed);
    // Compares the end with the system's own words for a read-only file system; the start holds a
    // path that changes with each run.
    QVERIFY2(told(trashed).endsWith(QStringLiteral(" could not be made: ") + systemWords(EROFS)),
             qPrintable(told(trashed)));
    QCOMPARE(listing(m_photos->path()), (QStringList{"IMG.CR3", "IMG.jpg"}));
    // For the share this shows that the photo was not sent to the home trash instead; for the
    // home, that no part of a trash was left there.
    QCOMPARE(listing(m_data->path()), QStringList());
}

void TestTrash::aRecordThatCannotBeWrittenWholeMovesNothing()
{
    const QString path = lay(photo(QStringLiteral("IMG.jpg")));
    // Declared outside the block so that the limit is lifted before the results are compared.
    MovesResult trashed;
    {
        // As on a full disk: the record is cut short, the photo's move writes nothing.
        const fixtures::FileSizeLimit limit(16);
        // Sixteen bytes end inside the record: its first line takes 13 with the line break, which
        // leaves room for "Pat". The photo was laid before the limit came into force.
        QVERIFY(limit.isSet());
        trashed = trashPhoto(m_system, m_user, path);
    }
    QCOMPARE(trashed.kind, MovesResult::Kind::Failed);
    QCOMPARE(told(trashed), QStringLiteral("The trash could not record the file: ") + systemWords(EFBIG));
    QCOMPARE(contentOf(path), QByteArray("IMG.jpg"));
    // The piece of the record that was written must be removed, as it names no file.
    QCOMPARE(listing(trash(QStringLiteral("info"))), QStringList());
    QCOMPARE(listing(trash(QStringLiteral("files"))), QStringList());
}

void TestTrash::tmpfsOnThisMachine()
{
    // A real other file system: /dev/shm, a tmpfs of its own, where the user may make a trash.
    QTemporaryDir shared(QStringLiteral("/dev/shm/kez-trash-XXXXXX"));
    if (!shared.isValid())
        QSKIP("No /dev/shm to make a folder in");
    // It must be the top of its file system, so that its trash is its own, removed afterwards.
    struct stat there = {};
    struct stat above = {};
    struct stat home = {};
    // Skips where /dev/shm shares a device with the data home, since the photo would go to the
    // home trash, or with /dev, since the top of the file system would then lie higher up.
    if (::stat("/dev/shm", &there) != 0 || ::stat("/dev", &above) != 0 ||
        ::stat(QFile::encodeName(m_data->path()).constData(), &home) != 0 || there.st_dev == home.st_dev ||
        there.st_dev == above.st_dev)
        QSKIP("/dev/shm is not a file system of its own here");
    // The trashes the photo may go to, and whether each stood before, so that only what the test
    // made is removed.
    const QString uid = QString::number(::getuid());
    const QStringList trashes{QStringLiteral("/dev/shm/.Trash-") + uid,
                              QStringLiteral("/dev/shm/.Trash/") + uid};
    // Must be noted before the photo is trashed; afterwards a folder made by the test looks like
    // one that stood there.
    QStringList madeHere;
    for (const QString &candidate : trashes) {
        if (!exists(candidate))
            madeHere.append(candidate);
    }
    const QString path = fixtures::writeBytes(shared.filePath(QStringLiteral("IMG.jpg")), "on tmpfs");

    const MovesResult trashed = trashPhoto(m_system, m_user, path, fileIdentity(path));
    if (!trashed.done()) {
        // A machine where no trash may be made there: refused, and nothing moved.
        QCOMPARE(trashed.kind, MovesResult::Kind::Failed);
        QVERIFY2(told(trashed).startsWith(QStringLiteral("There is no trash for ")),
                 qPrintable(told(trashed)));
        QCOMPARE(contentOf(path), QByteArray("on tmpfs"));
        return;
    }
    const QString inTrash = trashed.newPath();
    const QString record = trashInfoPath(inTrash);
    // Drops the last two parts of the path: "/dev/shm/.Trash-1000/files/IMG.jpg" gives
    // "/dev/shm/.Trash-1000".
    const QString used = inTrash.section(u'/', 0, -3);
    // Set up before the first check, because a failing one leaves the function at once and the
    // files would stay on the machine.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(inTrash);
        QFile::remove(record);
        if (madeHere.contains(used)) {
            // The two inner folders go first, since rmdir() removes empty folders only. For the
            // same reason a trash that meanwhile holds something else stays.
            for (const char *made : {"/files", "/info", ""})
                QDir().rmdir(used + QString::fromLatin1(made));
        }
    });
    QVERIFY2(trashes.contains(used), qPrintable(inTrash));
    QCOMPARE(contentOf(inTrash), QByteArray("on tmpfs"));
    // The path is relative to /dev/shm, so it starts with the name of the test's own folder there.
    QCOMPARE(recordedPath(record), QFileInfo(shared.path()).fileName() + QStringLiteral("/IMG.jpg"));
    QVERIFY(!exists(trash()));

    QVERIFY(restoreFromTrash(m_system, trashed.made).done());
    QCOMPARE(contentOf(path), QByteArray("on tmpfs"));
    QVERIFY(!exists(record));
}

void TestTrash::workersTrashingAtOnceGetNamesOfTheirOwn()
{
    // Each worker trashes photos of one name from folders of its own into the one trash.
    constexpr int workers = 4;
    // Four workers with eight photos each make 32 moves competing for the name IMG.jpg.
    constexpr int photos = 8;
    std::vector<QString> paths;
    for (int i = 0; i < workers * photos; ++i) {
        const QString folder = photo(QString::number(i));
        QVERIFY(QDir().mkdir(folder));
        // Each photo holds the number that is also its folder's name, which lets the record be
        // checked against the content later.
        paths.push_back(fixtures::writeBytes(folder + QStringLiteral("/IMG.jpg"), QByteArray::number(i)));
    }
    // Guards the failures list, the one thing the workers write in common. They gather texts there
    // instead of using QTest checks, which are left to the main thread.
    std::mutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        // The worker's number is captured by value, as the loop changes it while the thread runs;
        // the rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            // Each worker has a range of its own: worker 1 takes the photos 8 to 15.
            for (int i = w * photos; i < (w + 1) * photos; ++i) {
                const MovesResult trashed = trashPhoto(m_system, m_user, paths[size_t(i)]);
                if (!trashed.done()) {
                    const std::lock_guard lock(mutex);
                    failures.append(told(trashed));
                }
            }
        });
    }
    // The list of failures and the trash are read only after all workers have ended.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failures, QStringList());

    const QStringList inTrash = listing(trash(QStringLiteral("files")));
    // Fewer files than photos would mean that one had replaced another in the trash.
    QCOMPARE(inTrash.size(), workers * photos);
    std::set<QString> recorded;
    for (const QString &name : inTrash) {
        // Each record names the very photo its file is.
        const QString original =
            recordedPath(trash(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
        // The part before the last is the folder's name: "17" for a path ending in "/17/IMG.jpg",
        // whose file holds "17". A record swapped between two workers would show up here.
        QCOMPARE(original.section(u'/', -2, -2).toUtf8(), contentOf(trash(QStringLiteral("files/") + name)));
        recorded.insert(original);
    }
    // A set counts equal paths once, so the full number means that no photo was recorded twice and
    // none left out.
    QCOMPARE(int(recorded.size()), workers * photos);
}

// Runs with a core application object only, so no display is needed.
QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"

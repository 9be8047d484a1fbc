/*
 * Checks that renaming a photo carries along the files that belong to it, its companions, under
 * one new stem and one counter, or moves nothing. Layouts are lists of short strings: lay() writes
 * them to a temporary folder, onDisk() reads the folder back, and expectedOnDisk() works out from
 * the same notation what should be there. A file's content is made from its first name, so a moved
 * file can still be told from another. Most tests compare the plan made for the hint with what the
 * rename then did; two subclasses of SystemFileOperations change the folder between the steps.
 */
#include "companions.h"
#include "fixtures.h"
#include "photorename.h"
#include "problem.h"
#include "problemchecks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kez;

namespace {

// What a file of the layout holds: its first name, so that every file is known by its content
// wherever it ends up.
QByteArray contentOf(const QString &name)
{
    return "photo-like bytes of " + name.toUtf8();
}

// As 64 hex digits a hash cannot be mistaken for the words onDisk() uses for other kinds, such as
// "folder" or "link to".
QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestCompanions : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so no row sees the files of
    // another.
    void init();

    void tableHoldsRawPicturesClipsAndSidecars();
    void companionsAreFoundByStemAndWholeName_data();
    void companionsAreFoundByStemAndWholeName();
    void groupMovesUnderOneCounter_data();
    void groupMovesUnderOneCounter();
    void companionsAreOnlyCountedWhenTheyStay();
    void targetTakenAtTheLastMomentMovesTheWholeGroupOn();
    void linksMoveAndOddNameMatesStay_data();
    void linksMoveAndOddNameMatesStay();
    void kindsAreLookedAtAgainAtReturn_data();
    void kindsAreLookedAtAgainAtReturn();
    void aKindChangingUnderTheMovesGetsANewPlan();
    void aCompanionsRefusalSpeaksOfAFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes the layout: names ending in "/" are folders, "|" FIFOs, "=" sockets, "name->target"
    // symbolic links (a target without a slash is in the folder elsewhere()), the others files
    // holding contentOf.
    void lay(const QStringList &layout) const;
    // The folder's entries, links not followed: each file by the hash of its content, each link by
    // its target, each folder as "folder", FIFO as "FIFO" and socket as "socket".
    QMap<QString, QByteArray> onDisk() const;
    // How lay() writes the entry of a layout, by its name, as onDisk() shows it.
    QByteArray laidOut(const QString &entry) const;
    // What onDisk() is to show after moves: "new<-old" for an entry of the layout moved, its
    // layout entry for one left. The new names of those moved go into moved.
    QMap<QString, QByteArray> expectedOnDisk(const QStringList &after, QStringList *moved = nullptr) const;
    // A folder of another disk, say, where a link's RAW is kept.
    QString elsewhere(const QString &name) const { return m_elsewhere->filePath(name); }

    // Held by pointer so that init() can put a new folder in place; the old one is deleted with
    // its contents when it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_elsewhere;
    SystemFileOperations m_system;
};

void TestCompanions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_elsewhere->isValid());
    // The target of the layouts' links to "IMG_1.CR3". It lies outside the photo's folder, so the
    // tests can show that moving a link leaves its target alone.
    fixtures::writeBytes(elsewhere("IMG_1.CR3"), contentOf("the RAW kept elsewhere"));
}

namespace {

// The name of a layout's entry, without the mark of its kind.
QString nameIn(const QString &entry)
{
    // Looked for before the marks, since the name ends at the arrow whatever the target looks
    // like: "IMG_1.CR3->gone.CR3" gives "IMG_1.CR3".
    if (entry.contains(QStringLiteral("->")))
        return entry.section(QStringLiteral("->"), 0, 0);
    return entry.endsWith(u'/') || entry.endsWith(u'|') || entry.endsWith(u'=') ? entry.chopped(1) : entry;
}

} // namespace

// The cases and their order mirror lay(); a new kind of entry has to be added to both, to nameIn()
// and to onDisk().
QByteArray TestCompanions::laidOut(const QString &entry) const
{
    if (entry.contains(QStringLiteral("->"))) {
        const QString target = entry.section(QStringLiteral("->"), 1);
        // The target is made whole in the same way as in lay(), because readlink returns the text
        // the link was made with.
        return "link to " + (target.contains(u'/') ? target : elsewhere(target)).toUtf8();
    }
    if (entry.endsWith(u'/'))
        return "folder";
    if (entry.endsWith(u'|'))
        return "FIFO";
    if (entry.endsWith(u'='))
        return "socket";
    return hashOf(contentOf(entry));
}

QMap<QString, QByteArray> TestCompanions::expectedOnDisk(const QStringList &after, QStringList *moved) const
{
    QMap<QString, QByteArray> expected;
    for (const QString &entry : after) {
        // "sea.CR3<-IMG_1.CR3->IMG_1.CR3" splits into "sea.CR3" and "IMG_1.CR3->IMG_1.CR3": the
        // key is the new name, the value a link to the file elsewhere. An entry without "<-" is a
        // single part, both first and last, and so is expected at its own name.
        const QStringList parts = entry.split(QStringLiteral("<-"));
        expected[nameIn(parts.first())] = laidOut(parts.last());
        if (parts.size() == 2 && moved)
            moved->append(parts.first());
    }
    return expected;
}

// Returns nothing because the QtTest checks need a void function. A check that fails in here ends
// the laying out, not the test that called it.
void TestCompanions::lay(const QStringList &layout) const
{
    for (const QString &entry : layout) {
        const QString name = nameIn(entry);
        const QByteArray encoded = QFile::encodeName(path(name));
        if (entry.contains(QStringLiteral("->"))) {
            const QString target = entry.section(QStringLiteral("->"), 1);
            // A symbolic link can be made to a target that does not exist, which is how the
            // dangling links to "gone.CR3" come about.
            QVERIFY(QFile::link(target.contains(u'/') ? target : elsewhere(target), path(name)));
        } else if (entry.endsWith(u'/')) {
            QVERIFY(QDir(m_dir->path()).mkdir(name));
        } else if (entry.endsWith(u'|')) {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (entry.endsWith(u'=')) {
            // Zeroed, so the path stays terminated: strncpy below copies at most one byte less
            // than the field holds.
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // The field for a socket's path is short, about a hundred bytes. A temporary folder
            // with a long path fails here instead of binding a name cut off.
            QVERIFY(size_t(encoded.size()) < sizeof(address.sun_path));
            std::strncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path) - 1);
            const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(listening >= 0);
            // bind() is what creates the entry in the folder. The entry stays when the descriptor
            // is closed, so nothing has to listen during the test.
            QCOMPARE(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
            ::close(listening);
        } else {
            fixtures::writeBytes(path(name), contentOf(name));
        }
    }
}

QMap<QString, QByteArray> TestCompanions::onDisk() const
{
    QMap<QString, QByteArray> entries;
    const QDir dir(m_dir->path());
    // QDir::System is needed for FIFOs, sockets and dangling links, which Qt leaves out of a
    // listing otherwise.
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // The entry is added empty here and filled through the reference below; the map does not
        // change again within the pass.
        QByteArray &shown = entries[info.fileName()];
        const QByteArray encoded = QFile::encodeName(info.filePath());
        // lstat looks at the entry itself, where stat would describe what a link leads to and fail
        // on a dangling one.
        struct stat entry = {};
        // Only opened in the last case below, as opening a FIFO for reading would wait for a
        // writer.
        QFile file(info.filePath());
        // readlink adds no terminating zero, so the text is built from the length it returns.
        char target[4096] = {};
        if (::lstat(encoded.constData(), &entry) != 0)
            shown = "gone";
        else if (S_ISLNK(entry.st_mode))
            shown = "link to " + QByteArray(target, ::readlink(encoded.constData(), target, sizeof target));
        else if (S_ISDIR(entry.st_mode))
            shown = "folder";
        else if (S_ISFIFO(entry.st_mode))
            shown = "FIFO";
        else if (S_ISSOCK(entry.st_mode))
            shown = "socket";
        else
            shown = file.open(QIODevice::ReadOnly) ? hashOf(file.readAll()) : QByteArray("unreadable");
    }
    return entries;
}

void TestCompanions::tableHoldsRawPicturesClipsAndSidecars()
{
    const QSet<QString> &table = companionExtensions();
    for (const char *extension : {"cr3", "nef", "dng", "x3f", "jpg", "jpeg", "png", "heic", "avif", "webp",
                                  "tif", "mov", "mp4", "aae", "thm", "xmp"})
        QVERIFY2(table.contains(QString::fromLatin1(extension)), extension);
    // "JPG" is absent while "jpg" is present: the table holds lower case, and an extension has to
    // be lowered before it is looked up.
    for (const char *extension : {"txt", "pp3", "dop", "bak", "JPG"})
        QVERIFY2(!table.contains(QString::fromLatin1(extension)), extension);
    // pp3 and dop are missing from the table above, so IMG.pp3 does not belong to IMG.jpg, while
    // IMG.jpg.pp3 does. xmp is in both and works either way.
    QCOMPARE(fullNameSidecarExtensions(), (QSet<QString>{"xmp", "pp3", "dop"}));
}

void TestCompanions::companionsAreFoundByStemAndWholeName_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QStringList>("companions"); // name, then tail, then "photo" for a follower

    // The tail is what follows the stem, as ".CR3.xmp" in IMG.CR3.xmp. For a file marked "photo"
    // it is what follows the photo's whole name, so IMG.JPG.dop has the tail ".dop".
    QTest::newRow("photo's sidecars first, then each stem file with its own, by name")
        << QStringList{"IMG.JPG", "IMG.MOV", "IMG.CR3.xmp", "IMG.CR3", "IMG.JPG.dop", "IMG.xmp"}
        << QStringList{} << "IMG.JPG"
        << QStringList{"IMG.JPG.dop", ".dop", "photo", "IMG.CR3", ".CR3", "", "IMG.CR3.xmp", ".CR3.xmp", "",
                       "IMG.MOV",     ".MOV", "",      "IMG.xmp", ".xmp", ""};
    // IMG.nef.xmp is an orphan because no IMG.nef is there, and img.cr3 differs in letter case,
    // which counts in this lookup. IMG.dng and IMG.jpg.xmp have fitting names but are folders.
    QTest::newRow("other stems, unknown extensions, orphan sidecars and folders are not companions")
        << QStringList{"IMG.jpg",     "IMG_2.cr3", "IMG.txt", "IMG.jpg.bak",
                       "IMG.nef.xmp", "IMG",       "img.cr3", "IMG.cr3.xmp.xmp"}
        << QStringList{"IMG.dng", "IMG.jpg.xmp"} << "IMG.jpg" << QStringList{};
    // Without an extension the photo's whole name is also its stem, so IMG.xmp fits both rules. It
    // has to be listed once, as the photo's own.
    QTest::newRow("a photo without an extension takes its xmp as its own sidecar")
        << QStringList{"IMG", "IMG.xmp", "IMG.nef"} << QStringList{} << "IMG"
        << QStringList{"IMG.xmp", ".xmp", "photo", "IMG.nef", ".nef", ""};
}

void TestCompanions::companionsAreFoundByStemAndWholeName()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, photo);
    QFETCH(QStringList, companions);
    QList<FolderEntry> entries;
    for (const QString &name : files)
        entries.append({name, EntryKind::File});
    for (const QString &name : folders)
        entries.append({name, EntryKind::Folder});

    // Each companion becomes three strings in a row, matching the column's flat list.
    QStringList found;
    for (const Companion &companion : companionsOf(photo, entries, LetterCase::Exact).members)
        found << companion.name << companion.tail << (companion.followsPhoto ? "photo" : "");
    QCOMPARE(found, companions);

    // Where letter case is ignored, a stem in other letters is the photo's too.
    entries.append({"img.arw", EntryKind::File});
    // Every row's photo has the stem IMG, so img.arw fits each of them once case is ignored.
    const QList<Companion> ignoring = companionsOf(photo, entries, LetterCase::IgnoreAscii).members;
    // Looks for this one name alone, as others in a row, such as img.cr3, may match here too.
    QVERIFY(std::ranges::any_of(ignoring, [](const Companion &c) { return c.name == "img.arw"; }));
}

void TestCompanions::groupMovesUnderOneCounter_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("typed");     // the name and extension boxes, as one file name
    QTest::addColumn<QStringList>("after"); // "new<-old" for a file moved, a name for one left
    QTest::addColumn<std::optional<Problem>>("refusal");
    // An empty optional, naming the rows in which nothing is refused.
    const std::optional<Problem> moves;

    QTest::newRow("RAW and JPEG") << QStringList{"IMG_0001.JPG", "IMG_0001.CR3"} << "IMG_0001.JPG"
                                  << "beach.JPG"
                                  << QStringList{"beach.JPG<-IMG_0001.JPG", "beach.CR3<-IMG_0001.CR3"}
                                  << moves;
    QTest::newRow("sidecar in place of the extension")
        << QStringList{"IMG.jpg", "IMG.xmp"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "beach.xmp<-IMG.xmp"} << moves;
    QTest::newRow("sidecars keeping the whole name")
        << QStringList{"IMG.JPG", "IMG.JPG.xmp", "IMG.CR3", "IMG.CR3.xmp", "IMG.CR3.pp3"} << "IMG.JPG"
        << "beach.JPG"
        << QStringList{"beach.JPG<-IMG.JPG", "beach.JPG.xmp<-IMG.JPG.xmp", "beach.CR3<-IMG.CR3",
                       "beach.CR3.xmp<-IMG.CR3.xmp", "beach.CR3.pp3<-IMG.CR3.pp3"}
        << moves;
    // The sidecar is built on the photo's new whole name, "beach.jpg" and ".xmp", so its middle
    // changes from .jpeg to .jpg. IMG.nef keeps its own extension and takes only the new stem.
    QTest::newRow("the photo's sidecar follows the extension box")
        << QStringList{"IMG.jpeg", "IMG.jpeg.xmp", "IMG.nef"} << "IMG.jpeg"
        << "beach.jpg"
        << QStringList{"beach.jpg<-IMG.jpeg", "beach.jpg.xmp<-IMG.jpeg.xmp", "beach.nef<-IMG.nef"} << moves;
    QTest::newRow("Live Photo with its edits")
        << QStringList{"IMG_4.HEIC", "IMG_4.MOV", "IMG_4.AAE"} << "IMG_4.HEIC"
        << "beach.HEIC"
        << QStringList{"beach.HEIC<-IMG_4.HEIC", "beach.MOV<-IMG_4.MOV", "beach.AAE<-IMG_4.AAE"} << moves;
    // beach.jpg itself is free, but beach.cr3 is not. Giving a counter to the RAW alone would part
    // it from its photo.
    QTest::newRow("a companion's new name taken: the whole group goes to _1")
        << QStringList{"IMG.jpg", "IMG.cr3", "beach.cr3"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach_1.jpg<-IMG.jpg", "beach_1.cr3<-IMG.cr3", "beach.cr3"} << moves;
    // Without a counter beach.jpg is taken; with _1 the photo's name is free but beach_1.jpg.xmp
    // is not; _2 is the first at which both are free.
    QTest::newRow("the photo's and a sidecar's new names taken: the first counter free for all")
        << QStringList{"IMG.jpg", "IMG.jpg.xmp", "beach.jpg", "beach_1.jpg.xmp"} << "IMG.jpg"
        << "beach.jpg"
        << QStringList{"beach_2.jpg<-IMG.jpg", "beach_2.jpg.xmp<-IMG.jpg.xmp", "beach.jpg", "beach_1.jpg.xmp"}
        << moves;
    QTest::newRow("letter case of extensions kept")
        << QStringList{"IMG.jpg", "IMG.Cr3", "IMG.XMP", "IMG.Cr3.Pp3"} << "IMG.jpg"
        << "beach.jpg"
        << QStringList{"beach.jpg<-IMG.jpg", "beach.Cr3<-IMG.Cr3", "beach.XMP<-IMG.XMP",
                       "beach.Cr3.Pp3<-IMG.Cr3.Pp3"}
        << moves;
    QTest::newRow("a folder named like a companion stays")
        << QStringList{"IMG.jpg", "IMG.cr3/", "IMG.xmp"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "IMG.cr3/", "beach.xmp<-IMG.xmp"} << moves;
    // A name counts as taken whatever kind of entry holds it.
    QTest::newRow("a folder taking a companion's new name pushes the counter")
        << QStringList{"IMG.jpg", "IMG.xmp", "beach.xmp/"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach_1.jpg<-IMG.jpg", "beach_1.xmp<-IMG.xmp", "beach.xmp/"} << moves;
    QTest::newRow("another stem's files stay")
        << QStringList{"IMG.jpg", "IMG_2.cr3", "IMG.txt", "img.cr3"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "IMG_2.cr3", "IMG.txt", "img.cr3"} << moves;
    // The photo would become beach.cr3 by its typed extension and the RAW beach.cr3 by its stem.
    // No counter helps, as both would get the same one, so the rename is refused.
    QTest::newRow("two of the group would take one name: refused, nothing moves")
        << QStringList{"IMG.jpg", "IMG.cr3"} << "IMG.jpg"
        << "beach.cr3" << QStringList{"IMG.jpg", "IMG.cr3"}
        << std::optional(Problem{.reason = Reason::SameName, .file = "IMG.jpg", .other = "IMG.cr3"});
    // The photo's present name counts as taken like any other, even though the photo itself holds
    // it.
    QTest::newRow("the photo's own name again: the group goes to _1")
        << QStringList{"IMG.jpg", "IMG.dng"} << "IMG.jpg"
        << "IMG.jpg" << QStringList{"IMG_1.jpg<-IMG.jpg", "IMG_1.dng<-IMG.dng"} << moves;
}

void TestCompanions::groupMovesUnderOneCounter()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, photo);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(std::optional<Problem>, refusal);
    lay(layout);
    // Only the stem and the extension are typed here; the extension keeps its dot, as in ".jpg".
    const NewName newName{"", baseName(typed), "", kez::extension(typed)};

    // Has to come before the rename, as the plan is drawn from the folder as it still stands.
    const RenamePlan planned =
        planRename(m_system, path(photo), newName, std::nullopt, LongestName::Ask, CompanionFiles::Moved);
    const MovesResult result =
        renamePhoto(m_system, path(photo), newName, std::nullopt, CompanionFiles::Moved);

    QStringList moved;
    // Also fills moved with the new names, which the comparisons further down rely on.
    QCOMPARE(onDisk(), expectedOnDisk(after, &moved));
    QCOMPARE(planned.refusal, refusal);
    QCOMPARE(result.done(), !refusal);
    // A refused row has its layout unchanged in after, so the comparison above has already shown
    // that nothing moved. There are no targets to compare.
    if (refusal) {
        QCOMPARE(result.problem, refusal);
        return;
    }
    // The hint's plan is what Return did, the photo's move first.
    QStringList targets;
    for (const FileMove &move : planned.moves)
        targets.append(fileNamePart(move.to));
    // Checked before sorting, which loses the order. The other moves follow the plan's own order,
    // not the row's, and so are compared sorted.
    QCOMPARE(targets.first(), moved.first());
    std::ranges::sort(targets);
    std::ranges::sort(moved);
    QCOMPARE(targets, moved);
    QCOMPARE(result.made.size(), planned.moves.size());
}

void TestCompanions::companionsAreOnlyCountedWhenTheyStay()
{
    lay({"IMG.jpg", "IMG.cr3", "IMG.jpg.xmp"});
    const NewName beach{"", "beach", "", ".jpg"};
    const RenamePlan counted =
        planRename(m_system, path("IMG.jpg"), beach, std::nullopt, LongestName::Ask, CompanionFiles::Counted);
    // IMG.cr3 and IMG.jpg.xmp make the two. They are counted but get no move, leaving the photo's
    // as the only one.
    QCOMPARE(counted.companionsStaying, 2);
    QCOMPARE(counted.moves.size(), 1);
    // With the later arguments left out the count is 0, although the same two files are there.
    QCOMPARE(planRename(m_system, path("IMG.jpg"), beach).companionsStaying, 0);

    // With the option off Return renames the photo alone, as ever.
    QVERIFY(renamePhoto(m_system, path("IMG.jpg"), beach).done());
    // Keys come sorted by character code, capitals first, which is why beach.jpg stands last.
    QCOMPARE(onDisk().keys(), (QStringList{"IMG.cr3", "IMG.jpg.xmp", "beach.jpg"}));
}

namespace {

// Another program takes names just before given moves: the group's last new name before the
// first move, say, and the name the photo left before the next.
class RivalFiles final : public SystemFileOperations
{
public:
    // The key is the number of a rename call, counted from 0; the value is the path a foreign file
    // is written to just before it.
    QMap<int, QString> takesBeforeMove;

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        {
            // Guards the counter and the map should renames come from more than one thread. It is
            // released before the real rename.
            const std::lock_guard lock(m_mutex);
            // take() removes the entry and gives an empty string where there is none, so a name is
            // taken once and other calls pass straight through. Renames that fail are counted too.
            if (const QString taken = takesBeforeMove.take(m_moves++); !taken.isEmpty())
                fixtures::writeBytes(taken, "the rival's");
        }
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    std::mutex m_mutex;
    int m_moves = 0;
};

} // namespace

void TestCompanions::targetTakenAtTheLastMomentMovesTheWholeGroupOn()
{
    // Taking back the moves made would find the photo's former name taken as well: the files
    // already moved go on to the next counter from where they stand instead.
    lay({"IMG.jpg", "IMG.cr3", "IMG.xmp"});
    RivalFiles files;
    // beach.xmp is filled after the plan found it free, so the photo's move to beach.jpg still
    // works and the sidecar's move is the one that meets the rival. By then IMG.jpg is occupied as
    // well, and the way back is closed.
    files.takesBeforeMove = {{0, path("beach.xmp")}, {1, path("IMG.jpg")}};

    const MovesResult result =
        renamePhoto(files, path("IMG.jpg"), {"", "beach", "", ".jpg"}, std::nullopt, CompanionFiles::Moved);

    QVERIFY2(result.done(), qPrintable(described(result.problem)));
    QCOMPARE(result.newPath(), path("beach_1.jpg"));
    // Each move is expected from the first name to the last: the stop at beach.jpg does not show.
    // Undoing the result thus leads straight to the names the files began with.
    const QList<FileMove> made{{path("IMG.jpg"), path("beach_1.jpg"), {}},
                               {path("IMG.cr3"), path("beach_1.cr3"), {}},
                               {path("IMG.xmp"), path("beach_1.xmp"), {}}};
    QCOMPARE(result.made.size(), made.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        QCOMPARE(result.made[i].from, made[i].from);
        QCOMPARE(result.made[i].to, made[i].to);
    }
    // Both of the rival's files must survive with their content, which shows that no move replaced
    // them.
    const QMap<QString, QByteArray> expected{{"IMG.jpg", hashOf("the rival's")},
                                             {"beach.xmp", hashOf("the rival's")},
                                             {"beach_1.jpg", hashOf(contentOf("IMG.jpg"))},
                                             {"beach_1.cr3", hashOf(contentOf("IMG.cr3"))},
                                             {"beach_1.xmp", hashOf(contentOf("IMG.xmp"))}};
    QCOMPARE(onDisk(), expected);
}

void TestCompanions::linksMoveAndOddNameMatesStay_data()
{
    QTest::addColumn<QStringList>("layout"); // the photo IMG_1.JPG first
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("staying"); // "name: what it is", as the plan names them
    QTest::addColumn<std::optional<Problem>>("refusal");
    const std::optional<Problem> moves;

    QTest::newRow("a link to a RAW kept elsewhere moves as the link")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3->IMG_1.CR3", "IMG_1.xmp"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.CR3<-IMG_1.CR3->IMG_1.CR3", "sea.xmp<-IMG_1.xmp"}
        << QStringList{} << moves;
    // Nothing named gone.CR3 exists in the other folder. A check that followed the link would take
    // the companion for missing and leave it behind.
    QTest::newRow("a dangling link moves, leading nowhere still")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3->gone.CR3"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.CR3<-IMG_1.CR3->gone.CR3"} << QStringList{} << moves;
    QTest::newRow("links as whole-name sidecars, and a link's own sidecar")
        << QStringList{"IMG_1.JPG", "IMG_1.JPG.xmp->gone.xmp", "IMG_1.CR3->IMG_1.CR3", "IMG_1.CR3.xmp"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.JPG.xmp<-IMG_1.JPG.xmp->gone.xmp",
                       "sea.CR3<-IMG_1.CR3->IMG_1.CR3", "sea.CR3.xmp<-IMG_1.CR3.xmp"}
        << QStringList{} << moves;
    // The FIFO is no obstacle: the rest of the group moves, and the plan reports what stays and
    // why.
    QTest::newRow("a FIFO stays, named")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3|", "IMG_1.xmp"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "IMG_1.CR3|", "sea.xmp<-IMG_1.xmp"}
        << QStringList{"IMG_1.CR3: a FIFO"} << moves;
    QTest::newRow("a socket stays, named")
        << QStringList{"IMG_1.JPG", "IMG_1.MOV="} << QStringList{"sea.JPG<-IMG_1.JPG", "IMG_1.MOV="}
        << QStringList{"IMG_1.MOV: a socket"} << moves;
    QTest::newRow("a folder and a sidecar that is a FIFO stay, named")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3", "IMG_1.CR3.xmp|", "IMG_1.dng/"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.CR3<-IMG_1.CR3", "IMG_1.CR3.xmp|", "IMG_1.dng/"}
        << QStringList{"IMG_1.CR3.xmp: a FIFO", "IMG_1.dng: a folder"} << moves;
    // The link at sea.xmp is dangling, so a test of existence that follows links would call the
    // name free. The group has to go on to _1 all the same.
    QTest::newRow("a link taking a companion's new name pushes the counter")
        << QStringList{"IMG_1.JPG", "IMG_1.xmp", "sea.xmp->gone.xmp"}
        << QStringList{"sea_1.JPG<-IMG_1.JPG", "sea_1.xmp<-IMG_1.xmp", "sea.xmp->gone.xmp"} << QStringList{}
        << moves;
    // Links are moved as companions but refused as the photo itself. Nothing is reported as
    // staying, since no group was planned.
    QTest::newRow("the photo a link: refused, nothing moves")
        << QStringList{"IMG_1.JPG->IMG_1.CR3", "IMG_1.xmp"}
        << QStringList{"IMG_1.JPG->IMG_1.CR3", "IMG_1.xmp"} << QStringList{}
        << fixtures::problem(Reason::NotAPhoto, EntryKind::LinkToFile);
}

void TestCompanions::linksMoveAndOddNameMatesStay()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, after);
    QFETCH(QStringList, staying);
    QFETCH(std::optional<Problem>, refusal);
    lay(layout);
    const QString photo = path("IMG_1.JPG");
    const NewName sea{"", "sea", "", ".JPG"};

    // The hint's plan, then Return.
    const RenamePlan hinted =
        planRename(m_system, photo, sea, std::nullopt, LongestName::Ask, CompanionFiles::Moved);
    const MovesResult result = renamePhoto(m_system, photo, sea, std::nullopt, CompanionFiles::Moved);

    QStringList moved;
    QCOMPARE(onDisk(), expectedOnDisk(after, &moved));
    QCOMPARE(hinted.refusal, refusal);
    QCOMPARE(result.problem, refusal);
    QStringList named;
    for (const FolderEntry &entry : hinted.staying)
        named.append(entry.name + QStringLiteral(": ") + entryKindWords(entry.kind));
    QCOMPARE(named, staying);
    // What a link leads to is never touched.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files), QStringList{"IMG_1.CR3"});
    // Reading the target back shows that it was neither moved nor written through the link.
    QFile raw(elsewhere("IMG_1.CR3"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), contentOf("the RAW kept elsewhere"));
    // Nothing was moved, so there is nothing to count or undo.
    if (refusal)
        return;
    // The hint counted what Return moved.
    QCOMPARE(hinted.moves.size(), moved.size());
    QCOMPARE(result.made.size(), moved.size());

    // Undo brings every member back, links as links.
    const MovesResult undone = commitMoves(m_system, reversed(result.made));
    QVERIFY2(undone.done(), qPrintable(described(undone.problem)));
    // A plain layout has no "<-", so every entry is expected under its own name again, with its
    // own kind.
    QCOMPARE(onDisk(), expectedOnDisk(layout));
}

void TestCompanions::kindsAreLookedAtAgainAtReturn_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("sinceTheHint"); // entries that take the place of their name's
    QTest::addColumn<QStringList>("after");

    QTest::newRow("a RAW made a FIFO stays")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3", "IMG_1.xmp"} << QStringList{"IMG_1.CR3|"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "IMG_1.CR3|", "sea.xmp<-IMG_1.xmp"};
    QTest::newRow("a RAW made a link moves as the link")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3", "IMG_1.xmp"} << QStringList{"IMG_1.CR3->IMG_1.CR3"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.CR3<-IMG_1.CR3->IMG_1.CR3", "sea.xmp<-IMG_1.xmp"};
    // The folder is reported as staying in the hint, but a file has taken its name by the time of
    // the rename and goes along.
    QTest::newRow("a folder made a file moves")
        << QStringList{"IMG_1.JPG", "IMG_1.CR3/"} << QStringList{"IMG_1.CR3"}
        << QStringList{"sea.JPG<-IMG_1.JPG", "sea.CR3<-IMG_1.CR3"};
    // The trailing "-" is no mark of a kind, so nameIn() leaves it on and the test strips it.
    QTest::newRow("a link gone") << QStringList{"IMG_1.JPG", "IMG_1.CR3->IMG_1.CR3", "IMG_1.xmp"}
                                 << QStringList{"IMG_1.CR3-"}
                                 << QStringList{"sea.JPG<-IMG_1.JPG", "sea.xmp<-IMG_1.xmp"};
}

void TestCompanions::kindsAreLookedAtAgainAtReturn()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, sinceTheHint);
    QFETCH(QStringList, after);
    lay(layout);
    const NewName sea{"", "sea", "", ".JPG"};
    const RenamePlan hinted =
        planRename(m_system, path("IMG_1.JPG"), sea, std::nullopt, LongestName::Ask, CompanionFiles::Moved);
    // Each entry of the layout either moves or stays: with a folder as the RAW, two entries less
    // one staying leave one move.
    QCOMPARE(hinted.moves.size(), layout.size() - hinted.staying.size());

    // A trailing "-" only takes the entry away.
    for (const QString &entry : sinceTheHint) {
        // The C library's remove() also deletes an empty folder, as the row with "IMG_1.CR3/"
        // needs, and takes away a link rather than its target.
        QCOMPARE(
            ::remove(QFile::encodeName(path(nameIn(entry).remove(QRegularExpression("-$")))).constData()), 0);
        if (!entry.endsWith(u'-'))
            lay({entry});
    }
    // The rename is given the name typed, not the hint's plan, so it has to look at the folder
    // anew.
    const MovesResult result =
        renamePhoto(m_system, path("IMG_1.JPG"), sea, std::nullopt, CompanionFiles::Moved);
    QVERIFY2(result.done(), qPrintable(described(result.problem)));
    QStringList moved;
    QCOMPARE(onDisk(), expectedOnDisk(after, &moved));
    QCOMPARE(result.made.size(), moved.size());
}

namespace {

// A folder that changes under the renaming: the first listings find the photo's RAW a file,
// after which the layer makes it a FIFO, or, with lying, only ever says that it is one.
class ChangingFiles final : public SystemFileOperations
{
public:
    // The whole path of the companion whose kind changes; to be set before the first listing.
    QString raw;
    bool lying = false;
    // Mutable because listings are made through a const method, and atomic so that the count holds
    // if they come from several threads.
    mutable std::atomic_int listings = 0;

    std::optional<QList<FolderEntry>> folderEntries(const QString &folder) const override
    {
        // Taken before the change below, so the caller receives a list that calls the RAW a file
        // when the disk already holds a FIFO.
        std::optional<QList<FolderEntry>> entries = SystemFileOperations::folderEntries(folder);
        if (++listings == 1 && !lying) {
            QFile::remove(raw);
            ::mkfifo(QFile::encodeName(raw).constData(), 0600);
        }
        return entries;
    }
    EntryKind entryKind(const QString &path, PathForm form) const override
    {
        // While lying, this says FIFO and the listing still says file. The two cannot be brought
        // to agree, so each new plan fails in the same way.
        return lying && path == raw ? EntryKind::Fifo : SystemFileOperations::entryKind(path, form);
    }
};

} // namespace

void TestCompanions::aKindChangingUnderTheMovesGetsANewPlan()
{
    const QStringList layout{"IMG_1.JPG", "IMG_1.CR3", "IMG_1.xmp"};
    const NewName sea{"", "sea", "", ".JPG"};
    {
        // The photo was moved before the RAW was found a FIFO: it goes back, and the group is
        // planned again without the FIFO.
        lay(layout);
        ChangingFiles files;
        files.raw = path("IMG_1.CR3");
        const MovesResult result =
            renamePhoto(files, path("IMG_1.JPG"), sea, std::nullopt, CompanionFiles::Moved);
        QVERIFY2(result.done(), qPrintable(described(result.problem)));
        // One listing for the plan that failed and one for the plan that found the FIFO.
        QCOMPARE(files.listings, 2);
        QCOMPARE(onDisk(), expectedOnDisk({"sea.JPG<-IMG_1.JPG", "IMG_1.CR3|", "sea.xmp<-IMG_1.xmp"}));
        // The photo and the sidecar. The photo's first move, taken back, is not among them.
        QCOMPARE(result.made.size(), 2);
    }
    // QtTest runs init() once for this function, so the second part asks for its empty folder
    // itself.
    init();
    {
        // A folder that never says the same twice: Return gives up after a few plans, with
        // every file at its own name, and the RAW named as a file.
        lay(layout);
        ChangingFiles files;
        files.raw = path("IMG_1.CR3");
        files.lying = true;
        const MovesResult result =
            renamePhoto(files, path("IMG_1.JPG"), sea, std::nullopt, CompanionFiles::Moved);
        QCOMPARE(result.kind, MovesResult::Kind::Failed);
        QCOMPARE(result.problem, fixtures::problem(Reason::NowOfKind, EntryKind::Fifo));
        QCOMPARE(result.refusedBy, path("IMG_1.CR3"));
        // More than one listing shows that it tried again, fewer than ten that it gave up. The
        // exact number of tries is left open.
        QVERIFY(files.listings > 1 && files.listings < 10);
        // Moves made before the last refusal must have been taken back, links and files alike
        // under their first names.
        QCOMPARE(onDisk(), expectedOnDisk(layout));
    }
}

void TestCompanions::aCompanionsRefusalSpeaksOfAFile()
{
    lay({"IMG_1.JPG", "IMG_1.xmp"});
    const MovesResult renamed = renamePhoto(m_system, path("IMG_1.JPG"), {"", "sea", "", ".JPG"},
                                            std::nullopt, CompanionFiles::Moved);
    QVERIFY2(renamed.done(), qPrintable(described(renamed.problem)));
    // Reversed moves run from last to first, so the sidecar goes back before the photo. Both cases
    // below depend on that order.
    const QList<FileMove> undo = reversed(renamed.made);

    // The sidecar gone: the undo names it as the file it is, while the photo stands there.
    QVERIFY(QFile::rename(path("sea.xmp"), path("elsewhere.xmp")));
    // The refusal leaves the photo at sea.JPG, and that is why the same list of moves can be tried
    // again further down.
    MovesResult undone = commitMoves(m_system, undo);
    QCOMPARE(undone.kind, MovesResult::Kind::Failed);
    QCOMPARE(undone.problem, fixtures::problem(Reason::FileGone));
    QCOMPARE(undone.refusedBy, path("sea.xmp"));

    // The photo gone: the undo says so, and the sidecar moved back first goes to sea.xmp again.
    QVERIFY(QFile::rename(path("elsewhere.xmp"), path("sea.xmp")));
    QVERIFY(QFile::rename(path("sea.JPG"), path("elsewhere.JPG")));
    // The sidecar's move succeeds this time and the photo's then fails, so the first has to be
    // taken back.
    undone = commitMoves(m_system, undo);
    QCOMPARE(undone.problem, fixtures::problem(Reason::PhotoGone));
    QCOMPARE(undone.refusedBy, path("sea.JPG"));
    // Finding sea.xmp and no IMG_1.xmp shows that the sidecar did not stay behind at its former
    // name without its photo.
    QCOMPARE(onDisk().keys(), (QStringList{"elsewhere.JPG", "sea.xmp"}));
}

QTEST_GUILESS_MAIN(TestCompanions)
#include "tst_companions.moc"

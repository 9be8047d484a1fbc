#include "companions.h"
#include "fixtures.h"
#include "photorename.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

namespace {

// What a file of the layout holds: its first name, so that every file is known by its content
// wherever it ends up.
QByteArray contentOf(const QString &name)
{
    return "photo-like bytes of " + name.toUtf8();
}

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestCompanions : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tableHoldsRawPicturesClipsAndSidecars();
    void companionsAreFoundByStemAndWholeName_data();
    void companionsAreFoundByStemAndWholeName();
    void groupMovesUnderOneCounter_data();
    void groupMovesUnderOneCounter();
    void companionsAreOnlyCountedWhenTheyStay();
    void targetTakenAtTheLastMomentMovesTheWholeGroupOn();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes the layout: names ending in "/" are folders, the others files holding contentOf.
    void lay(const QStringList &layout) const;
    // The folder's entries: each file by the hash of its content, each folder as "folder".
    QMap<QString, QByteArray> onDisk() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    SystemFileOperations m_system;
};

void TestCompanions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCompanions::lay(const QStringList &layout) const
{
    for (const QString &name : layout) {
        if (name.endsWith(u'/'))
            QVERIFY(QDir(m_dir->path()).mkdir(name.chopped(1)));
        else
            fixtures::writeBytes(path(name), contentOf(name));
    }
}

QMap<QString, QByteArray> TestCompanions::onDisk() const
{
    QMap<QString, QByteArray> entries;
    const QDir dir(m_dir->path());
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(info.filePath());
        entries[info.fileName()] = info.isDir()                     ? QByteArray("folder")
                                   : file.open(QIODevice::ReadOnly) ? hashOf(file.readAll())
                                                                    : QByteArray("unreadable");
    }
    return entries;
}

void TestCompanions::tableHoldsRawPicturesClipsAndSidecars()
{
    const QSet<QString> &table = companionExtensions();
    for (const char *extension : {"cr3", "nef", "dng", "x3f", "jpg", "jpeg", "png", "heic", "avif", "webp",
                                  "tif", "mov", "mp4", "aae", "thm", "xmp"})
        QVERIFY2(table.contains(QString::fromLatin1(extension)), extension);
    for (const char *extension : {"txt", "pp3", "dop", "bak", "JPG"})
        QVERIFY2(!table.contains(QString::fromLatin1(extension)), extension);
    QCOMPARE(fullNameSidecarExtensions(), (QSet<QString>{"xmp", "pp3", "dop"}));
}

void TestCompanions::companionsAreFoundByStemAndWholeName_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QStringList>("companions"); // name, then tail, then "photo" for a follower

    QTest::newRow("photo's sidecars first, then each stem file with its own, by name")
        << QStringList{"IMG.JPG", "IMG.MOV", "IMG.CR3.xmp", "IMG.CR3", "IMG.JPG.dop", "IMG.xmp"}
        << QStringList{} << "IMG.JPG"
        << QStringList{"IMG.JPG.dop", ".dop", "photo", "IMG.CR3", ".CR3", "", "IMG.CR3.xmp", ".CR3.xmp", "",
                       "IMG.MOV",     ".MOV", "",      "IMG.xmp", ".xmp", ""};
    QTest::newRow("other stems, unknown extensions, orphan sidecars and folders are not companions")
        << QStringList{"IMG.jpg",     "IMG_2.cr3", "IMG.txt", "IMG.jpg.bak",
                       "IMG.nef.xmp", "IMG",       "img.cr3", "IMG.cr3.xmp.xmp"}
        << QStringList{"IMG.dng", "IMG.jpg.xmp"} << "IMG.jpg" << QStringList{};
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

    QStringList found;
    for (const Companion &companion : companionsOf(photo, entries, LetterCase::Exact).members)
        found << companion.name << companion.tail << (companion.followsPhoto ? "photo" : "");
    QCOMPARE(found, companions);

    // Where letter case is ignored, a stem in other letters is the photo's too.
    entries.append({"img.arw", EntryKind::File});
    const QList<Companion> ignoring = companionsOf(photo, entries, LetterCase::IgnoreAscii).members;
    QVERIFY(std::ranges::any_of(ignoring, [](const Companion &c) { return c.name == "img.arw"; }));
}

void TestCompanions::groupMovesUnderOneCounter_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("typed");     // the name and extension boxes, as one file name
    QTest::addColumn<QStringList>("after"); // "new<-old" for a file moved, a name for one left
    QTest::addColumn<QString>("refusal");

    QTest::newRow("RAW and JPEG") << QStringList{"IMG_0001.JPG", "IMG_0001.CR3"} << "IMG_0001.JPG"
                                  << "beach.JPG"
                                  << QStringList{"beach.JPG<-IMG_0001.JPG", "beach.CR3<-IMG_0001.CR3"} << "";
    QTest::newRow("sidecar in place of the extension")
        << QStringList{"IMG.jpg", "IMG.xmp"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "beach.xmp<-IMG.xmp"} << "";
    QTest::newRow("sidecars keeping the whole name")
        << QStringList{"IMG.JPG", "IMG.JPG.xmp", "IMG.CR3", "IMG.CR3.xmp", "IMG.CR3.pp3"} << "IMG.JPG"
        << "beach.JPG"
        << QStringList{"beach.JPG<-IMG.JPG", "beach.JPG.xmp<-IMG.JPG.xmp", "beach.CR3<-IMG.CR3",
                       "beach.CR3.xmp<-IMG.CR3.xmp", "beach.CR3.pp3<-IMG.CR3.pp3"}
        << "";
    QTest::newRow("the photo's sidecar follows the extension box")
        << QStringList{"IMG.jpeg", "IMG.jpeg.xmp", "IMG.nef"} << "IMG.jpeg"
        << "beach.jpg"
        << QStringList{"beach.jpg<-IMG.jpeg", "beach.jpg.xmp<-IMG.jpeg.xmp", "beach.nef<-IMG.nef"} << "";
    QTest::newRow("Live Photo with its edits")
        << QStringList{"IMG_4.HEIC", "IMG_4.MOV", "IMG_4.AAE"} << "IMG_4.HEIC"
        << "beach.HEIC"
        << QStringList{"beach.HEIC<-IMG_4.HEIC", "beach.MOV<-IMG_4.MOV", "beach.AAE<-IMG_4.AAE"} << "";
    QTest::newRow("a companion's new name taken: the whole group goes to _1")
        << QStringList{"IMG.jpg", "IMG.cr3", "beach.cr3"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach_1.jpg<-IMG.jpg", "beach_1.cr3<-IMG.cr3", "beach.cr3"} << "";
    QTest::newRow("the photo's and a sidecar's new names taken: the first counter free for all")
        << QStringList{"IMG.jpg", "IMG.jpg.xmp", "beach.jpg", "beach_1.jpg.xmp"} << "IMG.jpg"
        << "beach.jpg"
        << QStringList{"beach_2.jpg<-IMG.jpg", "beach_2.jpg.xmp<-IMG.jpg.xmp", "beach.jpg", "beach_1.jpg.xmp"}
        << "";
    QTest::newRow("letter case of extensions kept")
        << QStringList{"IMG.jpg", "IMG.Cr3", "IMG.XMP", "IMG.Cr3.Pp3"} << "IMG.jpg"
        << "beach.jpg"
        << QStringList{"beach.jpg<-IMG.jpg", "beach.Cr3<-IMG.Cr3", "beach.XMP<-IMG.XMP",
                       "beach.Cr3.Pp3<-IMG.Cr3.Pp3"}
        << "";
    QTest::newRow("a folder named like a companion stays")
        << QStringList{"IMG.jpg", "IMG.cr3/", "IMG.xmp"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "IMG.cr3/", "beach.xmp<-IMG.xmp"} << "";
    QTest::newRow("a folder taking a companion's new name pushes the counter")
        << QStringList{"IMG.jpg", "IMG.xmp", "beach.xmp/"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach_1.jpg<-IMG.jpg", "beach_1.xmp<-IMG.xmp", "beach.xmp/"} << "";
    QTest::newRow("another stem's files stay")
        << QStringList{"IMG.jpg", "IMG_2.cr3", "IMG.txt", "img.cr3"} << "IMG.jpg"
        << "beach.jpg" << QStringList{"beach.jpg<-IMG.jpg", "IMG_2.cr3", "IMG.txt", "img.cr3"} << "";
    QTest::newRow("two of the group would take one name: refused, nothing moves")
        << QStringList{"IMG.jpg", "IMG.cr3"} << "IMG.jpg"
        << "beach.cr3" << QStringList{"IMG.jpg", "IMG.cr3"} << "IMG.jpg and IMG.cr3 would take the same name";
    QTest::newRow("the photo's own name again: the group goes to _1")
        << QStringList{"IMG.jpg", "IMG.dng"} << "IMG.jpg"
        << "IMG.jpg" << QStringList{"IMG_1.jpg<-IMG.jpg", "IMG_1.dng<-IMG.dng"} << "";
}

void TestCompanions::groupMovesUnderOneCounter()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, photo);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QString, refusal);
    lay(layout);
    const NewName newName{"", baseName(typed), "", kez::extension(typed)};

    const RenamePlan planned =
        planRename(m_system, path(photo), newName, std::nullopt, LongestName::Ask, CompanionFiles::Moved);
    const MovesResult result =
        renamePhoto(m_system, path(photo), newName, std::nullopt, CompanionFiles::Moved);

    QMap<QString, QByteArray> expected;
    QStringList moved;
    for (const QString &entry : after) {
        const QStringList parts = entry.split(QStringLiteral("<-"));
        const QString &origin = parts.last();
        expected[parts.first().endsWith(u'/') ? parts.first().chopped(1) : parts.first()] =
            origin.endsWith(u'/') ? QByteArray("folder") : hashOf(contentOf(origin));
        if (parts.size() == 2)
            moved.append(parts.first());
    }
    QCOMPARE(onDisk(), expected);
    QCOMPARE(planned.refusal, refusal);
    QCOMPARE(result.done(), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(result.reason, refusal);
        return;
    }
    // The hint's plan is what Return did, the photo's move first.
    QStringList targets;
    for (const FileMove &move : planned.moves)
        targets.append(fileNamePart(move.to));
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
    QCOMPARE(counted.companionsStaying, 2);
    QCOMPARE(counted.moves.size(), 1);
    QCOMPARE(planRename(m_system, path("IMG.jpg"), beach).companionsStaying, 0);

    // With the option off Return renames the photo alone, as ever.
    QVERIFY(renamePhoto(m_system, path("IMG.jpg"), beach).done());
    QCOMPARE(onDisk().keys(), (QStringList{"IMG.cr3", "IMG.jpg.xmp", "beach.jpg"}));
}

namespace {

// Another program takes names just before given moves: the group's last new name before the
// first move, say, and the name the photo left before the next.
class RivalFiles final : public SystemFileOperations
{
public:
    QMap<int, QString> takesBeforeMove;

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        if (const QString taken = takesBeforeMove.take(m_moves++); !taken.isEmpty())
            fixtures::writeBytes(taken, "the rival's");
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    int m_moves = 0;
};

} // namespace

void TestCompanions::targetTakenAtTheLastMomentMovesTheWholeGroupOn()
{
    // Taking back the moves made would find the photo's former name taken as well: the files
    // already moved go on to the next counter from where they stand instead.
    lay({"IMG.jpg", "IMG.cr3", "IMG.xmp"});
    RivalFiles files;
    files.takesBeforeMove = {{0, path("beach.xmp")}, {1, path("IMG.jpg")}};

    const MovesResult result =
        renamePhoto(files, path("IMG.jpg"), {"", "beach", "", ".jpg"}, std::nullopt, CompanionFiles::Moved);

    QVERIFY2(result.done(), qPrintable(result.reason));
    QCOMPARE(result.newPath(), path("beach_1.jpg"));
    const QList<FileMove> made{{path("IMG.jpg"), path("beach_1.jpg"), {}},
                               {path("IMG.cr3"), path("beach_1.cr3"), {}},
                               {path("IMG.xmp"), path("beach_1.xmp"), {}}};
    QCOMPARE(result.made.size(), made.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        QCOMPARE(result.made[i].from, made[i].from);
        QCOMPARE(result.made[i].to, made[i].to);
    }
    const QMap<QString, QByteArray> expected{{"IMG.jpg", hashOf("the rival's")},
                                             {"beach.xmp", hashOf("the rival's")},
                                             {"beach_1.jpg", hashOf(contentOf("IMG.jpg"))},
                                             {"beach_1.cr3", hashOf(contentOf("IMG.cr3"))},
                                             {"beach_1.xmp", hashOf(contentOf("IMG.xmp"))}};
    QCOMPARE(onDisk(), expected);
}

QTEST_GUILESS_MAIN(TestCompanions)
#include "tst_companions.moc"

#include "fileoperations.h"
#include "photorename.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

Q_DECLARE_METATYPE(kez::NewName)

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Someone else's file turns up at the target between the free-name test and the rename.
class RacingFileOperations final : public SystemFileOperations
{
public:
    bool renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        if (!QFile::exists(to))
            writeFile(to, "arrived meanwhile");
        return SystemFileOperations::renameNoReplace(from, to, form);
    }
};

// Answers from a script and records every call, to show which form each step uses.
class ScriptedFileOperations final : public FileOperations
{
public:
    QSet<QString> plainFiles, unicodeFiles;
    bool everythingTaken = false;
    bool plainRenameWorks = true, unicodeRenameWorks = true;
    mutable QStringList calls;

    bool isFile(const QString &path, PathForm form) const override
    {
        calls.append(tag("isFile", form) + path);
        return everythingTaken || (form == PathForm::Plain ? plainFiles : unicodeFiles).contains(path);
    }
    bool renameNoReplace(const QString &, const QString &to, PathForm form) override
    {
        calls.append(tag("rename", form) + to);
        return form == PathForm::Plain ? plainRenameWorks : unicodeRenameWorks;
    }

private:
    static QString tag(const char *call, PathForm form)
    {
        return QString::fromLatin1(call) + (form == PathForm::Plain ? "/plain " : "/unicode ");
    }
};

} // namespace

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

    void threePhotosGetOneNameNumbered();
    void ownNameGetsNumberOne();
    void nonAsciiNamesKeepTheirLetters();
    void folderOfThatNameFailsWithoutANumber();
    void refusedOrMissingLeavesEverything_data();
    void refusedOrMissingLeavesEverything();
    void fileArrivingBeforeTheRenameIsNeverReplaced();
    void formsAreTriedInOrder();

    void isFileOnlyForFiles();
    void fileLayerRefusesPathsHoldingNul();
    void renameByLinkingNeverReplaces();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList folderListing() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    SystemFileOperations m_system;
};

void TestPhotoRename::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPhotoRename::targetPathJoinsThePartsAsTheyStand_data()
{
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("name only") << NewName{"", "beach", "", ".jpg"} << 0 << "/f/beach.jpg";
    QTest::newRow("prefix and suffix") << NewName{"P-", "beach", "-x", ".jpg"} << 0 << "/f/P-beach-x.jpg";
    QTest::newRow("counter before extension") << NewName{"P-", "beach", "-x", ".jpg"} << 2 << "/f/P-beach-x_2.jpg";
    QTest::newRow("no extension") << NewName{"", "beach", "", ""} << 0 << "/f/beach";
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
    QCOMPARE(targetPath(QStringLiteral("/f/"), newName, counter), expected);
}

void TestPhotoRename::separatorsAndControlCharactersAreRefused_data()
{
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<bool>("onLinux");
    QTest::addColumn<bool>("onWindows");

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
    QTest::newRow("U+001F in extension") << NewName{"", "b", "", ".jp\x1fg"} << false << false;
    QTest::newRow("beyond ASCII") << NewName{" ", "Férias 日本", " ", ". JPG"} << true << true;
    QTest::newRow("backslash") << NewName{"", "a\\b", "", ".jpg"} << true << false;
    QTest::newRow("colon") << NewName{"", "12:30", "", ".jpg"} << true << false;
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

void TestPhotoRename::freeNameCountsBetweenSuffixAndExtension()
{
    const NewName newName{"P-", "beach", "-x", ".jpg"};
    QStringList asked;
    const QSet<QString> taken{"/f/P-beach-x.jpg", "/f/P-beach-x_1.jpg", "/f/P-beach-x_3.jpg"};
    const std::optional<QString> free = freeTargetPath(QStringLiteral("/f/"), newName, [&](const QString &p) {
        asked.append(p);
        return taken.contains(p);
    });
    QCOMPARE(free.value_or("<none>"), QStringLiteral("/f/P-beach-x_2.jpg"));
    QCOMPARE(asked, (QStringList{"/f/P-beach-x.jpg", "/f/P-beach-x_1.jpg", "/f/P-beach-x_2.jpg"}));
}

void TestPhotoRename::freeNameSearchGivesUp()
{
    const NewName x{"", "x", "", ".jpg"};
    // Every name is taken, up to one beyond the bound, so that a search without one still ends.
    QStringList asked;
    const std::optional<QString> free = freeTargetPath(QStringLiteral("/f/"), x, [&](const QString &p) {
        asked.append(p);
        return asked.size() <= freeNameTries;
    });
    QVERIFY2(!free, qPrintable(free.value_or("")));
    QCOMPARE(asked.size(), freeNameTries);
    QCOMPARE(asked.last(), QStringLiteral("/f/x_%1.jpg").arg(freeNameTries - 1));

    // The rename then fails without trying the system.
    ScriptedFileOperations files;
    files.everythingTaken = true;
    QCOMPARE(renamePhoto(files, "/f/a.jpg", x), QString());
    QVERIFY(files.calls.filter("rename/").isEmpty());
}

void TestPhotoRename::threePhotosGetOneNameNumbered()
{
    const NewName beach{"", "beach", "", ".jpg"};
    for (const char *name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        writeFile(path(name), name);

    QCOMPARE(renamePhoto(m_system, path("IMG_1.jpg"), beach), path("beach.jpg"));
    QCOMPARE(renamePhoto(m_system, path("IMG_2.jpg"), beach), path("beach_1.jpg"));
    QCOMPARE(renamePhoto(m_system, path("IMG_3.jpg"), beach), path("beach_2.jpg"));

    QCOMPARE(folderListing(), (QStringList{"beach.jpg", "beach_1.jpg", "beach_2.jpg"}));
    QCOMPARE(contents(path("beach.jpg")), QByteArray("IMG_1.jpg"));
    QCOMPARE(contents(path("beach_2.jpg")), QByteArray("IMG_3.jpg"));
}

void TestPhotoRename::ownNameGetsNumberOne()
{
    writeFile(path("sea.png"), "sea");
    QCOMPARE(renamePhoto(m_system, path("sea.png"), {"", "sea", "", ".png"}), path("sea_1.png"));
    QCOMPARE(folderListing(), QStringList{"sea_1.png"});
}

void TestPhotoRename::nonAsciiNamesKeepTheirLetters()
{
    writeFile(path(QStringLiteral("Férias 日本.jpg")), "photo");
    writeFile(path(QStringLiteral("Praia ção.jpg")), "taken");
    QCOMPARE(renamePhoto(m_system, path(QStringLiteral("Férias 日本.jpg")),
                         {"", QStringLiteral("Praia ção"), "", ".jpg"}),
             path(QStringLiteral("Praia ção_1.jpg")));
    QCOMPARE(contents(path(QStringLiteral("Praia ção_1.jpg"))), QByteArray("photo"));
    QCOMPARE(contents(path(QStringLiteral("Praia ção.jpg"))), QByteArray("taken"));
}

void TestPhotoRename::folderOfThatNameFailsWithoutANumber()
{
    writeFile(path("IMG_1.jpg"), "photo");
    QVERIFY(QDir(m_dir->path()).mkdir("beach.jpg"));
    // Were the folder taken, the photo would have become beach_1.jpg.
    QCOMPARE(renamePhoto(m_system, path("IMG_1.jpg"), {"", "beach", "", ".jpg"}), QString());
    QCOMPARE(folderListing(), (QStringList{"beach.jpg", "IMG_1.jpg"}));
    QCOMPARE(contents(path("IMG_1.jpg")), QByteArray("photo"));
    QVERIFY(QDir(path("beach.jpg")).isEmpty());
}

void TestPhotoRename::refusedOrMissingLeavesEverything_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<NewName>("newName");

    // clang-format off
    QTest::newRow("slash leads elsewhere") << "IMG_1.jpg" << NewName{"", "sub/beach", "", ".jpg"};
    QTest::newRow("up and out") << "IMG_1.jpg" << NewName{"../", "beach", "", ".jpg"};
    QTest::newRow("nul") << "IMG_1.jpg" << NewName{"", QStringLiteral("be") + QChar(0) + "ach", "", ".jpg"};
    QTest::newRow("line break") << "IMG_1.jpg" << NewName{"", "beach\n", "", ".jpg"};
    // Cut at the NUL, the path names IMG_1.jpg, and every name in the folder after it is that file.
    QTest::newRow("nul in the photo's path") << QStringLiteral("IMG_1.jpg") + QChar(0) + "/x.jpg"
                                             << NewName{"", "beach", "", ".jpg"};
    QTest::newRow("name too long") << "IMG_1.jpg" << NewName{"", QString(300, u'x'), "", ".jpg"};
    QTest::newRow("source vanished") << "gone.jpg" << NewName{"", "beach", "", ".jpg"};
    // clang-format on
}

void TestPhotoRename::refusedOrMissingLeavesEverything()
{
    QFETCH(QString, source);
    QFETCH(NewName, newName);
    writeFile(path("IMG_1.jpg"), "photo");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    const QStringList parentBefore = QDir(m_dir->path() + "/..").entryList();

    QCOMPARE(renamePhoto(m_system, path(source), newName), QString());

    QCOMPARE(folderListing(), (QStringList{"IMG_1.jpg", "sub"}));
    QCOMPARE(contents(path("IMG_1.jpg")), QByteArray("photo"));
    QVERIFY(QDir(path("sub")).isEmpty());
    QCOMPARE(QDir(m_dir->path() + "/..").entryList(), parentBefore);
}

void TestPhotoRename::fileArrivingBeforeTheRenameIsNeverReplaced()
{
    writeFile(path("IMG_1.jpg"), "photo");
    RacingFileOperations racing;
    QCOMPARE(renamePhoto(racing, path("IMG_1.jpg"), {"", "beach", "", ".jpg"}), QString());
    QCOMPARE(contents(path("IMG_1.jpg")), QByteArray("photo"));
    QCOMPARE(contents(path("beach.jpg")), QByteArray("arrived meanwhile"));
}

void TestPhotoRename::formsAreTriedInOrder()
{
    const NewName b{"", "b", "", ".jpg"};
    {
        // The plain test finds the first name taken: it goes on testing in the plain form.
        ScriptedFileOperations files;
        files.plainFiles = {"/f/b.jpg"};
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b), QStringLiteral("/f/b_1.jpg"));
        QCOMPARE(files.calls, (QStringList{"isFile/plain /f/b.jpg", "isFile/plain /f/b.jpg",
                                           "isFile/plain /f/b_1.jpg", "rename/plain /f/b_1.jpg"}));
    }
    {
        // Otherwise the Unicode test decides, from the first name on; the plain rename fails,
        // the Unicode one succeeds.
        ScriptedFileOperations files;
        files.unicodeFiles = {"/f/b.jpg"};
        files.plainRenameWorks = false;
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b), QStringLiteral("/f/b_1.jpg"));
        QCOMPARE(files.calls,
                 (QStringList{"isFile/plain /f/b.jpg", "isFile/unicode /f/b.jpg", "isFile/unicode /f/b_1.jpg",
                              "rename/plain /f/b_1.jpg", "rename/unicode /f/b_1.jpg"}));
    }
    {
        ScriptedFileOperations files;
        files.plainRenameWorks = files.unicodeRenameWorks = false;
        QCOMPARE(renamePhoto(files, "/f/a.jpg", b), QString());
    }
}

void TestPhotoRename::isFileOnlyForFiles()
{
    writeFile(path("photo.jpg"), "x");
    QVERIFY(QDir(m_dir->path()).mkdir("folder.jpg"));
    QVERIFY(QFile::link(path("photo.jpg"), path("link.jpg")));
    for (PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        QVERIFY(m_system.isFile(path("photo.jpg"), form));
        QVERIFY(m_system.isFile(path("link.jpg"), form));
        QVERIFY(!m_system.isFile(path("folder.jpg"), form));
        QVERIFY(!m_system.isFile(path("missing.jpg"), form));
    }
}

void TestPhotoRename::fileLayerRefusesPathsHoldingNul()
{
    writeFile(path("a.jpg"), "a");
    const QString nul(QChar(0));
    for (PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        QVERIFY(!m_system.isFile(path("a.jpg") + nul + "b.jpg", form));
        QVERIFY(!m_system.renameNoReplace(path("a.jpg") + nul + "x", path("b.jpg"), form));
        QVERIFY(!m_system.renameNoReplace(path("a.jpg"), path("b.jpg") + nul + ".txt", form));
    }
    QCOMPARE(folderListing(), QStringList{"a.jpg"});
    QCOMPARE(contents(path("a.jpg")), QByteArray("a"));
}

void TestPhotoRename::renameByLinkingNeverReplaces()
{
    writeFile(path("a.jpg"), "a");
    writeFile(path("b.jpg"), "b");
    const auto bytes = [this](const char *name) { return QFile::encodeName(path(name)); };

    QVERIFY(!renameByLinking(bytes("a.jpg"), bytes("b.jpg")));
    QCOMPARE(contents(path("a.jpg")), QByteArray("a"));
    QCOMPARE(contents(path("b.jpg")), QByteArray("b"));

    QVERIFY(renameByLinking(bytes("a.jpg"), bytes("c.jpg")));
    QCOMPARE(folderListing(), (QStringList{"b.jpg", "c.jpg"}));
    QCOMPARE(contents(path("c.jpg")), QByteArray("a"));

    QVERIFY(!renameByLinking(bytes("a.jpg"), bytes("d.jpg")));
    QCOMPARE(folderListing(), (QStringList{"b.jpg", "c.jpg"}));
}

QTEST_GUILESS_MAIN(TestPhotoRename)
#include "tst_photorename.moc"

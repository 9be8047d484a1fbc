/*
 * Checks how the paths and the list file named on a command line become photos to open, down to
 * names whose bytes are not UTF-8. The tests that need files lay them out in a temporary folder,
 * call the function under test and compare the photos, problems or bytes it gives; functions
 * ending in _data supply the rows for the test of the same name. Two tests move the process into
 * their folder so that relative paths resolve there, and have to leave it again before the folder
 * is deleted.
 */
#include "commandlinephotos.h"
#include "fixtures.h"
#include "problemchecks.h"

#include <QCommandLineParser>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kez;

namespace {

const QString replacement(QChar(0xFFFD));

// Writes a file under a name given in bytes, which need not be UTF-8.
void writeRaw(const QByteArray &path)
{
    // A failed check returns from this helper alone: the test is marked failed, but its caller
    // runs on.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0, path.constData());
}

// Removes what a folder holds by the system's own calls, as Qt cannot name files whose names are
// not UTF-8, nor so remove them.
void removeContents(const QString &folder)
{
    // Level 0 is the folder itself, which is left for QTemporaryDir to delete. FTW_DEPTH hands
    // over a folder after what it holds, so that std::remove finds it empty, and FTW_PHYS keeps
    // the walk from following links. A result other than 0 would end the walk.
    const auto remove = [](const char *path, const struct stat *, int, FTW *at) {
        return at->level > 0 ? std::remove(path) : 0;
    };
    ::nftw(QFile::encodeName(folder).constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

class TestCommandLinePhotos : public QObject
{
    Q_OBJECT

private slots:
    void aFolderGivesItsPicturesInNaturalOrder();
    void filesFoldersAndProblemsInTheOrderGiven();
    void namesNotUtf8AreSetApart_data();
    void namesNotUtf8AreSetApart();
    void argumentsKeepTheirBytesThroughTheParser_data();
    void argumentsKeepTheirBytesThroughTheParser();
    void theFirstPhotoIsTheOneTheWindowShowsFirst_data();
    void theFirstPhotoIsTheOneTheWindowShowsFirst();
};

void TestCommandLinePhotos::aFolderGivesItsPicturesInNaturalOrder()
{
    QTemporaryDir dir;
    for (const char *name :
         {"IMG_10.jpg", "IMG_2.JPG", "IMG_1.png", "notes.txt", "noextension", "b.HEIC.txt", "C0001.HIF"})
        fixtures::writeBytes(dir.filePath(name), "x");
    QVERIFY(QDir(dir.path()).mkpath("inner"));
    // A folder with a picture's extension: the name alone must not make it a picture.
    QVERIFY(QDir(dir.path()).mkpath("folder.jpg"));
    fixtures::writeBytes(dir.filePath("inner/IMG_3.jpg"), "x");

    // Natural order compares the digits as numbers, so IMG_2 comes before IMG_10, where plain text
    // order would put it after. IMG_3.jpg is missing from the result because folders inside are
    // not entered.
    const FolderPictures pictures = picturesInFolder(dir.path());
    QCOMPARE(pictures.pictures, (QStringList{dir.filePath("C0001.HIF"), dir.filePath("IMG_1.png"),
                                             dir.filePath("IMG_2.JPG"), dir.filePath("IMG_10.jpg")}));
    // Five entries are left out above, yet the count stays 0: being no picture is not being
    // skipped.
    QCOMPARE(pictures.skipped, 0);
}

void TestCommandLinePhotos::filesFoldersAndProblemsInTheOrderGiven()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("trip"));
    const QString inTrip = fixtures::writeBytes(dir.filePath("trip/a.jpg"), "x");
    const QString single = fixtures::writeBytes(dir.filePath("z.gif"), "x");
    const QString missing = dir.filePath("missing.jpg");
    // Relative paths are taken in the working folder and come out whole.
    const QString previous = QDir::currentPath();
    // The argument "z.gif" below is relative and resolves only from here.
    QVERIFY(QDir::setCurrent(dir.path()));
    const CommandLinePhotos named =
        photosToOpen("list.txt", {"z.gif", missing.toUtf8(), dir.filePath("trip").toUtf8()});
    // Goes back before the comparisons, as a failing one returns at once and would leave the
    // process in a folder about to be deleted.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(named.listFile, "list.txt");
    // The missing path stood between the two, and is reported without disturbing the order of the
    // others.
    QCOMPARE(named.photos, (QStringList{single, inTrip}));
    QCOMPARE(named.problems, (QList<Problem>{{.reason = Reason::PathMissing, .file = missing}}));
}

void TestCommandLinePhotos::namesNotUtf8AreSetApart_data()
{
    QTest::addColumn<QByteArray>("listFile");
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QList<Problem>>("problems");

    const auto notUtf8 = [](const QString &path) {
        return QList<Problem>{{.reason = Reason::PathNotUtf8, .file = path}};
    };
    // The folder holds each name beside its namesake, the same name with U+FFFD in place of the
    // bad byte; "a\xFF.jpg" and "c\xFE.png" are the only files with names not UTF-8.
    const QString a = "a" + replacement + ".jpg";
    // clang-format off
    QTest::newRow("a file") << QByteArray() << QList<QByteArray>{"a\xFF.jpg"} << QString()
                            << QStringList() << notUtf8(a);
    // The namesake is a valid name, holding a real U+FFFD, so it opens without a problem. A bad
    // name replaced by its text form would wrongly open this file.
    QTest::newRow("its namesake") << QByteArray() << QList<QByteArray>{a.toUtf8()} << QString()
                                  << QStringList{a} << QList<Problem>();
    // Three names in trip are not UTF-8, but the count is 2: the third, d\xFF.txt, would not be a
    // picture under any reading.
    QTest::newRow("a folder") << QByteArray() << QList<QByteArray>{"trip"} << QString()
                              << QStringList{"trip/" + a, "trip/b.jpg", "trip/c" + replacement + ".png"}
                              << QList<Problem>{{.reason = Reason::NamesSkipped, .file = "trip", .detail = "2"}};
    QTest::newRow("one name skipped") << QByteArray() << QList<QByteArray>{"one"} << QString()
                                      << QStringList{"one/" + a} << QList<Problem>{{.reason = Reason::NamesSkipped, .file = "one", .detail = "1"}};
    // This folder holds a namesake picture with a valid name, yet gives no photo, as the path to
    // it runs through a name that is not UTF-8.
    QTest::newRow("a folder not UTF-8") << QByteArray() << QList<QByteArray>{"trip\xFF"} << QString()
                                        << QStringList() << notUtf8("trip" + replacement);
    // A list file that cannot be named is a problem of its own; the photos beside it are still
    // opened.
    QTest::newRow("the list file") << QByteArray("list\xFF.txt") << QList<QByteArray>{"b.jpg"} << QString()
                                   << QStringList{"b.jpg"} << notUtf8("list" + replacement + ".txt");
    QTest::newRow("the list file's namesake") << ("list" + replacement + ".txt").toUtf8() << QList<QByteArray>() << "list" + replacement + ".txt"
                                              << QStringList() << QList<Problem>();
    // clang-format on
}

void TestCommandLinePhotos::namesNotUtf8AreSetApart()
{
    QFETCH(QByteArray, listFile);
    QFETCH(QList<QByteArray>, paths);
    QFETCH(QStringList, photos);
    QFETCH(QList<Problem>, problems);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Declared after dir, so it runs before dir is destroyed, also when a check returns early. The
    // process leaves the folder first, then the contents go, and QTemporaryDir is left with an
    // empty folder to delete.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(previous);
        removeContents(dir.path());
    });
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray namesake = QString(replacement).toUtf8();
    // The empty name stands for the test's folder itself, which exists already and needs no mkdir.
    for (const QByteArray folder : {"", "trip/", "one/", "trip\xFF/"}) {
        if (!folder.isEmpty())
            QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        writeRaw(folder + "a\xFF.jpg");
        writeRaw(folder + "a" + namesake + ".jpg");
    }
    for (const QByteArray &name :
         QList<QByteArray>{"b.jpg", "trip/b.jpg", "trip/c\xFE.png", "trip/c" + namesake + ".png",
                           "trip/d\xFF.txt", "list\xFF.txt", "list" + namesake + ".txt"})
        writeRaw(name);

    const CommandLinePhotos named = photosToOpen(listFile, paths);
    // QTEST fetches the "listed" column itself, so there is no QFETCH for it above.
    QTEST(named.listFile, "listed");
    QStringList expected;
    // Rows give photos relative to the folder, while the result holds whole paths. Problems keep
    // the path as it was given, and are compared as they stand.
    for (const QString &photo : photos)
        expected.append(dir.filePath(photo));
    QCOMPARE(named.photos, expected);
    QCOMPARE(named.problems, problems);
}

void TestCommandLinePhotos::argumentsKeepTheirBytesThroughTheParser_data()
{
    QTest::addColumn<QByteArray>("argument");

    // clang-format off
    QTest::newRow("ascii") << QByteArray("IMG_1.jpg");
    QTest::newRow("utf-8") << QByteArray("praia ção 😀.jpg");
    // E7 and E3 would each begin a three-byte sequence, but no continuation bytes follow.
    QTest::newRow("latin-1") << QByteArray("ma\xE7\xE3.jpg");
    // E2 82 are the first two bytes of a three-byte sequence, cut off by the argument's end.
    QTest::newRow("cut-off sequence") << QByteArray("a\xE2\x82");
    // ED A0 80 would be U+D800, and UTF-8 does not allow surrogates.
    QTest::newRow("surrogate in utf-8 form") << QByteArray("\xED\xA0\x80.jpg");
    // C0 AF spells "/" in two bytes where one is enough, which makes it invalid.
    QTest::newRow("overlong") << QByteArray("\xC0\xAF");
    // Valid UTF-8: a real U+FFFD has to stay distinct from a byte that could not be read.
    QTest::newRow("U+FFFD itself") << QByteArray("a\xEF\xBF\xBD.jpg");
    QTest::newRow("U+DCFF in utf-8 form") << QByteArray("\xED\xB3\xBF");
    // clang-format on
}

// The window's command line goes through Qt's parser, which takes text: each argument comes out
// of it with its own bytes, a path or the list file's name alike.
void TestCommandLinePhotos::argumentsKeepTheirBytesThroughTheParser()
{
    QFETCH(QByteArray, argument);
    QCommandLineParser parser;
    // The value name is what makes the option take a value; without one, --list would be a flag
    // and its argument a positional one.
    const QCommandLineOption list(QStringLiteral("list"), {}, QStringLiteral("FILE"));
    parser.addOption(list);
    QStringList arguments;
    // The first entry is the program's name, which the parser passes over. The argument stands
    // twice, once as the list's value and once as a path.
    for (const QByteArray &bytes :
         QList<QByteArray>{"kez-photo-voreruz", "--list", argument, argument, "b.jpg"})
        arguments.append(argumentText(bytes));
    // parse() reports an error by its result, where process() would end the program.
    QVERIFY(parser.parse(arguments));

    QCOMPARE(argumentBytes(parser.value(list)), argument);
    QList<QByteArray> positional;
    for (const QString &text : parser.positionalArguments())
        positional.append(argumentBytes(text));
    QCOMPARE(positional, (QList<QByteArray>{argument, "b.jpg"}));
    // Valid UTF-8 comes out as the text it is.
    if (QByteArrayView(argument).isValidUtf8())
        QCOMPARE(argumentText(argument), QString::fromUtf8(argument));
}

void TestCommandLinePhotos::theFirstPhotoIsTheOneTheWindowShowsFirst_data()
{
    // Paths are in the test's folder, which holds a.jpg, b.png, pictures/IMG_10.jpg and
    // pictures/IMG_2.jpg, an empty folder, and lists/good.txt naming x.jpg (relative) then a.jpg,
    // lists/empty.txt and lists/bad.txt, whose first line is not UTF-8.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("first"); // empty for none

    QTest::newRow("a photo") << QString() << QStringList{"a.jpg", "b.png"} << "a.jpg";
    QTest::newRow("one not there, then a photo") << QString() << QStringList{"gone.jpg", "b.png"} << "b.png";
    QTest::newRow("a folder, in natural order")
        << QString() << QStringList{"pictures", "a.jpg"} << "pictures/IMG_2.jpg";
    QTest::newRow("a folder without pictures, then a photo")
        << QString() << QStringList{"empty", "b.png"} << "b.png";
    // x.jpg is not on disk, yet it is the answer: a list's first entry is taken without looking
    // whether it exists.
    QTest::newRow("the list's first entry, in the list's folder")
        << "lists/good.txt" << QStringList{"b.png"} << "lists/x.jpg";
    QTest::newRow("a list not there, then the photos") << "lists/gone.txt" << QStringList{"b.png"} << "b.png";
    QTest::newRow("an empty list, then the photos") << "lists/empty.txt" << QStringList{"b.png"} << "b.png";
    // The bad first entry gives no photo at all; neither the list's second line nor the b.png
    // argument steps in for it.
    QTest::newRow("a first entry that names no file") << "lists/bad.txt" << QStringList{"b.png"} << QString();
    QTest::newRow("nothing named") << QString() << QStringList{} << QString();
}

void TestCommandLinePhotos::theFirstPhotoIsTheOneTheWindowShowsFirst()
{
    QFETCH(QString, list);
    QFETCH(QStringList, paths);
    QFETCH(QString, first);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(folder.mkpath("pictures") && folder.mkpath("empty") && folder.mkpath("lists"));
    for (const char *name : {"a.jpg", "b.png", "pictures/IMG_10.jpg", "pictures/IMG_2.jpg"})
        fixtures::writeBytes(dir.filePath(name), "x");
    // Lines end in CR LF, so a reader that cut only the LF would look for "x.jpg\r".
    fixtures::writeBytes(dir.filePath("lists/good.txt"),
                         "x.jpg\r\n" + dir.filePath("a.jpg").toUtf8() + "\r\n");
    fixtures::writeBytes(dir.filePath("lists/empty.txt"), "");
    fixtures::writeBytes(dir.filePath("lists/bad.txt"), "\xff\xfe.jpg\r\nb.png\r\n");

    QList<QByteArray> named;
    for (const QString &path : std::as_const(paths))
        named.append(dir.filePath(path).toUtf8());
    // Without a list the name has to stay empty, as joining it to the folder would name the folder
    // itself.
    const QByteArray listFile = list.isEmpty() ? QByteArray() : dir.filePath(list).toUtf8();
    QCOMPARE(firstPhotoToOpen(listFile, named), first.isEmpty() ? QString() : dir.filePath(first));
}

// The tests run with a QCoreApplication, needing no display. The .moc file is included because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCommandLinePhotos)
#include "tst_commandlinephotos.moc"

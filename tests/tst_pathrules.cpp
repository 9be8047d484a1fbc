/*
 * Checks how a path is cut into base name, extension and folder, with the separators passed in, so
 * that both the Windows and the Linux rules are tested on any system.
 */
#include "pathrules.h"

#include <QTest>

using namespace kez;

class TestPathRules : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
};

void TestPathRules::rules_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("folder");

    // clang-format off
    // Windows paths, where "\", "/" and ":" separate (a "/" does not start the base name).
    QTest::newRow("win plain") << true << "C:\\Fotos\\IMG_0001.JPG" << "IMG_0001" << ".JPG" << "C:\\Fotos\\";
    // Only the last dot starts the extension.
    QTest::newRow("win two dots") << true << "C:\\Fotos\\a.b.jpg" << "a.b" << ".jpg" << "C:\\Fotos\\";
    // A dot in a folder's name does not count: the extension is looked for in the last part alone.
    QTest::newRow("win dotted folder") << true << "C:\\Fotos.2010\\semponto" << "semponto" << ""
                                       << "C:\\Fotos.2010\\";
    // A name that starts with its only dot is all extension, and the base name is empty.
    QTest::newRow("win dot name") << true << "C:\\Fotos\\.jpg" << "" << ".jpg" << "C:\\Fotos\\";
    // The lone dot is the extension, so base name and extension together still give foto. back.
    QTest::newRow("win trailing dot") << true << "C:\\Fotos\\foto." << "foto" << "." << "C:\\Fotos\\";
    // The base name starts after the colon and so repeats the folder; joining the three parts does
    // not give this path back.
    QTest::newRow("win slashes") << true << "C:/Fotos/IMG_1.jpg" << "/Fotos/IMG_1" << ".jpg" << "C:/Fotos/";
    QTest::newRow("win empty") << true << "" << "" << "" << "";
    // The folder keeps its closing separator, here the colon.
    QTest::newRow("win drive only") << true << "C:foto.png" << "foto" << ".png" << "C:";

    // The same cases as Linux paths, where only "/" separates.
    QTest::newRow("posix plain") << false << "/home/ana/Fotos/IMG_0001.JPG" << "IMG_0001" << ".JPG"
                                 << "/home/ana/Fotos/";
    QTest::newRow("posix two dots") << false << "/Fotos/a.b.jpg" << "a.b" << ".jpg" << "/Fotos/";
    QTest::newRow("posix dotted folder") << false << "/Fotos.2010/semponto" << "semponto" << ""
                                         << "/Fotos.2010/";
    QTest::newRow("posix dot name") << false << "/Fotos/.jpg" << "" << ".jpg" << "/Fotos/";
    QTest::newRow("posix trailing dot") << false << "/Fotos/foto." << "foto" << "." << "/Fotos/";
    QTest::newRow("posix colon in name") << false << "/Fotos/12:30.jpg" << "12:30" << ".jpg" << "/Fotos/";
    QTest::newRow("posix backslash in name") << false << "/Fotos/a\\b.jpg" << "a\\b" << ".jpg" << "/Fotos/";
    // Without a separator the folder is empty, not a dot.
    QTest::newRow("posix relative") << false << "foto.jpeg" << "foto" << ".jpeg" << "";
    QTest::newRow("posix non-ascii") << false << "/Fotos/praia ção.jpg" << "praia ção" << ".jpg" << "/Fotos/";
    QTest::newRow("posix empty") << false << "" << "" << "" << "";
    // clang-format on
}

void TestPathRules::rules()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    const PathSeparators separators = windows ? windowsSeparators : posixSeparators;

    // QTEST compares with the current row's value in the column named.
    QTEST(baseName(path, separators), "base");
    QTEST(extension(path, separators), "ext");
    QTEST(folderPart(path, separators), "folder");
}

// Plain string functions need no application object.
QTEST_APPLESS_MAIN(TestPathRules)
#include "tst_pathrules.moc"

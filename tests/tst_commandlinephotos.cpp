#include "commandlinephotos.h"
#include "fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

class TestCommandLinePhotos : public QObject
{
    Q_OBJECT

private slots:
    void aFolderGivesItsPicturesInNaturalOrder();
    void filesFoldersAndProblemsInTheOrderGiven();
};

void TestCommandLinePhotos::aFolderGivesItsPicturesInNaturalOrder()
{
    QTemporaryDir dir;
    for (const char *name : {"IMG_10.jpg", "IMG_2.JPG", "IMG_1.png", "notes.txt", "noextension", "b.HEIC.txt"})
        fixtures::writeBytes(dir.filePath(name), "x");
    QVERIFY(QDir(dir.path()).mkpath("inner"));
    fixtures::writeBytes(dir.filePath("inner/IMG_3.jpg"), "x");

    QCOMPARE(picturesInFolder(dir.path()),
             (QStringList{dir.filePath("IMG_1.png"), dir.filePath("IMG_2.JPG"), dir.filePath("IMG_10.jpg")}));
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
    QVERIFY(QDir::setCurrent(dir.path()));
    const CommandLinePhotos named = photosToOpen({"z.gif", missing, dir.filePath("trip")});
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(named.photos, (QStringList{single, inTrip}));
    QCOMPARE(named.problems, QStringList{missing + ": No such file or folder"});
}

QTEST_GUILESS_MAIN(TestCommandLinePhotos)
#include "tst_commandlinephotos.moc"

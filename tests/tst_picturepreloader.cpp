#include "failure.h"
#include "fixtures.h"
#include "picturepreloader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

namespace {

const DecodeTarget target{{800, 600}, {}};
const QSize view(650, 468);

QColor colourOf(const LoadedPicture &loaded)
{
    return loaded.picture.image.pixelColor(0, 0);
}

} // namespace

class TestPicturePreloader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void usesAPreloadWhileTheFileIsUnchanged();
    void readsWhatIsNotPreloadedAtTheViewsSizeFirst();
    void aChangedFileIsReadAgain_data();
    void aChangedFileIsReadAgain();
    void failedOrMissingPreloadsReportAsTheFileDoes();
    void dropsWhatIsNoLongerWanted();
    void survivesConstantChurn();

private:
    QString photo(const QString &name, QColor colour, QSize size = {40, 30}) const
    {
        // Bitmaps, whose file size follows from the picture's size alone.
        return fixtures::writePicture(m_dir->filePath(name), "bmp", size, colour);
    }
    // Waits for the preloads of the paths to finish.
    void preload(const QStringList &paths)
    {
        QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
        m_preloader->keepOnly(paths, target, view);
        QTRY_COMPARE(decoded.count(), paths.size());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PicturePreloader> m_preloader;
};

void TestPicturePreloader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_preloader = std::make_unique<PicturePreloader>();
}

void TestPicturePreloader::cleanup()
{
    m_preloader.reset();
    m_dir.reset();
}

void TestPicturePreloader::usesAPreloadWhileTheFileIsUnchanged()
{
    const QString wide = photo("wide.bmp", Qt::red, {1600, 900});
    preload({wide});
    const std::optional<LoadedPicture> ready = m_preloader->preloaded(wide, target);
    QVERIFY(ready);
    // Decoded for the screen, scaled in advance for the view, and drawn from the photo's size.
    QCOMPARE(ready->picture.size, QSize(1600, 900));
    QCOMPARE(ready->picture.image.size(), QSize(800, 450));
    QCOMPARE(ready->picture.fitted.size(), QSize(650, 365));
    // The display's read hands out that very picture instead of decoding the file again.
    QCOMPARE(m_preloader->read(wide, target, view).picture.image.cacheKey(), ready->picture.image.cacheKey());
    // Not for other options or another screen.
    QVERIFY(!m_preloader->preloaded(wide, {{1920, 1080}, {}}));
    QVERIFY(!m_preloader->preloaded(wide, {{800, 600}, {true, false}}));
}

void TestPicturePreloader::readsWhatIsNotPreloadedAtTheViewsSizeFirst()
{
    const QString wide = photo("wide.bmp", Qt::red, {1600, 900});
    const LoadedPicture first = m_preloader->read(wide, target, view);
    QCOMPARE(first.picture.image.size(), QSize(650, 365));
    QCOMPARE(first.picture.size, QSize(1600, 900));
    QVERIFY(!m_preloader->preloaded(wide, target));
    // Kept, it is decoded for the screen on a worker.
    preload({wide});
    const std::optional<LoadedPicture> forScreen = m_preloader->preloaded(wide, target);
    QVERIFY(forScreen);
    QCOMPARE(forScreen->picture.image.size(), QSize(800, 450));
    QCOMPARE(forScreen->stamp, first.stamp);
}

void TestPicturePreloader::aChangedFileIsReadAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten, same size") << "rewrite";
    QTest::newRow("replaced by another file") << "replace";
    QTest::newRow("only its time changed") << "touch";
}

void TestPicturePreloader::aChangedFileIsReadAgain()
{
    QFETCH(QString, change);
    const QString path = photo("a.bmp", Qt::red);
    preload({path});
    QVERIFY(m_preloader->preloaded(path, target));

    if (change == "rewrite") {
        const qint64 before = QFileInfo(path).size();
        photo("a.bmp", Qt::blue);
        QCOMPARE(QFileInfo(path).size(), before);
    } else if (change == "replace") {
        const QString other = photo("other.bmp", Qt::blue);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFile::FileModificationTime));
    }
    QVERIFY(!m_preloader->preloaded(path, target));
    const QColor expected = change == "touch" ? QColor(Qt::red) : QColor(Qt::blue);
    QCOMPARE(colourOf(m_preloader->read(path, target, view)), expected);
}

void TestPicturePreloader::failedOrMissingPreloadsReportAsTheFileDoes()
{
    const QString gone = photo("gone.bmp", Qt::red);
    const QString damaged =
        fixtures::writeBytes(m_dir->filePath("damaged.bmp"), QByteArray("BM") + QByteArray(300, '\x55'));
    const QString locked = photo("locked.bmp", Qt::red);
    preload({gone, damaged, locked});
    QVERIFY(m_preloader->preloaded(gone, target));
    QVERIFY(!m_preloader->preloaded(damaged, target));

    QVERIFY(QFile::remove(gone));
    const auto display = [this](const QString &path) {
        return fixtures::failureOf([&] { return m_preloader->read(path, target, view); });
    };
    QCOMPARE(display(gone), QString("Unable to open file \"%1\"").arg(gone));
    // The reader's own message, exactly as reading the file directly gives it.
    QVERIFY(!display(damaged).isEmpty());
    QCOMPARE(display(damaged), fixtures::failureOf([&] { return readPicture(damaged, target); }));
    // Taking away the right to read changes the file's metadata, so the preload is not used.
    QVERIFY(QFile::setPermissions(locked, {}));
    QVERIFY(!m_preloader->preloaded(locked, target));
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("running as a user who reads files without the right to");
    QCOMPARE(display(locked), QString("Unable to open file \"%1\"").arg(locked));
}

void TestPicturePreloader::dropsWhatIsNoLongerWanted()
{
    const QString a = photo("a.bmp", Qt::red);
    const QString b = photo("b.bmp", Qt::green);
    preload({a, b});
    QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
    m_preloader->keepOnly({b}, target, view);
    QVERIFY(!m_preloader->preloaded(a, target));
    QVERIFY(m_preloader->preloaded(b, target));
    // Kept ones are not decoded again.
    QTest::qWait(50);
    QCOMPARE(decoded.count(), 0);
    m_preloader->keepOnly({}, target, view);
    QVERIFY(!m_preloader->preloaded(b, target));
}

void TestPicturePreloader::survivesConstantChurn()
{
    // Preloads asked for, dropped, replaced and read in every order, as fast navigation does:
    // every read gives the photo's own picture, and nothing breaks in between.
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    QStringList paths;
    for (qsizetype i = 0; i < colours.size(); ++i)
        paths.append(photo(QString("p%1.bmp").arg(i), colours[i], {800, 600}));
    QRandomGenerator random(7);
    for (int round = 0; round < 1000; ++round) {
        const int shown = random.bounded(int(paths.size()));
        QCOMPARE(colourOf(m_preloader->read(paths[shown], target, view)), colours[shown]);
        QStringList wanted;
        if (random.bounded(8) != 0) {
            for (const int step : {0, 1, 2, -1})
                wanted.append(paths[(shown + step + paths.size()) % paths.size()]);
        }
        m_preloader->keepOnly(wanted, target, view);
        if (random.bounded(3) == 0)
            QCoreApplication::processEvents();
    }
}

QTEST_GUILESS_MAIN(TestPicturePreloader)
#include "tst_picturepreloader.moc"

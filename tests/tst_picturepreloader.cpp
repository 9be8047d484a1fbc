#include "failure.h"
#include "fixtures.h"
#include "picturepreloader.h"
#include "problemchecks.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <map>

using namespace kez;

namespace {

const DecodeTarget target{{{650, 468}, 1}, {}};

QColor colourOf(const Decoded &decoded)
{
    return decoded.picture.image.pixelColor(0, 0);
}

} // namespace

class TestPicturePreloader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keepsAPreloadWhileTheFileIsUnchanged();
    void decodesAgainForAnotherView();
    void preloadsWaitForThePhotoAskedFor();
    void previewsOnlyForAPhotoAskedForWithoutADecode();
    void decodesInFlightShareOneBudget();
    void aChangedFileIsReadAgain_data();
    void aChangedFileIsReadAgain();
    void failuresAreKeptWithTheirMessage();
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
        m_preloader->keepOnly(paths, target);
        QTRY_COMPARE(decoded.count(), paths.size());
    }
    // Asks for path and waits for its decode.
    Decoded requested(const QString &path)
    {
        QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
        m_preloader->request(path, target);
        if (!decoded.wait(10000))
            qFatal("no decode of %s", qPrintable(path));
        return decoded.last().at(1).value<Decoded>();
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

void TestPicturePreloader::keepsAPreloadWhileTheFileIsUnchanged()
{
    const QString wide = photo("wide.bmp", Qt::red, {1600, 900});
    QVERIFY(!m_preloader->ready(wide));
    preload({wide});
    const std::optional<Decoded> ready = m_preloader->ready(wide);
    QVERIFY(ready && ready->shows());
    // Decoded at the size the view draws it, and drawn from the photo's size.
    QCOMPARE(ready->target, target);
    QCOMPARE(ready->picture.size, QSize(1600, 900));
    QCOMPARE(ready->picture.image.size(), QSize(650, 365));
    // Asked for again, it is announced again once its file is found unchanged, not decoded again;
    // found fresh, nothing is announced.
    QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
    m_preloader->request(wide, target);
    m_preloader->keepOnly({wide}, target);
    m_preloader->checkFresh(wide);
    QTRY_COMPARE(decoded.count(), 1);
    QTest::qWait(50);
    QCOMPARE(decoded.count(), 1);
    QCOMPARE(decoded.first().at(1).value<Decoded>().picture.image.cacheKey(), ready->picture.image.cacheKey());
    QCOMPARE(m_preloader->ready(wide)->picture.image.cacheKey(), ready->picture.image.cacheKey());
    // For other options it is decoded again.
    const DecodeTarget stretched{target.view, {true, false}};
    m_preloader->keepOnly({wide}, stretched);
    QTRY_COMPARE(decoded.count(), 2);
    QCOMPARE(m_preloader->ready(wide)->picture.image.size(), QSize(650, 468));
}

void TestPicturePreloader::decodesAgainForAnotherView()
{
    const QString wide = photo("wide.bmp", Qt::red, {1600, 900});
    const Decoded first = requested(wide);
    QCOMPARE(first.picture.image.size(), QSize(650, 365));
    QCOMPARE(first.picture.size, QSize(1600, 900));
    // A resized view on a dense screen has it decoded again, at the device pixels it draws.
    QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
    m_preloader->keepOnly({wide}, {{{500, 400}, 2}, {}});
    QTRY_COMPARE(decoded.count(), 1);
    const std::optional<Decoded> resized = m_preloader->ready(wide);
    QVERIFY(resized);
    QCOMPARE(resized->picture.image.size(), QSize(1000, 562));
    QCOMPARE(resized->stamp, first.stamp);
}

void TestPicturePreloader::preloadsWaitForThePhotoAskedFor()
{
    // Photos whose names start with "held" take until the test lets them go.
    QSemaphore letGo;
    QSemaphore held;
    const auto read = [&letGo, &held](const QString &path, const DecodeTarget &decodeFor,
                                      const ReserveMemory &reserve, const ShowPreview &showPreview) {
        if (QFileInfo(path).fileName().startsWith("held")) {
            held.release();
            letGo.acquire();
        }
        return readPicture(path, decodeFor, reserve, showPreview);
    };
    PicturePreloader preloader(nullptr, read);
    const auto unblock = qScopeGuard([&letGo] { letGo.release(100); });
    QStringList order;
    connect(&preloader, &PicturePreloader::decoded, this,
            [&order](const QString &path, const Decoded &) { order.append(path); });

    // The preloads beside a photo asked for wait until it is decoded; one of them asked for
    // meanwhile starts at once.
    const QString asked = photo("held-asked.bmp", Qt::red);
    const QString a = photo("a.bmp", Qt::green), b = photo("b.bmp", Qt::blue);
    preloader.request(asked, target);
    preloader.keepOnly({asked, a, b}, target);
    QTest::qWait(100);
    QVERIFY(order.isEmpty());
    preloader.request(b, target);
    QTRY_COMPARE(order, QStringList{b});
    letGo.release();
    QTRY_COMPARE(order, (QStringList{b, asked, a}));

    // Preloads that take their time keep every preloading worker busy (there are at most three);
    // a photo asked for does not wait for them.
    order.clear();
    held.acquire(held.available());
    QStringList busy;
    for (int i = 0; i < 4; ++i)
        busy.append(photo(QString("held-%1.bmp").arg(i), Qt::gray));
    const QString wanted = photo("wanted.bmp", Qt::magenta);
    preloader.keepOnly(busy, target);
    QVERIFY(held.tryAcquire(2, 5000));
    preloader.request(wanted, target);
    QTRY_COMPARE(order, QStringList{wanted});
    letGo.release(int(busy.size()));
    QTRY_COMPARE(order.size(), 1 + busy.size());

    // A photo put up from its earlier decode is looked at on a worker, and decoded again when
    // its file has changed: the preloads beside it wait for that as for a photo asked for.
    order.clear();
    const QString onView = photo("held-view.bmp", Qt::yellow);
    const QString c = photo("c.bmp", Qt::cyan);
    preloader.keepOnly({onView}, target);
    letGo.release();
    QTRY_COMPARE(order, QStringList{onView});
    photo("held-view.bmp", Qt::black, {41, 30});
    order.clear();
    preloader.checkFresh(onView);
    preloader.keepOnly({onView, c}, target);
    QTest::qWait(100);
    QVERIFY(order.isEmpty());
    letGo.release();
    QTRY_COMPARE(order, (QStringList{onView, c}));
}

void TestPicturePreloader::previewsOnlyForAPhotoAskedForWithoutADecode()
{
    // Every photo read here carries a preview, a grey picture of its size.
    const auto read = [](const QString &path, const DecodeTarget &decodeFor, const ReserveMemory &reserve,
                         const ShowPreview &showPreview) {
        LoadedPicture loaded = readPicture(path, decodeFor, reserve);
        if (showPreview)
            showPreview({{fixtures::solid(loaded.picture.image.size(), Qt::gray), loaded.picture.size},
                         loaded.stamp});
        return loaded;
    };
    PicturePreloader preloader(nullptr, read);
    QStringList order;
    connect(&preloader, &PicturePreloader::previewed, this, [&order](const QString &path, const Decoded &preview) {
        QVERIFY(preview.preview);
        QCOMPARE(colourOf(preview), QColor(Qt::gray));
        order.append("preview " + QFileInfo(path).fileName());
    });
    connect(&preloader, &PicturePreloader::decoded, this, [&order](const QString &path, const Decoded &decoded) {
        QVERIFY(!decoded.preview);
        order.append(QFileInfo(path).fileName());
    });

    // A photo asked for: its preview, then its decode. Its neighbours, preloaded: no preview.
    const QString asked = photo("asked.bmp", Qt::red), next = photo("next.bmp", Qt::green);
    preloader.request(asked, target);
    preloader.keepOnly({asked, next}, target);
    QTRY_COMPARE(order, (QStringList{"preview asked.bmp", "asked.bmp", "next.bmp"}));
    // Asked for once decoded, or once changed and decoded again: the picture there stands.
    order.clear();
    preloader.request(next, target);
    QTRY_COMPARE(order, QStringList{"next.bmp"});
    order.clear();
    photo("next.bmp", Qt::blue, {50, 30});
    preloader.request(next, target);
    QTRY_COMPARE(order, QStringList{"next.bmp"});
    QCOMPARE(colourOf(*preloader.ready(next)), QColor(Qt::blue));
}

void TestPicturePreloader::decodesInFlightShareOneBudget()
{
    // Stand-in decodes that take as many MiB as their name says ("a-300") and hold them until
    // the test lets them go; no file is read.
    constexpr qint64 mib = 1024 * 1024;
    QMutex lock;
    QStringList started;
    std::map<QString, QSemaphore> letGo;
    for (const char *name : {"a-300", "b-300", "c-100", "d-300", "e-512"})
        letGo[name];
    const auto read = [&](const QString &path, const DecodeTarget &, const ReserveMemory &reserve,
                          const ShowPreview &) {
        const DecodingBudget::Reservation memory = reserve(path.section('-', 1).toLongLong() * mib);
        {
            const QMutexLocker locked(&lock);
            started.append(path);
        }
        letGo.at(path).acquire();
        return LoadedPicture{{fixtures::solid({1, 1}), {1, 1}}, {}};
    };
    const auto startedSoFar = [&] {
        const QMutexLocker locked(&lock);
        return started;
    };
    PicturePreloader preloader(nullptr, read);
    const auto unblock = qScopeGuard([&letGo] {
        for (auto &[name, semaphore] : letGo)
            semaphore.release(10);
    });
    QSignalSpy decoded(&preloader, &PicturePreloader::decoded);
    const auto decodedPaths = [&decoded] {
        QStringList paths;
        for (const QList<QVariant> &arguments : decoded)
            paths.append(arguments.at(0).toString());
        return paths;
    };

    // Two preloads of 300 MiB each, which the workers would run together: whichever reserves
    // first decodes, the other waits. A photo asked for that fits beside it goes ahead and ends
    // while the other preload still waits.
    preloader.keepOnly({"a-300", "b-300"}, target);
    QTRY_COMPARE(startedSoFar().size(), 1);
    const QString first = startedSoFar().constFirst();
    const QString second = first == "a-300" ? "b-300" : "a-300";
    preloader.request("c-100", target);
    QTRY_COMPARE(startedSoFar(), (QStringList{first, "c-100"}));
    letGo.at("c-100").release();
    QTRY_COMPARE(decodedPaths(), QStringList{"c-100"});
    QCOMPARE(startedSoFar(), (QStringList{first, "c-100"}));

    // A photo asked for that does not fit waits too: once the room is freed, one of the two
    // waiting decodes goes ahead, and the other waits for it.
    preloader.request("d-300", target);
    letGo.at(first).release();
    QTRY_COMPARE(startedSoFar().size(), 3);
    const QString third = startedSoFar().at(2);
    QVERIFY(third == "d-300" || third == second);
    const QString fourth = third == "d-300" ? second : "d-300";
    QTRY_COMPARE(decodedPaths(), (QStringList{"c-100", first}));
    QCOMPARE(startedSoFar().size(), 3);
    letGo.at(third).release();
    QTRY_COMPARE(startedSoFar().size(), 4);
    QCOMPARE(startedSoFar().last(), fourth);

    // A decode as large as the whole budget waits until it is alone, then goes ahead.
    preloader.request("e-512", target);
    QTRY_COMPARE(decodedPaths(), (QStringList{"c-100", first, third}));
    QCOMPARE(startedSoFar().size(), 4);
    letGo.at(fourth).release();
    QTRY_COMPARE(startedSoFar().size(), 5);
    QCOMPARE(startedSoFar().last(), "e-512");
    letGo.at("e-512").release();
    QTRY_COMPARE(decoded.size(), 5);
}

void TestPicturePreloader::aChangedFileIsReadAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    // Found out when the photo on view is checked, or when it is asked for again.
    for (const bool asked : {false, true}) {
        const char *how = asked ? "asked for" : "checked";
        QTest::addRow("rewritten, same size, %s", how) << "rewrite" << asked;
        QTest::addRow("replaced by another file, %s", how) << "replace" << asked;
        QTest::addRow("only its time changed, %s", how) << "touch" << asked;
    }
}

void TestPicturePreloader::aChangedFileIsReadAgain()
{
    QFETCH(QString, change);
    const QString path = photo("a.bmp", Qt::red);
    preload({path});
    QVERIFY(m_preloader->ready(path));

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
    // The UI thread does not look at the file: the decode it has is what it gets at once.
    QCOMPARE(colourOf(*m_preloader->ready(path)), QColor(Qt::red));
    const QColor expected = change == "touch" ? QColor(Qt::red) : QColor(Qt::blue);
    QFETCH(bool, asked);
    Decoded answer;
    if (asked) {
        answer = requested(path);
    } else {
        // Only a decode again is announced: an unchanged file gives nothing.
        QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
        m_preloader->checkFresh(path);
        QVERIFY(decoded.wait(10000));
        answer = decoded.last().at(1).value<Decoded>();
    }
    // Read from the file as it is now, even where only its time changed.
    QCOMPARE(answer.stamp, fileStamp(path));
    QCOMPARE(colourOf(answer), expected);
    QCOMPARE(colourOf(*m_preloader->ready(path)), expected);
}

void TestPicturePreloader::failuresAreKeptWithTheirMessage()
{
    const QString gone = photo("gone.bmp", Qt::red);
    const QString damaged =
        fixtures::writeBytes(m_dir->filePath("damaged.bmp"), QByteArray("BM") + QByteArray(300, '\x55'));
    const QString locked = photo("locked.bmp", Qt::red);
    preload({gone, damaged, locked});
    QVERIFY(m_preloader->ready(gone)->shows());
    // The reader's own message, exactly as reading the file directly gives it, kept while the
    // file stays as it is, and not decoded again for another target.
    const std::optional<Decoded> failed = m_preloader->ready(damaged);
    QVERIFY(failed && !failed->shows());
    QVERIFY(failed->failure);
    QCOMPARE(failed->failure, fixtures::problemIn([&] { return readPicture(damaged, target); }));
    QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
    m_preloader->keepOnly({damaged}, {{{1920, 1080}}, {}});
    QTest::qWait(50);
    QCOMPARE(decoded.count(), 0);

    QVERIFY(QFile::remove(gone));
    const Problem unableToOpen{.reason = Reason::UnableToOpen, .file = gone};
    QCOMPARE(requested(gone).failure, unableToOpen);
    // A missing file stays missing: the failure is kept.
    QCOMPARE(m_preloader->ready(gone)->failure, unableToOpen);
    // Taking away the right to read changes the file's metadata, so the preload is not used.
    QVERIFY(QFile::setPermissions(locked, {}));
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("running as a user who reads files without the right to");
    QCOMPARE(requested(locked).failure, (Problem{.reason = Reason::UnableToOpen, .file = locked}));
}

void TestPicturePreloader::dropsWhatIsNoLongerWanted()
{
    const QString a = photo("a.bmp", Qt::red);
    const QString b = photo("b.bmp", Qt::green);
    preload({a, b});
    QSignalSpy decoded(m_preloader.get(), &PicturePreloader::decoded);
    m_preloader->keepOnly({b}, target);
    QVERIFY(!m_preloader->ready(a));
    QVERIFY(m_preloader->ready(b));
    // Kept ones are not decoded again.
    QTest::qWait(50);
    QCOMPARE(decoded.count(), 0);
    m_preloader->keepOnly({}, target);
    QVERIFY(!m_preloader->ready(b));
}

void TestPicturePreloader::survivesConstantChurn()
{
    // Photos asked for, preloads kept, dropped and replaced in every order, as fast navigation
    // does, while the view changes size: every decode announced is of the photo's own picture,
    // and nothing breaks in between.
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    QStringList paths;
    for (qsizetype i = 0; i < colours.size(); ++i)
        paths.append(photo(QString("p%1.bmp").arg(i), colours[i], {800, 600}));
    int announced = 0;
    connect(m_preloader.get(), &PicturePreloader::decoded, this,
            [&](const QString &path, const Decoded &result) {
                QCOMPARE(colourOf(result), colours[paths.indexOf(path)]);
                ++announced;
            });
    const std::array<DecodeTarget, 2> views{target, DecodeTarget{{{300, 200}, 2}, {}}};
    QRandomGenerator random(7);
    for (int round = 0; round < 1000; ++round) {
        const DecodeTarget &view = views[random.bounded(int(views.size()))];
        const int shown = random.bounded(int(paths.size()));
        if (const std::optional<Decoded> ready = m_preloader->ready(paths[shown]))
            QCOMPARE(colourOf(*ready), colours[shown]);
        else
            m_preloader->request(paths[shown], view);
        QStringList wanted;
        if (random.bounded(8) != 0) {
            for (const int step : {0, 1, 2, -1})
                wanted.append(paths[(shown + step + paths.size()) % paths.size()]);
        }
        m_preloader->keepOnly(wanted, view);
        if (random.bounded(3) == 0)
            QCoreApplication::processEvents();
    }
    // The last photo shown comes through.
    m_preloader->request(paths.first(), target);
    QTRY_VERIFY(m_preloader->ready(paths.first()));
    QVERIFY(announced > 0);
}

QTEST_GUILESS_MAIN(TestPicturePreloader)
#include "tst_picturepreloader.moc"

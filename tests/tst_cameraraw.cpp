#include "dngwriter.h"
#include "failure.h"
#include "fixtures.h"
#include "orientation.h"
#include "picturepreloader.h"
#include "picturereader.h"
#include "previewjpegs.h"
#include "problemchecks.h"
#include "rawreader.h"
#include "tiffthumbnail.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

using namespace kez;

namespace {

// The preview a camera makes of what it saw: red above blue, upright when the camera was held
// level. Stored turned, for a camera held on its side, it is red on the left and blue on the right.
QImage upright(QSize size)
{
    return fixtures::redThenBlue(size, Qt::Vertical);
}

QImage storedTurned(QSize uprightSize)
{
    return fixtures::redThenBlue(uprightSize.transposed(), Qt::Horizontal);
}

// A JPEG of picture with an Exif orientation tag in front of its data.
QByteArray jpegWithOrientation(const QImage &picture, quint16 orientation)
{
    QByteArray jpeg = fixtures::jpegOf(picture);
    const QByteArray exif = fixtures::exifOrientation(orientation);
    QByteArray length(2, '\0');
    qToBigEndian(quint16(exif.size() + 2), length.data());
    jpeg.insert(2, QByteArray::fromHex("ffe1") + length + exif);
    return jpeg;
}

// The sensor's picture of the tests: another size than the previews, so that a picture shows
// where it came from.
constexpr QSize sensorSize{96, 64};

// A TIFF structure in either byte order: its header, then one directory listing a JPEG of
// jpegLength bytes at jpegAt (tags 513 and 514) and the next directory at next, then the
// JPEG's place, 16 bytes.
QByteArray tiffListing(bool little, quint32 jpegAt, quint32 jpegLength, quint32 next)
{
    QByteArray bytes;
    const auto put = [&](auto value) {
        char at[sizeof value];
        if (little)
            qToLittleEndian(value, at);
        else
            qToBigEndian(value, at);
        bytes.append(at, sizeof value);
    };
    bytes.append(little ? "II" : "MM");
    put(quint16(42));
    put(quint32(8));
    put(quint16(2));
    for (const auto &[tag, value] : {std::pair{quint16(513), jpegAt}, std::pair{quint16(514), jpegLength}}) {
        put(tag);
        put(quint16(4));
        put(quint32(1));
        put(value);
    }
    put(next);
    return bytes + QByteArray(16, '\xAA');
}

using Spans = QList<QPair<qint64, qint64>>;

// The most memory this process has held since it started or since resetPeakResident(), as Linux
// tells it (VmHWM); 0 when it cannot be told.
qint64 peakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

bool resetPeakResident()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A little-endian TIFF structure whose chain of directories lists each of jpegs, stored after
// the directories.
QByteArray tiffListing(const QList<QByteArray> &jpegs)
{
    const auto directoryAt = [](qsizetype i) { return quint32(8 + i * 30); };
    QByteArray bytes = tiffListing(true, 0, 0, 0).first(8);
    QByteArray stored;
    for (qsizetype i = 0; i < jpegs.size(); ++i) {
        const quint32 at = directoryAt(jpegs.size()) + quint32(stored.size());
        const quint32 next = i + 1 < jpegs.size() ? directoryAt(i + 1) : 0;
        bytes += tiffListing(true, at, quint32(jpegs[i].size()), next).sliced(8, 30);
        stored += jpegs[i];
    }
    return bytes + stored;
}

} // namespace

class TestCameraRaw : public QObject
{
    Q_OBJECT

private slots:
    void showsThePreviewOrDevelops_data();
    void showsThePreviewOrDevelops();
    void reservesWhatTheDecodeTakes();
    void damagedAndCutOffFilesNameTheFile_data();
    void damagedAndCutOffFilesNameTheFile();
    void developsWhenThePreviewIsDamaged();
    void passesOverWhatALyingFileClaims_data();
    void passesOverWhatALyingFileClaims();
    void findsTheOrientationInAJpegsExif_data();
    void findsTheOrientationInAJpegsExif();
    void preloadsSeveralAtOnce();
    void showsItsThumbnailFirst_data();
    void showsItsThumbnailFirst();
    void listsThePicturesOfItsDirectories_data();
    void listsThePicturesOfItsDirectories();
    void choosesTheLargestThumbnailBelowThePreview_data();
    void choosesTheLargestThumbnailBelowThePreview();
    void stepsThroughLyingFilesWithinTheBudget();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestCameraRaw::showsThePreviewOrDevelops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("sensor");
    QTest::addColumn<QByteArray>("preview");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");

    const QSize level{48, 32}, held{32, 48};
    // clang-format off
    QTest::newRow("preview") << "level.dng" << upright(sensorSize) << fixtures::jpegOf(upright(level)) << 1 << level;
    QTest::newRow("preview, extension in capitals")
        << "LEVEL.DNG" << upright(sensorSize) << fixtures::jpegOf(upright(level)) << 1 << level;
    // Most cameras store the preview as the sensor saw it and tag only the RAW file.
    QTest::newRow("preview turned by the file's orientation")
        << "held.dng" << storedTurned(sensorSize) << fixtures::jpegOf(storedTurned(held)) << 6 << held;
    // The preview's own tag describes the same turn: applied once, not twice.
    QTest::newRow("preview with its own orientation, the same as the file's")
        << "both.dng" << storedTurned(sensorSize) << jpegWithOrientation(storedTurned(held), 6) << 6 << held;
    QTest::newRow("preview's own orientation first")
        << "own.dng" << storedTurned(sensorSize) << jpegWithOrientation(upright(level), 1) << 6 << level;
    // Without a preview, the sensor's picture developed at half size.
    QTest::newRow("no preview") << "bare.dng" << upright(sensorSize) << QByteArray() << 1 << sensorSize / 2;
    QTest::newRow("no preview, turned")
        << "bare-held.dng" << storedTurned(sensorSize.transposed()) << QByteArray() << 6
        << sensorSize.transposed() / 2;
    // clang-format on
}

void TestCameraRaw::showsThePreviewOrDevelops()
{
    QFETCH(QString, name);
    QFETCH(QImage, sensor);
    QFETCH(QByteArray, preview);
    QFETCH(int, orientation);
    QFETCH(QSize, shown);

    const QString file = path(name);
    fixtures::writeDng(file, sensor, {preview, quint16(orientation)});
    // Whole, then for a view smaller than the picture, which a JPEG preview is decoded at.
    for (const DecodeTarget &target : {DecodeTarget{}, DecodeTarget{{{16, 16}}, {}}}) {
        const Picture picture = readPicture(file, target).picture;
        QCOMPARE(picture.size, shown);
        QCOMPARE(picture.image.size(), decodeSize(shown, target));
        QVERIFY2(fixtures::redAboveBlue(picture.image), qPrintable(name));
    }
}

void TestCameraRaw::reservesWhatTheDecodeTakes()
{
    const QString withPreview = path("reserved-preview.dng");
    fixtures::writeDng(withPreview, upright(sensorSize), {fixtures::jpegOf(upright({48, 32})), 1});
    const QString bare = path("reserved-bare.dng");
    fixtures::writeDng(bare, upright(sensorSize));

    DecodingBudget budget(1024 * 1024 * 1024);
    const auto reserved = [&budget](const QString &file) {
        std::optional<qint64> bytes;
        (void)readPicture(file, {}, [&](qint64 asked) {
            // Reserved once, before the decode.
            if (bytes)
                qFatal("reserved twice");
            bytes = asked;
            return budget.reserve(asked, true);
        });
        return bytes.value_or(0);
    };
    // The decoded preview and the preview's bytes, which LibRaw holds meanwhile.
    const qint64 preview = reserved(withPreview);
    QVERIFY2(preview >= 48 * 32 * 4, qPrintable(QString::number(preview)));
    // The sensor's picture, and what developing it takes beside it.
    const qint64 developed = reserved(bare);
    QVERIFY2(developed >= qint64(sensorSize.width()) * sensorSize.height() * 6,
             qPrintable(QString::number(developed)));
}

void TestCameraRaw::damagedAndCutOffFilesNameTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("detail");

    const QString whole = path("whole.dng");
    const QByteArray preview = fixtures::jpegOf(upright({480, 320}));
    fixtures::writeDng(whole, upright(sensorSize), {preview, 1});
    QFile file(whole);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(whole));
    const QByteArray dng = file.readAll();

    // The preview lies at the end of the file, the sensor's picture before it.
    QTest::newRow("cut off in its sensor's picture")
        << "sensor-cut.dng" << dng.first(4000) << Reason::PictureDamaged << "it ends too soon";
    QTest::newRow("cut off in its header")
        << "header-cut.nef" << dng.first(6) << Reason::PictureDamaged << "it ends too soon";
    QTest::newRow("empty") << "empty.cr2" << QByteArray() << Reason::PictureDamaged << "it ends too soon";
    QTest::newRow("text") << "text.raf" << QByteArray("not a photo at all\n").repeated(500)
                          << Reason::PictureNotDecodable << "Unsupported file format or not RAW file";
}

void TestCameraRaw::damagedAndCutOffFilesNameTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(Reason, reason);
    QFETCH(QString, detail);

    const QString file = fixtures::writeBytes(path(name), content);
    QCOMPARE(fixtures::problemIn([&] { return readPicture(file); }),
             (Problem{.reason = reason, .file = file, .detail = detail}));
}

void TestCameraRaw::developsWhenThePreviewIsDamaged()
{
    const QString file = path("damaged-preview.dng");
    fixtures::writeDng(file, upright(sensorSize), {fixtures::jpegOf(upright({60, 40})), 1});
    QFile dng(file);
    QVERIFY(dng.open(QIODevice::ReadWrite));
    QByteArray bytes = dng.readAll();
    // The preview's frame header claims 7 bits a sample, which no JPEG has.
    const qsizetype frame = bytes.lastIndexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    bytes[frame + 4] = 7;
    QVERIFY(dng.seek(0) && dng.write(bytes) == bytes.size());
    dng.close();

    const Picture picture = readPicture(file).picture;
    QCOMPARE(picture.size, sensorSize / 2);
    QVERIFY(fixtures::redAboveBlue(picture.image));
}

void TestCameraRaw::passesOverWhatALyingFileClaims_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("thumbnail"); // the picture shown first, empty for none
    QTest::addColumn<QSize>("shown");

    const QSize level{60, 40}, developed = sensorSize / 2;
    const auto written = [this](const QString &name, const fixtures::DngOptions &options) {
        const QString file = path(name);
        fixtures::writeDng(file, upright(sensorSize), options);
        return file;
    };
    const auto bytesOf = [](const QString &file) {
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        return read.readAll();
    };
    // libtiff writes no such value: each is put in afterwards. LibRaw reads 0 as a quarter turn,
    // 65535 as a turn and a mirroring, 4660 as a flip.
    for (const int orientation : {0, 4660, 65535}) {
        const QString name = QStringLiteral("orientation-%1").arg(orientation);
        QTest::newRow(qPrintable(name))
            << written(name + ".dng", {fixtures::jpegOf(upright(level)), quint16(orientation)}) << QSize()
            << level;
        QTest::newRow(qPrintable(name + ", developed"))
            << written(name + "-bare.dng", {{}, quint16(orientation)}) << QSize() << developed;
    }
    // A preview's own tag of 0 is none either: the file's counts.
    QTest::newRow("preview's own orientation 0, the file's a quarter turn")
        << written("own-orientation-0.dng", {jpegWithOrientation(storedTurned(level.transposed()), 0), 6})
        << QSize() << level.transposed();
    const QByteArray preview = fixtures::jpegOf(upright(level));
    const QString sparse = path("sparse.dng");
    fixtures::writeSparseDng(sparse, upright(sensorSize), {preview, 1}, 500'000'000);
    // Its data end well before the length claimed: decoded from the file, it takes what it holds.
    QTest::newRow("preview of 500 MB in a sparse file") << sparse << QSize() << level;
    const QString longer = written("longer.dng", {preview, 1});
    fixtures::setTag(longer, TIFFTAG_STRIPBYTECOUNTS, quint32(preview.size()), 500'000'000);
    QTest::newRow("preview longer than the file") << longer << QSize() << developed;

    const QByteArray dng = bytesOf(written("whole.dng", {preview, 1}));
    const qsizetype previewAt = dng.lastIndexOf(preview);
    QTest::newRow("preview cut off") << fixtures::writeBytes(path("preview-cut.dng"),
                                                             dng.first(dng.size() - preview.size() / 2))
                                     << QSize() << developed;
    // The frame of a 54-megapixel picture over the data of 60 × 40 pixels: the directory tells.
    QTest::newRow("preview's frame claiming more than its directory")
        << fixtures::writeBytes(path("frame.dng"), fixtures::claimingFrame(dng, previewAt, {9000, 6000}))
        << QSize() << developed;
    // As many blocks of pixels either way: the data decode to a garbled picture without a fault.
    QTest::newRow("preview's frame turned against its directory")
        << fixtures::writeBytes(path("frame-turned.dng"), fixtures::claimingFrame(dng, previewAt, {40, 60}))
        << QSize() << developed;
    // And where the directory claims it too, the data end before its rows do.
    const QString both = fixtures::writeBytes(path("frame-and-directory.dng"),
                                              fixtures::claimingFrame(dng, previewAt, {9000, 6000}));
    fixtures::setTag(both, TIFFTAG_IMAGEWIDTH, 60, 9000);
    fixtures::setTag(both, TIFFTAG_IMAGELENGTH, 40, 6000);
    QTest::newRow("preview's frame and directory claiming more than its data")
        << both << QSize() << developed;
    QTest::newRow("preview's data corrupt")
        << fixtures::writeBytes(path("corrupt.dng"), fixtures::corruptScan(dng, previewAt)) << QSize()
        << developed;

    // A thumbnail that lies is not shown first; the preview still is, once decoded.
    const QSize large{3600, 2400};
    fixtures::DngOptions withThumbnail(fixtures::jpegOf(upright(large)));
    withThumbnail.thumbnailJpeg = fixtures::jpegOf(upright({150, 100}));
    const QByteArray thumbnailed = bytesOf(written("thumbnailed.dng", withThumbnail));
    const qsizetype thumbnailAt = thumbnailed.indexOf(withThumbnail.thumbnailJpeg);
    QTest::newRow("thumbnail") << path("thumbnailed.dng") << QSize(300, 200) << large;
    QTest::newRow("thumbnail's frame not the size of its directory")
        << fixtures::writeBytes(path("thumbnail-frame.dng"),
                                fixtures::claimingFrame(thumbnailed, thumbnailAt, {300, 200}))
        << QSize() << large;
    QTest::newRow("thumbnail's data corrupt")
        << fixtures::writeBytes(path("thumbnail-corrupt.dng"),
                                fixtures::corruptScan(thumbnailed, thumbnailAt))
        << QSize() << large;
}

void TestCameraRaw::passesOverWhatALyingFileClaims()
{
    QFETCH(QString, file);
    QFETCH(QSize, thumbnail);
    QFETCH(QSize, shown);

    DecodingBudget budget(qint64(pictureMemoryLimitMiB) * 1024 * 1024);
    std::optional<QImage> first;
    const DecodeTarget target{{{300, 300}}, {}};
    const LoadedPicture loaded = readPicture(
        file, target, [&](qint64 bytes) { return budget.reserve(bytes, true); },
        [&](const LoadedPicture &handed) { first = handed.picture.image; });
    QCOMPARE(loaded.picture.size, shown);
    // Upright, whatever the file's orientation tag holds, and not grey where the data ended.
    QVERIFY(fixtures::redAboveBlue(loaded.picture.image));
    QCOMPARE(first ? first->size() : QSize(), thumbnail);
    if (first)
        QVERIFY(fixtures::redAboveBlue(*first));
    // Files that claim up to 500 MB: what is reserved is what the pictures take.
    QVERIFY2(budget.highWaterMark() <= 8 * 1024 * 1024, qPrintable(QString::number(budget.highWaterMark())));
}

void TestCameraRaw::findsTheOrientationInAJpegsExif_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<std::optional<int>>("orientation");

    const QByteArray plain = fixtures::jpegOf(upright({16, 8}));
    // The same tag with the bytes of each number in the other order.
    QByteArray littleEndian = jpegWithOrientation(upright({16, 8}), 8);
    littleEndian.replace(QByteArray::fromHex("4d4d002a00000008"
                                             "0001"
                                             "0112"
                                             "0003"
                                             "00000001"
                                             "0008"),
                         QByteArray::fromHex("49492a0008000000"
                                             "0100"
                                             "1201"
                                             "0300"
                                             "01000000"
                                             "0800"));
    QByteArray cut = jpegWithOrientation(upright({16, 8}), 6);
    cut.truncate(24);

    // clang-format off
    QTest::newRow("none") << plain << std::optional<int>();
    QTest::newRow("upright") << jpegWithOrientation(upright({16, 8}), 1) << std::optional(1);
    QTest::newRow("turned") << fixtures::jpegTurnedClockwise({16, 8}) << std::optional(6);
    QTest::newRow("little-endian") << littleEndian << std::optional(8);
    QTest::newRow("cut off in its Exif") << cut << std::optional<int>();
    QTest::newRow("no orientation there is") << jpegWithOrientation(upright({16, 8}), 0) << std::optional<int>();
    QTest::newRow("not a JPEG") << QByteArray("II*\0", 4) << std::optional<int>();
    // clang-format on
}

void TestCameraRaw::findsTheOrientationInAJpegsExif()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(std::optional<int>, orientation);
    QCOMPARE(jpegExifOrientation(jpeg), orientation);
}

void TestCameraRaw::preloadsSeveralAtOnce()
{
    // Read on the preloader's workers, several at once, each in its own LibRaw.
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files.append(path(QStringLiteral("preloaded-%1.dng").arg(i)));
        fixtures::writeDng(files.last(), upright(sensorSize),
                           {i % 2 == 0 ? fixtures::jpegOf(upright({48, 32})) : QByteArray(), 1});
    }
    PicturePreloader preloader;
    QSignalSpy decoded(&preloader, &PicturePreloader::decoded);
    const DecodeTarget target{{{24, 24}}, {}};
    preloader.keepOnly(files, target);
    QTRY_COMPARE(decoded.count(), files.size());
    for (const QString &file : files) {
        const std::optional<Decoded> result = preloader.ready(file);
        QVERIFY(result);
        QVERIFY2(result->shows(), qPrintable(described(result->failure)));
        QCOMPARE(result->picture.image.size(), decodeSize(result->picture.size, target));
        QVERIFY(fixtures::redAboveBlue(result->picture.image));
    }
}

void TestCameraRaw::showsItsThumbnailFirst_data()
{
    QTest::addColumn<QByteArray>("thumbnailJpeg");
    QTest::addColumn<QImage>("thumbnailPixels");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("preview"); // upright
    QTest::addColumn<bool>("shown");

    // A preview large enough that its decode is worth showing something first.
    const QSize level{3600, 2400}, held{2400, 3600};
    const QByteArray jpeg = fixtures::jpegOf(upright({150, 100}));
    const QByteArray turnedJpeg = fixtures::jpegOf(storedTurned({100, 150}));
    // clang-format off
    QTest::newRow("JPEG thumbnail") << jpeg << QImage() << 1 << level << true;
    QTest::newRow("RGB thumbnail") << QByteArray() << upright({150, 100}) << 1 << level << true;
    QTest::newRow("no thumbnail") << QByteArray() << QImage() << 1 << level << false;
    QTest::newRow("thumbnail of another aspect, without bands")
        << fixtures::jpegOf(upright({160, 120})) << QImage() << 1 << level << false;
    QTest::newRow("thumbnail too small to show") << fixtures::jpegOf(upright({90, 60})) << QImage() << 1 << level << false;
    QTest::newRow("turned file, its thumbnail turned with it") << turnedJpeg << QImage() << 6 << held << true;
    QTest::newRow("turned RGB thumbnail") << QByteArray() << storedTurned({100, 150}) << 6 << held << true;
    // The thumbnail's own tag describes the same turn: applied once, not twice.
    QTest::newRow("thumbnail with its own orientation, the same as the file's")
        << jpegWithOrientation(storedTurned({100, 150}), 6) << QImage() << 6 << held << true;
    QTest::newRow("cut-off thumbnail") << jpeg.first(jpeg.size() / 2) << QImage() << 1 << level << false;
    QTest::newRow("preview quick to decode anyway") << jpeg << QImage() << 1 << QSize(1500, 1000) << false;
    // clang-format on
}

void TestCameraRaw::showsItsThumbnailFirst()
{
    QFETCH(QByteArray, thumbnailJpeg);
    QFETCH(QImage, thumbnailPixels);
    QFETCH(int, orientation);
    QFETCH(QSize, preview);
    QFETCH(bool, shown);

    const bool turned = orientation == 6;
    const QString file = path("thumbnail.dng");
    fixtures::DngOptions options(fixtures::jpegOf(turned ? storedTurned(preview) : upright(preview)),
                                 quint16(orientation));
    options.thumbnailJpeg = thumbnailJpeg;
    options.thumbnailPixels = thumbnailPixels;
    fixtures::writeDng(file, turned ? storedTurned(sensorSize) : upright(sensorSize), options);

    const DecodeTarget target{{{300, 300}}, {}};
    std::optional<Picture> first;
    const LoadedPicture loaded = readPicture(file, target, {}, [&](const LoadedPicture &handed) {
        QVERIFY2(!first, "handed twice");
        first = handed.picture;
    });
    QCOMPARE(loaded.picture.size, preview);
    QVERIFY(fixtures::redAboveBlue(loaded.picture.image));
    QCOMPARE(first.has_value(), shown);
    if (!first)
        return;
    // Where the photo goes, at the size it is decoded at, upright.
    QCOMPARE(first->size, preview);
    QCOMPARE(first->image.size(), loaded.picture.image.size());
    QVERIFY(fixtures::redAboveBlue(first->image));
}

void TestCameraRaw::listsThePicturesOfItsDirectories_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Spans>("pictures");

    const Spans one{{38, 16}};
    QTest::newRow("little-endian") << tiffListing(true, 38, 16, 0) << one;
    QTest::newRow("big-endian") << tiffListing(false, 38, 16, 0) << one;
    QTest::newRow("loop in the chain of directories") << tiffListing(true, 38, 16, 8) << one;
    QTest::newRow("next directory past the end") << tiffListing(false, 38, 16, 0xFFFFFFF0) << one;
    QTest::newRow("picture past the end") << tiffListing(true, 38, 17, 0) << Spans();
    QTest::newRow("picture at an offset past the end") << tiffListing(false, 0xFFFFFFF8, 16, 0) << Spans();
    QTest::newRow("cut off in its directory") << tiffListing(true, 38, 16, 0).first(20) << Spans();
    QTest::newRow("not a TIFF structure") << QByteArray("\xFF\xD8\xFF\xE1").repeated(10) << Spans();

    // A DNG: the thumbnail in the first directory, the raw picture and the preview in its
    // sub-directories, the raw one not a picture to show.
    const QString dng = path("listed.dng");
    const QByteArray thumbnail = fixtures::jpegOf(upright({150, 100}));
    const QByteArray preview = fixtures::jpegOf(upright({480, 320}));
    fixtures::DngOptions options(preview);
    options.thumbnailJpeg = thumbnail;
    fixtures::writeDng(dng, upright(sensorSize), options);
    QFile written(dng);
    if (!written.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(dng));
    const QByteArray bytes = written.readAll();
    QTest::newRow("DNG") << bytes
                         << Spans{{bytes.indexOf(thumbnail), thumbnail.size()},
                                  {bytes.indexOf(preview), preview.size()}};
}

void TestCameraRaw::listsThePicturesOfItsDirectories()
{
    QFETCH(QByteArray, file);
    QFETCH(Spans, pictures);

    Spans listed;
    const auto read = [&file](qint64 offset, qint64 count) { return file.mid(offset, count); };
    for (const TiffPicture &picture : tiffPictures(file.size(), read))
        listed.append({picture.offset, picture.length});
    QCOMPARE(listed, pictures);
}

void TestCameraRaw::choosesTheLargestThumbnailBelowThePreview_data()
{
    QTest::addColumn<QList<QByteArray>>("jpegs");
    QTest::addColumn<qint64>("previewBytes");
    QTest::addColumn<QSize>("chosen"); // empty for none

    const QByteArray small = fixtures::jpegOf(upright({150, 100}));
    const QByteArray large = fixtures::jpegOf(upright({300, 200}));
    QTest::newRow("the larger of two") << QList{small, large} << qint64(0) << QSize(300, 200);
    QTest::newRow("one as long as the preview passed over")
        << QList{small, large} << qint64(large.size()) << QSize(150, 100);
    QTest::newRow("too small to show") << QList{fixtures::jpegOf(upright({90, 60}))} << qint64(0) << QSize();
}

void TestCameraRaw::choosesTheLargestThumbnailBelowThePreview()
{
    QFETCH(QList<QByteArray>, jpegs);
    QFETCH(qint64, previewBytes);
    QFETCH(QSize, chosen);

    const QByteArray file = tiffListing(jpegs);
    const auto read = [&file](qint64 offset, qint64 count) { return file.mid(offset, count); };
    const std::optional<EmbeddedPreview> thumbnail = findRawThumbnail(
        file.size(), read, {1500, 1000}, QImageIOHandler::TransformationNone, previewBytes, 0);
    QCOMPARE(thumbnail ? thumbnail->size : QSize(), chosen);
}

void TestCameraRaw::stepsThroughLyingFilesWithinTheBudget()
{
    // Files of 500 MB that take no room, each declaring its preview as long as its rest.
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files.append(path(QStringLiteral("sparse-%1.dng").arg(i)));
        fixtures::writeSparseDng(files.last(), upright(sensorSize), {fixtures::jpegOf(upright({60, 40})), 1},
                                 500'000'000);
    }
    // The most this process holds from here on, whatever the tests before took.
    QVERIFY(resetPeakResident());
    const qint64 resident = peakResidentBytes();
    // As the window steps through them: the photo on view, then the two after it and the one before.
    PicturePreloader preloader;
    QSignalSpy decoded(&preloader, &PicturePreloader::decoded);
    const DecodeTarget target{{{24, 24}}, {}};
    for (qsizetype i = 0; i < files.size(); ++i) {
        preloader.request(files[i], target);
        preloader.keepOnly(files.mid(i, 3) + files.mid(std::max<qsizetype>(i - 1, 0), 1), target);
        QTRY_VERIFY_WITH_TIMEOUT(preloader.ready(files[i]), 20000);
        const Decoded result = *preloader.ready(files[i]);
        // Decoded from the file, the preview takes what its data hold.
        QVERIFY2(result.shows(), qPrintable(described(result.failure)));
        QCOMPARE(result.picture.size, QSize(60, 40));
    }
    QVERIFY(preloader.budget().highWaterMark() > 0);
    QVERIFY2(preloader.budget().highWaterMark() <= preloader.budget().total(),
             qPrintable(QString::number(preloader.budget().highWaterMark())));
    // Nor was anything taken past the budget without being reserved: LibRaw's copies of the
    // previews took this process 1.2 GiB more.
    const qint64 peak = peakResidentBytes();
    QVERIFY(peak > 0);
    QVERIFY2(peak - resident < preloader.budget().total(), qPrintable(QString::number(peak - resident)));
}

QTEST_GUILESS_MAIN(TestCameraRaw)
#include "tst_cameraraw.moc"

#include "failure.h"
#include "fixtures.h"
#include "picturereader.h"
#include "problemchecks.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace kez;

Q_DECLARE_METATYPE(kez::DecodeTarget)

namespace {

std::optional<Problem> problemIn(const QString &path)
{
    return fixtures::problemIn([&] { return readPicture(path); });
}

// Reads on a worker thread, so that a read that blocks or never ends fails instead of hanging
// the test. A thread stuck in a system call cannot be stopped, so the test process ends there.
std::optional<Problem> problemWithinWatchdog(const QString &path)
{
    auto reading = std::async(std::launch::async, [path] { return problemIn(path); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        qFatal("reading \"%s\" has not ended after 10 s", qPrintable(path));
    return reading.get();
}

// The most memory the process has held resident so far.
qint64 peakMemoryMiB()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
#if defined(Q_OS_MACOS)
    return usage.ru_maxrss / (1024 * 1024); // in bytes there
#else
    return usage.ru_maxrss / 1024; // in KiB
#endif
}

// The address space the process takes now, or 0 where the system does not tell.
qint64 addressSpaceKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A checkerboard of blue and orange squares, in format: two colours, so that a 1-bit picture
// holds it, and where the format has alpha, its right half is translucent.
QImage twoColours(QImage::Format format)
{
    QImage picture(128, 96, QImage::Format_Mono);
    picture.setColorTable({qRgb(0, 0, 255), qRgb(255, 160, 0)});
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x / 16 + y / 16) % 2);
    }
    if (QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha) {
        picture.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                picture.setPixel(x, y, (picture.pixel(x, y) & 0xffffff) | 0xa0000000);
        }
    }
    return picture.convertToFormat(format);
}

// The largest difference between two pictures of the same size in any channel of any pixel,
// alpha included, compared as unpremultiplied 8-bit colours.
int largestDifference(const QImage &one, const QImage &other)
{
    // QImage::pixel gives a premultiplied picture's pixels premultiplied.
    const QImage first = one.convertToFormat(QImage::Format_ARGB32);
    const QImage second = other.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return largest;
}

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void readsByExtensionOrContent_data();
    void readsByExtensionOrContent();
    void failsWithItsMessages();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void damagedContentFailsWithTheReadersMessage_data();
    void damagedContentFailsWithTheReadersMessage();
    void contentOfAnotherKindIsNamed_data();
    void contentOfAnotherKindIsNamed();
    void refusesAHeaderClaimingEnormousSize();
    void refusesPicturesThatWouldDecodeTooLarge_data();
    void refusesPicturesThatWouldDecodeTooLarge();
    void refusesAnAppleIconClaimingMoreThanItHolds_data();
    void refusesAnAppleIconClaimingMoreThanItHolds();
    void tellsTheSizeItDecodes_data();
    void tellsTheSizeItDecodes();
    void readsA45MegapixelPhoto();
    void decodesAtTheSizeDrawn();
    void everyScalingPathDrawsByTheSameRule_data();
    void everyScalingPathDrawsByTheSameRule();
    void scalesEveryPixelFormatInItsColours_data();
    void scalesEveryPixelFormatInItsColours();
    void turnsPhotosUpright();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestPictureReader::readsByExtensionOrContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("writtenAs");

    // clang-format off
    // Extensions in any letter case, and names without one recognised by their content.
    const QList<std::pair<const char *, const char *>> cases{
        {"IMG.JPEG", "jpeg"}, {"IMG.Tiff", "tiff"}, {"IMG.JFIF", "jpeg"}, {"x.jpe", "jpeg"},
        {"x.png", "png"},     {"x.bmp", "bmp"},     {"x.ppm", "ppm"},     {"x.pgm", "pgm"},
        {"x.pbm", "pbm"},     {"x.xpm", "xpm"},     {"x.ico", "ico"},     {"x.icns", "icns"},
        {"png", "png"},       {"jpeg", "jpeg"},     {"tiff", "tiff"},     {"bmp", "bmp"},
        {"ppm", "ppm"},       {"xpm", "xpm"},       {"dot.", "png"},
    };
    for (const auto &[name, format] : cases)
        QTest::newRow(name) << QString(name) << QByteArray(format);
    // clang-format on
}

void TestPictureReader::readsByExtensionOrContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, writtenAs);
    const QString file = fixtures::writePicture(path(name), writtenAs, {16, 16});
    QCOMPARE(readPicture(file).picture.image.size(), QSize(16, 16));
}

void TestPictureReader::failsWithItsMessages()
{
    // GIF, which Qt reads but cannot write, by extension and by content.
    fixtures::writeBytes(path("anim.gif"), fixtures::onePixelGif);
    QCOMPARE(readPicture(path("anim.gif")).picture.image.size(), QSize(1, 1));
    fixtures::writeBytes(path("anim"), fixtures::onePixelGif);
    QCOMPARE(readPicture(path("anim")).picture.image.size(), QSize(1, 1));

    // The extension alone decides; the content is looked at only without one.
    fixtures::writePicture(path("icon"), "ico");
    QCOMPARE(problemIn(path("icon")), Problem{.reason = Reason::UnknownFormat});
    fixtures::writeBytes(path("notas.txt"), "not a picture");
    QCOMPARE(problemIn(path("notas.txt")), Problem{.reason = Reason::UnknownExtension});
    fixtures::writeBytes(path("notes"), "not a picture");
    QCOMPARE(problemIn(path("notes")), Problem{.reason = Reason::UnknownFormat});

    // A file that cannot be opened says so, whatever its extension.
    const QString missing = path("missing-notas.txt");
    QCOMPARE(problemIn(missing), (Problem{.reason = Reason::UnableToOpen, .file = missing}));
    QCOMPARE(problemIn(""), Problem{.reason = Reason::UnableToOpen});
    QVERIFY(QDir(m_dir.path()).mkdir("album.jpg"));
    QCOMPARE(problemIn(path("album.jpg")),
             (Problem{.reason = Reason::UnableToOpen, .file = path("album.jpg")}));
}

void TestPictureReader::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("file");

    // Each of these blocked or never ended, or read another file.
    QVERIFY(::mkfifo(QFile::encodeName(path("photo.jpg")).constData(), 0600) == 0);
    QTest::newRow("fifo") << path("photo.jpg");
    QVERIFY(QFile::link("/dev/zero", path("endless.xpm")));
    QTest::newRow("link to /dev/zero") << path("endless.xpm");
    QVERIFY(QDir(m_dir.path()).mkdir("y.png"));
    QTest::newRow("folder") << path("y.png");
    fixtures::writePicture(path("a.jpg"), "jpeg");
    QTest::newRow("nul after a photo's path") << path("a.jpg") + QChar(0) + "b.jpg";
}

void TestPictureReader::opensOnlyRegularFiles()
{
    QFETCH(QString, file);
    QCOMPARE(problemWithinWatchdog(file), (Problem{.reason = Reason::UnableToOpen, .file = file}));
}

void TestPictureReader::damagedContentFailsWithTheReadersMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // clang-format off
    QImage sample = fixtures::solid({32, 32});
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        sample.save(&buffer, "png");
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        sample.save(&buffer, "jpeg");
    }
    // The 16 counts of its first Huffman table far more than the 256 codes there can be.
    QByteArray bogusHuffman = jpeg;
    bogusHuffman.replace(jpeg.indexOf("\xFF\xC4") + 5, 16, QByteArray(16, '\xFF'));
    QTest::newRow("png named jpg") << "x.jpg" << png;
    QTest::newRow("bogus huffman table") << "bogus.jpg" << bogusHuffman;
    QTest::newRow("zero bytes") << "empty.jpg" << QByteArray();
    QTest::newRow("cut-off png") << "cut.png" << png.first(40);
    QTest::newRow("garbage png") << "garbage.png" << QByteArray(500, '\x55');
    QTest::newRow("garbage bmp") << "garbage.bmp" << QByteArray("BM") + QByteArray(10, '\xff');
    // The extension alone decides, though Qt's GIF reader would take this by its content.
    QTest::newRow("gif named png") << "x.png" << fixtures::onePixelGif;
    // clang-format on
}

void TestPictureReader::damagedContentFailsWithTheReadersMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = fixtures::writeBytes(path(name), bytes);
    // Whole, and for a view, which asks the reader more before it decodes.
    for (const DecodeTarget &target : {DecodeTarget{}, DecodeTarget{{{8, 6}}, {}}}) {
        const std::optional<Problem> problem = fixtures::problemIn([&] { return readPicture(file, target); });
        QVERIFY2(problem, "a damaged picture was read");
        QVERIFY2(problem->reason != Reason::UnableToOpen && problem->reason != Reason::UnknownExtension &&
                     problem->reason != Reason::UnknownFormat,
                 qPrintable(described(problem)));
    }
}

void TestPictureReader::contentOfAnotherKindIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("held"); // what the file holds by its content, or none

    const auto encoded = [](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        fixtures::solid({32, 24}).save(&buffer, format);
        return bytes;
    };
    const QByteArray jpeg = encoded("jpeg");
    const QByteArray tiff = encoded("tiff");
    // clang-format off
    QTest::newRow("jpeg named png") << "IMG_1.png" << jpeg << "a JPEG picture";
    QTest::newRow("jpeg named NEF") << "IMG_1.NEF" << jpeg << "a JPEG picture";
    QTest::newRow("png named jpg") << "x.jpg" << encoded("png") << "a PNG picture";
    QTest::newRow("gif named bmp") << "x.bmp" << fixtures::onePixelGif << "a GIF picture";
    QTest::newRow("tiff named gif") << "x.gif" << tiff << "a TIFF picture";
    // What the file holds is the extension's kind, or none the program reads.
    QTest::newRow("damaged jpeg") << "x.jpg" << jpeg.first(2) + QByteArray(40, '\x55') << QString();
    QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("not a picture at all") << QString();
    QTest::newRow("icon named png") << "x.png" << encoded("ico") << QString();
    // A camera RAW file is a TIFF file by its content: a damaged one holds no other kind.
    QTest::newRow("tiff named dng") << "x.dng" << tiff.first(64) << QString();
    // clang-format on
}

void TestPictureReader::contentOfAnotherKindIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, held);
    const QString file = fixtures::writeBytes(path(name), bytes);
    // The extension still decides: the reader it names fails, with its own problem.
    const std::optional<Problem> problem = problemIn(file);
    QVERIFY(problem);
    QVERIFY2(problem->reason != Reason::UnknownExtension && problem->reason != Reason::UnknownFormat,
             qPrintable(described(problem)));
    QCOMPARE(problem->holds, held);
}

void TestPictureReader::refusesAHeaderClaimingEnormousSize()
{
    // Within what the reader accepts, but far above what the program lets a picture take.
    const QString large =
        fixtures::writeBytes(path("large.ppm"), fixtures::pictureHeaderClaiming(30000, 30000));
    QCOMPARE(problemIn(large), (Problem{.reason = Reason::PictureTooLarge, .detail = "30000 × 30000"}));

    // Beyond what the reader itself accepts: its own message, and no attempt to allocate.
    const QString absurd =
        fixtures::writeBytes(path("absurd.ppm"), fixtures::pictureHeaderClaiming(100000, 100000));
    QVERIFY(problemIn(absurd));

    // Refused before decoding, also when it would be decoded small for a view.
    const QString png = fixtures::writeBytes(path("absurd.png"), fixtures::pngHeaderClaiming(100000, 100000));
    const Problem tooLarge{.reason = Reason::PictureTooLarge, .detail = "100000 × 100000"};
    QCOMPARE(problemIn(png), tooLarge);
    QCOMPARE(fixtures::problemIn([&] { return readPicture(png, {{{800, 600}}, {}}); }), tooLarge);
}

void TestPictureReader::refusesPicturesThatWouldDecodeTooLarge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Problem>>("expected"); // none for the reader's own

    const auto tooLarge = [](int width, int height) {
        return std::optional(
            Problem{.reason = Reason::PictureTooLarge, .detail = QString("%1 × %2").arg(width).arg(height)});
    };
    // Pictures that would take 0.6 to 1 GB decoded, all within what the readers themselves accept.
    const QByteArray png = fixtures::blackPng({16000, 16000});
    const QByteArray iconPng = fixtures::blackPng({16383, 16383});
    // clang-format off
    QTest::newRow("png") << "large.png" << png << tooLarge(16000, 16000);
    QTest::newRow("png at 16 bits a channel") << "deep.png" << fixtures::blackPng({9000, 9000}, 16)
                                              << tooLarge(9000, 9000);
    QTest::newRow("gif frame") << "frame.gif" << fixtures::gifOf({0, 0}, {16000, 16000})
                               << tooLarge(16000, 16000);
    // The reader tells the size of the first frame, or the one the icon's directory claims, but
    // decodes at another.
    QTest::newRow("gif canvas") << "canvas.gif" << fixtures::gifOf({16000, 16000}, {1, 1})
                                << tooLarge(16000, 16000);
    // Qt's reader composes an animation on its canvas beside the frame, and copies it to scale it.
    QTest::newRow("animated webp canvas") << "canvas.webp" << fixtures::animatedWebp({11000, 11000})
                                          << tooLarge(11000, 11000);
    QTest::newRow("icon") << "large.ico" << fixtures::iconHolding(iconPng) << tooLarge(16383, 16383);
    QTest::newRow("cursor") << "large.cur" << fixtures::iconHolding(iconPng, {16, 16}, true)
                            << tooLarge(16383, 16383);
    QTest::newRow("icon claiming the most") << "most.ico"
                                            << fixtures::iconHolding(fixtures::pngHeaderClaiming(0xffffffff, 0xffffffff))
                                            << tooLarge(INT_MAX, INT_MAX);
    // The reader cannot tell the size before decoding: only the allocation limit stops it.
    QTest::newRow("apple icon") << "large.icns" << fixtures::appleIconHolding(png) << std::optional<Problem>();
    // clang-format on
}

void TestPictureReader::refusesPicturesThatWouldDecodeTooLarge()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Problem>, expected);
    const QString file = fixtures::writeBytes(path(name), bytes);

    const qint64 peakBefore = peakMemoryMiB();
    const std::optional<Problem> problem = problemWithinWatchdog(file);
    const qint64 growth = peakMemoryMiB() - peakBefore;

    QVERIFY2(growth < 256, qPrintable(QString("the peak memory grew by %1 MiB").arg(growth)));
    if (!expected)
        QVERIFY2(problem, "the picture was decoded");
    else
        QCOMPARE(problem, expected);
}

void TestPictureReader::refusesAnAppleIconClaimingMoreThanItHolds_data()
{
    QTest::addColumn<quint32>("claimed");

    QTest::newRow("778 MB") << quint32(778'000'000);
    QTest::newRow("less than a block's header") << quint32(1);
}

void TestPictureReader::refusesAnAppleIconClaimingMoreThanItHolds()
{
    QFETCH(quint32, claimed);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer reserves far more address space than the limit this test sets");
#endif
    const qint64 sizeKiB = addressSpaceKiB();
    if (sizeKiB == 0)
        QSKIP("this system does not tell the address space a process takes");
    // A table of contents whose one entry claims a wrong length for the small block that follows.
    const QByteArray png = fixtures::blackPng({16, 16});
    const QByteArray block = "ic07" + fixtures::bigEndian32(8 + png.size()) + png;
    const QByteArray contents = "TOC " + fixtures::bigEndian32(16) + "ic07" + fixtures::bigEndian32(claimed);
    const QByteArray icon =
        "icns" + fixtures::bigEndian32(8 + contents.size() + block.size()) + contents + block;
    const QString file = fixtures::writeBytes(path("claims.icns"), icon);

    // Qt's reader would take the claimed length (less 8, wrapping around) in whole before
    // reading: with less address space left, as on a small machine, it threw std::bad_alloc.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_AS, &saved); });
    rlimit small = saved;
    small.rlim_cur = rlim_t(sizeKiB + 256 * 1024) * 1024;
    QCOMPARE(::setrlimit(RLIMIT_AS, &small), 0);
    QCOMPARE(problemIn(file), Problem{.reason = Reason::UnreadableImageData});
}

void TestPictureReader::tellsTheSizeItDecodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("imageSize");

    const QByteArray gif = fixtures::gifOf({2400, 1600}, {1, 1});
    const QByteArray png = fixtures::blackPng({300, 200});
    const QSize whole;
    // clang-format off
    QTest::newRow("gif canvas beyond its frame") << "canvas.gif" << gif << whole
                                                 << QSize(2400, 1600) << QSize(2400, 1600);
    QTest::newRow("gif canvas for a view") << "canvas.gif" << gif << QSize(800, 600)
                                               << QSize(2400, 1600) << QSize(800, 533);
    QTest::newRow("webp animation's canvas") << "canvas.webp" << fixtures::animatedWebp({2400, 1600}) << QSize(800, 600)
                                            << QSize(2400, 1600) << QSize(800, 533);
    QTest::newRow("icon beyond its directory") << "icon.ico" << fixtures::iconHolding(png)
                                               << whole << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("cursor beyond its directory") << "icon.cur" << fixtures::iconHolding(png, {0, 0}, true)
                                                 << whole << QSize(300, 200) << QSize(300, 200);
    // clang-format on
}

void TestPictureReader::tellsTheSizeItDecodes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, view);
    QFETCH(QSize, size);
    QFETCH(QSize, imageSize);
    const Picture picture = readPicture(fixtures::writeBytes(path(name), bytes), {{view}, {}}).picture;
    QCOMPARE(picture.size, size);
    QCOMPARE(picture.image.size(), imageSize);
}

void TestPictureReader::readsA45MegapixelPhoto()
{
    // Larger than Qt's default allocation limit of 128 MiB once decoded.
    const QSize size(7744, 5808);
    const QString file = fixtures::writePicture(path("camera.jpg"), "jpeg", size, QColor(40, 120, 200));
    const QImage picture = readPicture(file).picture.image;
    QCOMPARE(picture.size(), size);
}

void TestPictureReader::decodesAtTheSizeDrawn()
{
    const QString file = fixtures::writePicture(path("wide.jpg"), "jpeg", {4000, 2000}, Qt::darkGreen);
    const Picture picture = readPicture(file, {{{800, 600}}, {}}).picture;
    // Only as large as the view draws it; the rectangle still follows the photo.
    QCOMPARE(picture.image.size(), QSize(800, 400));
    QCOMPARE(picture.size, QSize(4000, 2000));
    // At the device pixels of a dense screen.
    QCOMPARE(readPicture(file, {{{800, 600}, 2}, {}}).picture.image.size(), QSize(1600, 800));
    // Drawn at its own size, it is decoded whole.
    QCOMPARE(readPicture(file, {{{800, 600}}, {false, false}}).picture.image.size(), QSize(4000, 2000));
}

void TestPictureReader::everyScalingPathDrawsByTheSameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DecodeTarget>("target");
    QTest::addColumn<QSize>("drawn");

    // A wide picture, 2000 × 500, whose height fitted to the view's width leaves a remainder
    // (162.5), in each way a picture reaches the view: decoded whole and scaled after (1 bit),
    // scaled by its reader (a palette, truecolour, JPEG's scaled decode), or composed on a canvas.
    const QSize size(2000, 500);
    QImage mono(size, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 255), qRgb(255, 160, 0)});
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            mono.setPixel(x, y, (x / 50 + y / 50) % 2);
    }
    const auto encoded = [](const QImage &image, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, format).write(image))
            qFatal("cannot write a %s fixture", format);
        return bytes;
    };
    const QImage palette = mono.convertToFormat(QImage::Format_Indexed8);
    const QImage truecolour = mono.convertToFormat(QImage::Format_RGB32);
    const QList<std::tuple<const char *, QString, QByteArray>> pictures{
        {"1-bit png", "drawn-mono.png", encoded(mono, "png")},
        {"1-bit bmp", "drawn-mono.bmp", encoded(mono, "bmp")},
        {"1-bit tiff", "drawn-mono.tif", encoded(mono, "tiff")},
        {"1-bit pbm", "drawn-mono.pbm", encoded(mono, "pbm")},
        {"palette png", "drawn-palette.png", encoded(palette, "png")},
        {"palette bmp", "drawn-palette.bmp", encoded(palette, "bmp")},
        {"palette gif canvas", "drawn-palette.gif", fixtures::gifOf(size, {1, 1})},
        {"grey pgm", "drawn-grey.pgm", encoded(palette.convertToFormat(QImage::Format_Grayscale8), "pgm")},
        {"truecolour png", "drawn-truecolour.png", encoded(truecolour, "png")},
        {"jpeg", "drawn-photo.jpg", encoded(truecolour, "jpeg")},
        {"webp", "drawn-photo.webp", encoded(truecolour, "webp")},
    };
    // The view of 650 × 468, with each of the options, as the drawing rule gives it.
    const QSize view(650, 468);
    const QList<std::tuple<const char *, DecodeTarget, QSize>> targets{
        {"both on", {{view}, {true, true}}, {650, 162}},
        {"aspect off", {{view}, {true, false}}, {650, 468}},
        {"fit off, too large", {{view}, {false, true}}, {650, 162}},
        {"both off", {{view}, {false, false}}, {2000, 500}},
        {"both on, dense screen", {{view, 2}, {true, true}}, {1300, 324}},
    };
    for (const auto &[picture, name, bytes] : pictures) {
        for (const auto &[options, target, drawn] : targets)
            QTest::addRow("%s, %s", picture, options) << name << bytes << target << drawn;
    }
}

void TestPictureReader::everyScalingPathDrawsByTheSameRule()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(DecodeTarget, target);
    QFETCH(QSize, drawn);
    const Picture picture = readPicture(fixtures::writeBytes(path(name), bytes), target).picture;
    QCOMPARE(picture.size, QSize(2000, 500));
    QCOMPARE(picture.image.size(), drawn);
    QCOMPARE(drawnDeviceSize(picture.size, target.view, target.options), drawn);
}

void TestPictureReader::scalesEveryPixelFormatInItsColours_data()
{
    QTest::addColumn<int>("format");           // a QImage::Format, which the reader hands back
    QTest::addColumn<QByteArray>("writtenAs"); // none: a picture held in memory, as the view has

    // clang-format off
    QTest::newRow("mono png") << int(QImage::Format_Mono) << QByteArray("png");
    QTest::newRow("mono bmp") << int(QImage::Format_Mono) << QByteArray("bmp");
    QTest::newRow("mono tiff") << int(QImage::Format_Mono) << QByteArray("tiff");
    QTest::newRow("mono lsb") << int(QImage::Format_MonoLSB) << QByteArray();
    QTest::newRow("two-colour palette png") << int(QImage::Format_Indexed8) << QByteArray("png");
    QTest::newRow("two-colour palette bmp") << int(QImage::Format_Indexed8) << QByteArray("bmp");
    QTest::newRow("grey png") << int(QImage::Format_Grayscale8) << QByteArray("png");
    QTest::newRow("grey pgm") << int(QImage::Format_Grayscale8) << QByteArray("pgm");
    QTest::newRow("grey 16 png") << int(QImage::Format_Grayscale16) << QByteArray("png");
    QTest::newRow("rgb png") << int(QImage::Format_RGB32) << QByteArray("png");
    QTest::newRow("argb png") << int(QImage::Format_ARGB32) << QByteArray("png");
    QTest::newRow("premultiplied tiff") << int(QImage::Format_ARGB32_Premultiplied) << QByteArray("tiff");
    QTest::newRow("16-bit rgb png") << int(QImage::Format_RGBX64) << QByteArray("png");
    QTest::newRow("16-bit argb png") << int(QImage::Format_RGBA64) << QByteArray("png");
    QTest::newRow("16-bit premultiplied tiff") << int(QImage::Format_RGBA64_Premultiplied) << QByteArray("tiff");
    // clang-format on
}

void TestPictureReader::scalesEveryPixelFormatInItsColours()
{
    QFETCH(int, format);
    QFETCH(QByteArray, writtenAs);
    const QImage picture = twoColours(QImage::Format(format));
    QImage whole = picture;
    const QString file = path("two-colours." + writtenAs);
    if (!writtenAs.isEmpty()) {
        QVERIFY(QImageWriter(file, writtenAs).write(picture));
        whole = readPicture(file).picture.image;
        QCOMPARE(whole.format(), picture.format());
    }
    // Reduced to less than half (Qt 6.4 dithers a 1-bit picture only then) and enlarged, as Qt
    // scales the same picture in full colour.
    for (const QSize view : {QSize(40, 30), QSize(320, 240)}) {
        const QImage scaled = writtenAs.isEmpty() ? scaledPicture(picture, view)
                                                  : readPicture(file, {{view}, {}}).picture.image;
        QCOMPARE(scaled.size(), view);
        const QImage expected = whole.convertToFormat(QImage::Format_ARGB32)
                                    .scaled(view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int difference = largestDifference(scaled, expected);
        QVERIFY2(difference <= 3, qPrintable(QString("at %1 × %2, a channel differs by %3")
                                                 .arg(view.width())
                                                 .arg(view.height())
                                                 .arg(difference)));
    }
}

void TestPictureReader::turnsPhotosUpright()
{
    const QString file = fixtures::writeBytes(path("turned.jpg"), fixtures::jpegTurnedClockwise({1600, 800}));
    for (const DecodeTarget &target : {DecodeTarget{}, DecodeTarget{{{600, 600}}, {}}}) {
        const Picture picture = readPicture(file, target).picture;
        QCOMPARE(picture.size, QSize(800, 1600));
        const QImage &image = picture.image;
        QCOMPARE(image.size(), target.view.logical.isEmpty() ? QSize(800, 1600) : QSize(300, 600));
        const QColor top = image.pixelColor(image.width() / 2, image.height() / 8);
        const QColor bottom = image.pixelColor(image.width() / 2, image.height() * 7 / 8);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }
}

QTEST_GUILESS_MAIN(TestPictureReader)
#include "tst_picturereader.moc"

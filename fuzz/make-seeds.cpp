// Writes the seed corpus of the fuzz targets: small list files and tiny pictures of every
// format, made here so that the corpus is ours and can be made again.
//   build-fuzz/fuzz/make-seeds fuzz/corpus
// Every picture is read back through readPicture, so that each seed is one the program shows.
#include "dngwriter.h"
#include "exifwriter.h"
#include "failure.h"
#include "fixtures.h"
#include "heifencoder.h"
#include "listinput.h"
#include "pictureformats.h"
#include "pictureinput.h"
#include "picturereader.h"
#include "previewjpegs.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <utility>

using namespace kez;

namespace {

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        qFatal("cannot write a %s picture", format);
    return bytes;
}

// Two colours, so that no format stores the picture as one plain run.
QImage sample(QSize size)
{
    QImage image = fixtures::solid(size, Qt::red);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    return image;
}

// A camera RAW file of sensor as a camera writes it (see fixtures::writeDng), then changed by
// change when given, as a damaged or forged file is.
QByteArray dngOf(const QImage &sensor, const fixtures::DngOptions &options,
                 const std::function<void(const QString &path)> &change = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.dng");
    fixtures::writeDng(path, sensor, options);
    if (change)
        change(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read back %s", qPrintable(path));
    return file.readAll();
}

// The photo file of bytes given tags by exiv2, as a camera writes its Exif data.
QByteArray withExif(const QByteArray &bytes, const char *extension, const fixtures::ExifTags &tags)
{
    QTemporaryDir dir;
    const QString path = fixtures::writeBytes(dir.filePath(QString("x.") + extension), bytes);
    fixtures::writeExif(path, tags);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read back %s", qPrintable(path));
    return file.readAll();
}

void writeSeed(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    fixtures::writeBytes(folder + u'/' + name, bytes);
}

QList<std::pair<QString, QByteArray>> listFiles()
{
    return {
        {"crlf", "/photos/a.jpg\r\n/photos/b.png\r\n"},
        {"lf", "a.jpg\nsub/b.jpg\n../c.jpg\n"},
        {"cr", "/f/a.jpg\r/f/b.jpg"},
        {"mixed-ends", "A\n\rB\r\n\r\nC"},
        {"bom", "\xEF\xBB\xBF/f/praia ção.jpg\r\n\xEF\xBB\xBF/f/b.jpg\r\n"},
        {"malformed", "/f/ma\xE7\xE3.jpg\r\n/f/\xF0\x9F\x98.jpg\r\n/f/\xED\xA0\x80.jpg\r\n/f/\xC0\xAF\r\n/f/😀.jpg\r\n"},
        {"nul", QByteArray("a\0b\r\n", 5)},
        {"empty", ""},
        // Longer than a path can be, with a letter across where it is cut for showing.
        {"long-line", "/f/a.jpg\r\n" + QByteArray(127, 'a') + "\xC3\xA7" + QByteArray(5000, '\xFF') + "\r\n"},
    };
}

struct PictureSeed
{
    const char *name;
    QByteArray bytes;
    std::size_t fileName; // index in fuzz::pictureFileNames
    std::size_t target = 0; // index in fuzz::decodeTargets
};

QList<PictureSeed> pictures()
{
    QByteArray cursor = encoded(sample({2, 2}), "ico");
    cursor[2] = 2; // an icon file with type 2 is a cursor
    QByteArray wideTiff = encoded(sample({4, 2}), "tiff");
    // Phone photos, small as they can be and still take the encoders' usual paths.
    const QByteArray heic = fixtures::encodeHeif(sample({16, 16}), heif_compression_HEVC);
    const fixtures::HeifOptions turned{50, heif_orientation_rotate_90_cw, fixtures::exifOrientation(6)};
    // A DNG as most are: a thumbnail in 8-bit RGB in its first directory, the raw picture and the
    // preview in its sub-directories.
    fixtures::DngOptions withThumbnail(encoded(sample({8, 8}), "jpeg", 10));
    withThumbnail.thumbnailPixels = sample({4, 4});
    // RAW files that lie about their previews, shown from the sensor's data.
    const QByteArray preview = encoded(sample({8, 8}), "jpeg", 10);
    const QByteArray dng = dngOf(sample({24, 24}), {preview, 1});
    const qsizetype previewAt = dng.lastIndexOf(preview);
    const QByteArray longer = dngOf(sample({24, 24}), {preview, 1}, [&](const QString &path) {
        fixtures::setTag(path, TIFFTAG_STRIPBYTECOUNTS, quint32(preview.size()), 500'000'000);
    });
    fixtures::DngOptions jpegThumbnail(encoded(sample({24, 16}), "jpeg", 10));
    jpegThumbnail.thumbnailJpeg = encoded(sample({12, 8}), "jpeg", 10);
    const QByteArray thumbnailed = dngOf(sample({48, 32}), jpegThumbnail);
    const qsizetype thumbnailAt = thumbnailed.indexOf(jpegThumbnail.thumbnailJpeg);
    fixtures::HeifOptions otherThumbnail{50, heif_orientation_normal, {}, 8};
    otherThumbnail.thumbnailOf = sample({8, 16});
    return {
        {"bmp", encoded(sample({2, 2}), "bmp"), 0},
        {"xpm", encoded(sample({2, 2}), "xpm"), 1},
        {"png", encoded(sample({2, 2}), "png"), 2},
        {"ppm", encoded(sample({2, 2}), "ppm"), 3},
        {"pgm", encoded(sample({2, 2}).convertToFormat(QImage::Format_Grayscale8), "pgm"), 3},
        {"pbm-text", "P1\n2 2\n0 1\n1 0\n", 3},
        {"ico", encoded(sample({2, 2}), "ico"), 4},
        {"ico-holding-png", fixtures::iconHolding(fixtures::blackPng({3, 2})), 4},
        {"icns", encoded(sample({16, 16}), "icns"), 5},
        {"cur", cursor, 6},
        {"jpg", encoded(sample({8, 8}), "jpeg", 10), 7, 1},
        {"jpg-turned", fixtures::jpegTurnedClockwise({16, 8}), 7, 1},
        {"tif", wideTiff, 8, 2},
        {"gif", fixtures::onePixelGif, 9},
        {"gif-canvas", fixtures::gifOf({4, 4}, {1, 1}), 9, 1},
        {"heic", heic, 10, 1},
        {"heic-turned", fixtures::encodeHeif(sample({16, 8}), heif_compression_HEVC, turned), 10, 2},
        {"heif", heic, 11},
        {"avif", fixtures::encodeHeif(sample({16, 16}), heif_compression_AV1), 12, 1},
        {"webp", encoded(sample({2, 2}), "webp"), 13},
        {"webp-turned", fixtures::webpWithExif(sample({16, 8}), fixtures::exifOrientation(6).sliced(6)), 13,
         1},
        // Shown from its preview, and without one developed, turned by its orientation; LibRaw
        // takes no sensor smaller than 22 pixels a side.
        {"dng", dngOf(sample({24, 24}), {encoded(sample({8, 8}), "jpeg", 10), 1}), 14, 1},
        {"dng-turned-bare", dngOf(sample({32, 24}), {{}, 6}), 14, 2},
        {"dng-thumbnail", dngOf(sample({24, 24}), withThumbnail), 14, 1},
        {"dng-orientation-0", dngOf(sample({24, 24}), {preview, 0}), 14, 1},
        {"dng-orientation-4660-bare", dngOf(sample({24, 24}), {{}, 4660}), 14},
        {"dng-preview-longer-than-file", longer, 14, 1},
        {"dng-preview-frame-lying", fixtures::claimingFrame(dng, previewAt, {9000, 6000}), 14},
        {"dng-preview-corrupt", fixtures::corruptScan(dng, previewAt), 14, 2},
        {"dng-thumbnail-frame-lying", fixtures::claimingFrame(thumbnailed, thumbnailAt, {24, 16}), 14, 1},
        {"heic-thumbnail-of-another",
         fixtures::encodeHeif(sample({16, 8}), heif_compression_HEVC, otherThumbnail), 10, 1},
        {"raf-holding-dng", dngOf(sample({24, 24}), {encoded(sample({4, 4}), "jpeg", 10), 3}), 15},
        {"png-no-extension", fixtures::blackPng({2, 2}), fuzz::noExtension},
        {"gif-no-extension", fixtures::onePixelGif, fuzz::noExtension},
        {"tif-no-extension", wideTiff, fuzz::noExtension},
        {"heic-no-extension", heic, fuzz::noExtension},
        {"webp-no-extension", encoded(sample({2, 2}), "webp"), fuzz::noExtension},
    };
}

// A seed the program cannot show would start the fuzzer on error paths only.
void checkShown(const PictureSeed &seed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fuzz::pictureFileNames[seed.fileName]);
    fixtures::writeBytes(path, seed.bytes);
    try {
        (void)readPicture(path, fuzz::decodeTargets[seed.target]);
    } catch (const Failure &failure) {
        qFatal("the seed %s is not shown: %s", seed.name, qPrintable(problemText(failure.problem())));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const QString corpus = QFile::decodeName(argv[1]);

    for (const auto &[name, bytes] : listFiles())
        writeSeed(corpus + "/listfile", name, fuzz::listSeedStart + bytes);

    for (const PictureSeed &seed : pictures()) {
        checkShown(seed);
        const char choice = char(fuzz::pictureChoice(seed.fileName, seed.target));
        writeSeed(corpus + "/picturereader", seed.name, choice + seed.bytes);
        if (seed.fileName == fuzz::noExtension || QByteArrayView(seed.name).startsWith("pbm"))
            continue;
        writeSeed(corpus + "/pictureformats", seed.name, seed.bytes.first(std::min(seed.bytes.size(), headerSize)));
    }
    // Photos that carry smaller pictures of themselves, as cameras and phones write them.
    const QImage photo = sample({48, 32});
    const QImage thumbnail = sample({12, 8});
    fixtures::DngOptions rgbThumbnail(encoded(sample({24, 16}), "jpeg", 10), 6);
    rgbThumbnail.thumbnailPixels = thumbnail;
    fixtures::DngOptions jpegThumbnail(encoded(sample({24, 16}), "jpeg", 10));
    jpegThumbnail.thumbnailJpeg = encoded(thumbnail, "jpeg", 10);
    const QByteArray thumbnailed = dngOf(sample({48, 32}), jpegThumbnail);
    const qsizetype thumbnailAt = thumbnailed.indexOf(jpegThumbnail.thumbnailJpeg);
    const QByteArray withPreviews = fixtures::jpegWithPreviews(photo, 0, thumbnail, sample({24, 16}));
    fixtures::HeifOptions otherThumbnail{50, heif_orientation_normal, {}, 8};
    otherThumbnail.thumbnailOf = sample({8, 16});
    const QList<std::pair<const char *, QByteArray>> previews{
        {"jpg-preview-and-thumbnail", withPreviews},
        {"jpg-turned-thumbnail", fixtures::jpegWithPreviews(photo, 6, thumbnail, {})},
        {"dng-rgb-thumbnail", dngOf(sample({48, 32}), rgbThumbnail)},
        {"dng-jpeg-thumbnail", thumbnailed},
        {"dng-thumbnail-frame-lying", fixtures::claimingFrame(thumbnailed, thumbnailAt, {24, 16})},
        {"dng-thumbnail-corrupt", fixtures::corruptScan(thumbnailed, thumbnailAt)},
        {"jpg-preview-frame-lying",
         fixtures::claimingFrame(withPreviews, withPreviews.lastIndexOf("\xFF\xD8"), {9000, 6000})},
        {"jpg-preview-corrupt", fixtures::corruptScan(withPreviews, withPreviews.lastIndexOf("\xFF\xD8"))},
        {"heic-thumbnail-of-another",
         fixtures::encodeHeif(sample({16, 8}), heif_compression_HEVC, otherThumbnail)},
    };
    for (const auto &[name, bytes] : previews)
        writeSeed(corpus + "/embeddedpreviews", name, bytes);

    // Photos with a date taken to the hundredth of a second, a camera and a lens, in each format
    // whose Exif data stand elsewhere; a HEIC's are written by libheif.
    const fixtures::ExifTags tags{
        {"Exif.Image.Make", "Kez"},
        {"Exif.Image.Model", "Kez Test/Camera"},
        {"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"},
        {"Exif.Photo.SubSecTimeOriginal", "25"},
        {"Exif.Photo.LensModel", "18-55mm f/3.5"},
    };
    const QByteArray jpegWithDate = withExif(encoded(sample({16, 8}), "jpeg", 10), "jpg", tags);
    fixtures::HeifOptions heicExif{50, heif_orientation_normal, fixtures::exifBlock(tags)};
    // A JPEG whose date's text is said to run on far past its Exif block.
    const QByteArray lyingExif =
        "Exif" + QByteArray(2, '\0') +
        fixtures::exifBlock(tags).replace(QByteArray("\x90\x03\x00\x02\x00\x00\x00\x14", 8),
                                          QByteArray("\x90\x03\x00\x02\x7f\xff\xff\xf0", 8));
    QByteArray jpegWithLyingDate = encoded(sample({16, 8}), "jpeg", 10);
    jpegWithLyingDate.insert(2, QByteArray::fromHex("ffe1") +
                                    fixtures::bigEndian32(quint32(lyingExif.size() + 2)).last(2) + lyingExif);
    const QList<std::pair<const char *, QByteArray>> dated{
        {"jpg", jpegWithDate},
        {"png", withExif(encoded(sample({16, 8}), "png"), "png", tags)},
        {"webp", withExif(encoded(sample({16, 8}), "webp", 10), "webp", tags)},
        {"tif", withExif(encoded(sample({16, 8}), "tiff"), "tif", tags)},
        {"dng", withExif(dngOf(sample({16, 8}), {}), "dng", tags)},
        {"heic", fixtures::encodeHeif(sample({16, 8}), heif_compression_HEVC, heicExif)},
        {"jpg-date-lying", jpegWithLyingDate},
    };
    for (const auto &[name, bytes] : dated)
        writeSeed(corpus + "/photodetails", name, bytes);

    // The camera RAW files known by their content.
    const QList<std::pair<const char *, QByteArray>> rawHeaders{
        {"cr3", QByteArray("\0\0\0\x18" "ftypcrx \0\0\0\x01" "crx isom", 24)},
        {"raf", "FUJIFILMCCD-RAW 0201FF383501"},
        {"orf", QByteArray("IIRO\x08\0\0\0", 8)},
        {"rw2", QByteArray("IIU\0\x18\0\0\0", 8)},
        {"crw", QByteArray("II\x1a\0\0\0HEAPCCDR", 14)},
        {"x3f", QByteArray("FOVb\0\0\x04\0", 8)},
        {"mrw", QByteArray("\0MRM\0\x01\0\0", 8)},
    };
    for (const auto &[name, header] : rawHeaders)
        writeSeed(corpus + "/pictureformats", name, header);
    // The format by extension reads the same input as text.
    for (const char *extension : {"jpg", "JPEG", "Tiff", "pbm", "icns", "HEIC", "HIF", "avif", "webp", "dng", "CR3", "txt"})
        writeSeed(corpus + "/pictureformats", QString("extension-") + extension, extension);
    return 0;
}

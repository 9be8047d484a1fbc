#include "picturereader.h"

#include "decodingbudget.h"
#include "embeddedpreview.h"
#include "failure.h"
#include "filemessages.h"
#include "heifreader.h"
#include "heifrotation.h"
#include "jpegdecoder.h"
#include "orientation.h"
#include "pathrules.h"
#include "pictureformats.h"
#include "rawreader.h"
#include "tiffthumbnail.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

// What Qt's readers say of a file they find damaged.
const QString damagedPicture = QStringLiteral("Unable to read image data");

// A descriptor for reading the regular file named, or -1 for anything else. Looked at before it
// is opened, because opening a FIFO waits for a writer and a device such as /dev/zero never ends;
// opened without waiting and looked at again, in case another file took the name in between.
int openRegularFile(const QByteArray &name)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Opens file, which is named path, for reading; throws when path names no regular file.
void openPicture(const QString &path, QFile &file)
{
    // The system reads a path only up to a NUL, so it would open another file.
    if (path.isEmpty() || path.contains(QChar(0)))
        throw Failure(unableToOpen(path));
    const int descriptor = openRegularFile(QFile::encodeName(path));
    if (descriptor < 0)
        throw Failure(unableToOpen(path));
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Failure(unableToOpen(path));
    }
}

const PictureFormat &chooseFormat(const QString &path, QFile &file)
{
    // Without its dot; a name that ends with a dot has no extension either.
    const QString ext = extension(path).mid(1);
    if (!ext.isEmpty()) {
        // The extension alone decides: a PNG named x.jpg goes to the JPEG reader and fails there.
        if (const PictureFormat *format = formatForExtension(ext))
            return *format;
        throw Failure(QStringLiteral("Unknown picture extension"));
    }
    if (const PictureFormat *format = formatForContent(file.peek(headerSize)))
        return *format;
    throw Failure(QStringLiteral("Unknown picture format"));
}

// Up to count bytes of the open file from offset, without moving the position the reader reads at.
QByteArray bytesAt(int descriptor, qint64 offset, qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    const ssize_t got = ::pread(descriptor, bytes.data(), size_t(count), off_t(offset));
    bytes.truncate(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

// The reads of the file open at descriptor, for the search of the smaller pictures it carries.
ReadBytes fileBytes(int descriptor)
{
    return [descriptor](qint64 offset, qint64 count) { return bytesAt(descriptor, offset, count); };
}

// A GIF is decoded on its whole canvas, whose size its screen descriptor gives, while the reader
// tells the size of the first frame: with Qt 6.4 a 35-byte GIF with a 16000 × 16000 canvas and a
// 1 × 1 frame passed as 1 × 1, then took 1 GB and 2.6 s to decode (tst_qtfaults shows whether
// the Qt in use still tells the frame's size). A side the canvas leaves at 0 is the frame's.
QSize gifCanvas(QByteArrayView header, QSize frame)
{
    if (header.size() < 10)
        return frame;
    const auto *bytes = reinterpret_cast<const uchar *>(header.data());
    const int width = qFromLittleEndian<quint16>(bytes + 6);
    const int height = qFromLittleEndian<quint16>(bytes + 8);
    return {width != 0 ? width : frame.width(), height != 0 ? height : frame.height()};
}

// The canvas of a WebP whose first chunk is a VP8X one, and whether it is animated; none for a
// plain WebP. Qt's reader composes an animation's frames on a canvas of that size beside the
// frame: with Qt 6.4 a 206-byte file declaring 11000 × 11000 took 0.9 GiB decoded whole and
// 1.4 GiB decoded for a view, past a cap that its size alone kept to.
struct WebpCanvas
{
    QSize size;
    bool animated = false;
};

std::optional<WebpCanvas> webpCanvas(QByteArrayView header)
{
    // "RIFF", a length, "WEBP", then the chunk: "VP8X", its length, flags (2 for an animation),
    // three reserved bytes, then the width and the height less 1, each in 24 bits little-endian.
    if (header.size() < 30 || header.sliced(12, 4) != "VP8X")
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(header.data());
    const auto side = [bytes](int at) { return (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) + 1; };
    return WebpCanvas{{side(24), side(27)}, (bytes[20] & 0x02) != 0};
}

// The size of the PNG that an icon's first picture is, which the reader decodes whole while
// telling the size the icon's directory claims (at most 256 × 256); empty when the picture is a
// bitmap, which the reader refuses unless it has the directory's size.
QSize iconPngSize(int descriptor)
{
    // Six bytes of header, then the directory's entries of 16 bytes, each ending with the offset
    // of its picture. A PNG starts with its signature and then its IHDR chunk: width, height.
    const QByteArray directory = bytesAt(descriptor, 0, 22);
    if (directory.size() < 22)
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(directory.constData() + 18);
    const QByteArray png = bytesAt(descriptor, offset, 24);
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1A\n") || png.mid(12, 4) != "IHDR")
        return {};
    const auto side = [&png](int at) {
        return int(std::min<quint32>(qFromBigEndian<quint32>(png.constData() + at), INT_MAX));
    };
    return {side(16), side(20)};
}

// Whether every length an Apple icon claims fits within its file of fileSize bytes. The file is a
// chain of blocks, each a type and a big-endian length that counts its 8-byte header, and may
// begin with a table of contents that gives the type and length of each block again. Qt's reader
// allocates a block's length, less its header, in whole before it reads it: a 148-byte icon whose
// table claimed a block of 778 MB took 1 GiB of address space, and one claiming 1 byte took 8 GiB
// (its length less 8 wrapped around); where that could not be had, the program ended.
bool appleIconLengthsFit(int descriptor, qint64 fileSize)
{
    for (qint64 at = 8; at + 8 <= fileSize;) {
        const QByteArray header = bytesAt(descriptor, at, 8);
        if (header.size() < 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(header.constData() + 4);
        if (length < 8 || length > fileSize - at)
            return false;
        if (header.startsWith("TOC ")) {
            const QByteArray entries = bytesAt(descriptor, at + 8, length - 8);
            for (qsizetype entry = 0; entry + 8 <= entries.size(); entry += 8) {
                const quint32 claimed = qFromBigEndian<quint32>(entries.constData() + entry + 4);
                if (claimed < 8 || claimed > fileSize)
                    return false;
            }
        }
        at += length;
    }
    return true;
}

// The format that Qt 6.4.2's smooth scaling (QImage::scaled) gets a picture of this format right
// in: its own, or another where it reduces the picture to less than half wrong. A 1-bit picture
// comes out in 1 bit, dithered to black and white whatever its two colours (a blue band came out
// grey noise). One of 16 bits a channel with straight alpha is premultiplied on the way, which
// that Qt gets wrong (orange at alpha 160 came out green at alpha 100), so it is scaled at 8 bits,
// all the screen shows. tst_qtfaults shows whether the Qt in use still has both faults.
QImage::Format formatToScaleIn(QImage::Format format, bool alpha)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    case QImage::Format_RGBA64:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return format;
    }
}

// What reading decodes: the picture's size before any scaling, invalid when it cannot be told
// before decoding, and whether the reader composes it on a canvas beside the frame it decodes.
struct Stored
{
    QSize size;
    bool composed = false;
};

Stored stored(const QImageReader &reader, const QByteArray &qtFormat, int descriptor)
{
    // Qt 6.4's WebP reader makes an animation's canvas the moment it is asked anything, its size
    // included, so it is asked nothing until the canvas has been checked.
    if (qtFormat == "webp") {
        const std::optional<WebpCanvas> canvas = webpCanvas(bytesAt(descriptor, 0, 30));
        if (canvas && canvas->animated)
            return {canvas->size, true};
    }
    const QSize told = reader.size();
    if (qtFormat == "gif")
        return {gifCanvas(bytesAt(descriptor, 0, 10), told)};
    if (qtFormat == "ico" || qtFormat == "cur") {
        const QSize png = iconPngSize(descriptor);
        return {png.isEmpty() ? told : png};
    }
    return {told};
}

// The format the reader decodes in, or Format_Invalid when it cannot tell. The JPEG reader
// answers an uninitialised value for a file whose header it cannot read (seen with Qt 6.4 on an
// empty file and on a bogus Huffman table), which is no format at all: it is taken as a number
// and checked before it is held as one.
QImage::Format toldFormat(const QImageReader &reader)
{
    const int format = reader.imageFormat();
    return format > QImage::Format_Invalid && format < QImage::NImageFormats ? QImage::Format(format)
                                                                             : QImage::Format_Invalid;
}

// Bytes a pixel of a picture decoded in this format takes: 4, what the view works with, or more
// where it is deeper (8 for 16 bits a channel).
qint64 bytesPerPixel(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return 4;
    return std::max(4, int(QImage::toPixelFormat(format).bitsPerPixel()) / 8);
}

// Whether QImage::scaled smooths a picture of this format without converting it to another
// first; readers that do not tell their format before decoding (WebP, XPM, Apple icons)
// decode in 32 bits.
bool scaledAsItIs(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Bytes a pixel of the stored picture takes at the peak of its decode: the picture decoded in
// format; when it is scaled, the copy that smooth scaling converts it to first; when the reader
// turns it whole, the turned copy; and when the reader composes it, the canvas beside the frame.
qint64 peakBytesPerPixel(QImage::Format format, bool scaled, bool turned, bool composed)
{
    const qint64 decoded = bytesPerPixel(format);
    const qint64 converted =
        scaled && !scaledAsItIs(format) ? bytesPerPixel(formatToScaleIn(format, true)) : 0;
    return decoded + converted + (turned && !scaled ? decoded : 0) + (composed ? 4 : 0);
}

// The bytes decoding a picture of size takes at its peak, at perPixel bytes a pixel; throws when
// that is past the cap. A picture whose size cannot be told before decoding is held to the cap
// by Qt's allocation limit, and so takes up to that.
qint64 decodingBytes(QSize size, qint64 perPixel)
{
    constexpr qint64 limit = pictureMemoryLimitBytes;
    if (!size.isValid())
        return limit;
    // Divided rather than multiplied: an icon can claim sides of 2^31 - 1, whose area times a
    // pixel's bytes is past what 64 bits hold. For whole numbers both ways agree.
    const qint64 area = qint64(size.width()) * size.height();
    if (area > limit / perPixel) {
        throw Failure(QStringLiteral("The picture is too large to show (%1 × %2 pixels)")
                          .arg(size.width())
                          .arg(size.height()));
    }
    return area * perPixel;
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

DecodingBudget::Reservation reserveMemory(const ReserveMemory &reserve, qint64 bytes)
{
    return reserve ? reserve(bytes) : DecodingBudget::Reservation{};
}

// Hands the thumbnail a HEIF or AVIF file gives its picture to showPreview, when it is of the
// picture's aspect, upright: the file's layout tells which way the picture stands, which libheif
// 1.15 tells only once it is decoded. A thumbnail of another aspect is of another picture, or
// was cropped: it would be drawn in another frame than the photo's.
void showHeifThumbnail(const HeifPicture &heif, int descriptor, const FileStamp &stamp,
                       const DecodeTarget &target, const ReserveMemory &reserve,
                       const ShowPreview &showPreview)
{
    const QSize stored = heif.storedSize();
    const QSize thumbnail = heif.thumbnailSize();
    if (thumbnail.isEmpty() || area(thumbnail) >= area(stored))
        return;
    const std::optional<int> turns = heifPrimaryRotation(stamp.size, fileBytes(descriptor));
    if (!turns)
        return;
    const QSize photo = *turns % 2 == 1 ? stored.transposed() : stored;
    // Decoded in RGBA beside its planes, then scaled to the size drawn, which turning leaves as large.
    const DecodingBudget::Reservation memory =
        reserveMemory(reserve, area(thumbnail) * 8 + area(decodeSize(photo, target)) * 4);
    const QImage image = heif.decodeThumbnail();
    if (image.isNull() || !sameAspect(image.size(), photo))
        return;
    showPreview({{scaledPicture(image, decodeSize(photo, target)), photo}, stamp});
}

// HEIF and AVIF, read with libheif through the open file under the same cap as the pictures of
// Qt's readers. libheif cannot decode at a smaller size: the whole picture is decoded, then
// scaled to the size the target needs.
// With showPreview, its thumbnail is handed on first.
Picture readHeif(QFile &file, const QString &path, const DecodeTarget &target, const ReserveMemory &reserve,
                 const FileStamp &stamp, const ShowPreview &showPreview)
{
    const HeifPicture heif(file, path);
    if (showPreview)
        showHeifThumbnail(heif, file.handle(), stamp, target, reserve, showPreview);
    // Told as stored, before the file's rotation, which does not change what it takes in memory.
    // libheif decodes the picture's planes, then converts them to RGBA beside them: a 12 MP HEIC
    // peaked at 108 MiB, an AVIF at 88, some of it the decoders' own.
    constexpr qint64 perPixel = 8;
    const DecodingBudget::Reservation memory =
        reserveMemory(reserve, decodingBytes(heif.storedSize(), perPixel));
    QImage image = heif.decode();
    // Decoding holds the picture only to the longer side told (see HeifPicture), not to its area.
    (void)decodingBytes(image.size(), bytesPerPixel(image.format()));
    const QSize upright = image.size();
    const QSize decoded = decodeSize(upright, target);
    if (decoded != upright)
        image = scaledPicture(image, decoded);
    return {std::move(image), upright};
}

// The file that Qt's reader decodes, whose descriptor the checks of some formats read their
// headers through, with the turn that sets it upright where the reader cannot tell it (a WebP's
// Exif orientation).
struct Source
{
    int descriptor = -1;
    qint64 size = 0;
    std::optional<QImageIOHandler::Transformations> orientation;
};

// A picture of one of Qt's formats, read from device with only that format's reader.
Picture readWithQt(QIODevice &device, const QByteArray &qtFormat, const Source &source,
                   const DecodeTarget &target, const ReserveMemory &reserve)
{
    // Caps what Qt's readers allocate for one picture. Measured with Qt 6.4, the readers of all
    // ten formats keep to it, which covers what the size check below cannot see (an Apple icon
    // does not tell its size before decoding). The default of 128 MiB would refuse a 45-megapixel
    // photo decoded whole.
    static const bool limitSet = (QImageReader::setAllocationLimit(pictureMemoryLimitMiB), true);
    Q_UNUSED(limitSet);

    QImageReader reader(&device, qtFormat);
    // Only that reader: by default Qt falls back on any reader that takes the content (the GIF
    // one takes a GIF named x.png), which would pass the size checks made for the format named.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(!source.orientation);
    if (qtFormat == "icns" && !appleIconLengthsFit(source.descriptor, source.size))
        throw Failure(damagedPicture);
    const Stored picture = stored(reader, qtFormat, source.descriptor);
    // An animation, which its reader must not be asked about yet, is decoded on its canvas and
    // never turned.
    const QImage::Format decodedAs = picture.composed ? QImage::Format_ARGB32 : toldFormat(reader);
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    if (!picture.composed)
        transformation = source.orientation ? *source.orientation : reader.transformation();

    // The reader scales in the file's own orientation and turns the picture afterwards, so
    // only the scaled picture is ever turned.
    const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = turned ? picture.size.transposed() : picture.size;
    const QSize decoded = decodeSize(upright, target);
    const bool scaled = decoded != upright;
    // The scaled picture is small beside a large photo, but not beside a small one enlarged for
    // a large screen.
    const qint64 scaledBytes = scaled ? qint64(decoded.width()) * decoded.height() * 4 : 0;
    const DecodingBudget::Reservation memory = reserveMemory(
        reserve,
        decodingBytes(picture.size, peakBytesPerPixel(decodedAs, scaled,
                                                      transformation != QImageIOHandler::TransformationNone,
                                                      picture.composed)) +
            scaledBytes);
    // Readers that decode the whole picture scale it with QImage::scaled, which spoils some
    // formats (see formatToScaleIn): such a picture is decoded whole and scaled below.
    if (scaled && formatToScaleIn(decodedAs, true) == decodedAs)
        reader.setScaledSize(turned ? decoded.transposed() : decoded);

    QImage image = reader.read();
    if (image.isNull())
        throw Failure(reader.errorString());
    if (source.orientation)
        image = transformedPicture(image, *source.orientation);
    // Some readers cannot tell the size before decoding: the picture is scaled once it is known.
    const QSize size = upright.isValid() ? upright : image.size();
    const QSize drawn = decodeSize(size, target);
    if (image.size() != drawn)
        image = scaledPicture(image, drawn);
    return {std::move(image), size};
}

// Hands a preview the file carries to showPreview, drawn where the photo will be; whether it
// could be decoded.
bool showEmbeddedPreview(const EmbeddedPreview &preview, const FileStamp &stamp, const DecodeTarget &target,
                         const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    std::optional<Picture> picture = previewPicture(preview, target, reserve);
    if (picture)
        showPreview({std::move(*picture), stamp});
    return picture.has_value();
}

// Hands the small thumbnail a camera RAW file carries to showPreview, when it has one worth
// showing beside its preview: the picture stored at that size, turned upright by upright, and
// previewBytes long. LibRaw tells only the largest preview: the file's directories are read for
// the others, a few KiB, and a thumbnail that is damaged or cut off is passed over.
void showRawThumbnail(int descriptor, const FileStamp &stamp, QSize stored,
                      QImageIOHandler::Transformations upright, qint64 previewBytes,
                      const DecodeTarget &target, const ReserveMemory &reserve,
                      const ShowPreview &showPreview)
{
    const std::optional<EmbeddedPreview> thumbnail = findRawThumbnail(
        stamp.size, fileBytes(descriptor), uprightSize(stored, upright), upright, previewBytes);
    if (thumbnail)
        showEmbeddedPreview(*thumbnail, stamp, target, reserve, showPreview);
}

// The JPEG preview of a camera RAW file, decoded for target as it is read from the file: upright
// as its own Exif orientation asks when it has one, otherwise as the RAW file's orientation asks,
// never both (cameras write the preview as stored, and only some give it the tag). With
// showPreview, the file's small thumbnail is handed on first, while the preview decodes. None when
// the preview is not the picture it claims to be: its header unreadable, its frame of another size
// than the file's directory lists it at, its data corrupt or cut off, or its size past the cap.
std::optional<Picture> rawJpegPreview(int descriptor, const FileStamp &stamp, const RawPicture &raw,
                                      const RawPreview &preview, const DecodeTarget &target,
                                      const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    const ReadBytes file = fileBytes(descriptor);
    const ReadBytes read = [&file, offset = preview.jpegOffset](qint64 at, qint64 count) {
        return file(offset + at, count);
    };
    JpegDecoder jpeg(read, preview.jpegLength);
    const QSize stored = jpeg.size();
    if (stored.isEmpty())
        return std::nullopt;
    for (const TiffPicture &listed : tiffPictures(stamp.size, file)) {
        if (listed.offset == preview.jpegOffset && !listed.size.isEmpty() && listed.size != stored)
            return std::nullopt;
    }
    // Its Exif data come before its frame, in its first markers.
    const std::optional<int> own =
        jpegExifOrientation(read(0, std::min<qint64>(preview.jpegLength, 256 * 1024)));
    const QImageIOHandler::Transformations upright = own ? exifTransformation(*own) : raw.orientation();
    const QSize photo = uprightSize(stored, upright);
    const QSize drawn = decodeSize(photo, target);
    const bool turned = upright.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize scaledTo = turned ? drawn.transposed() : drawn;
    // Decoded, then turned: a copy. One past the cap is no preview.
    const qint64 bytes = jpeg.peakBytes(scaledTo) + area(drawn) * 4;
    if (bytes > pictureMemoryLimitBytes)
        return std::nullopt;
    if (showPreview)
        showRawThumbnail(descriptor, stamp, stored, upright, preview.jpegLength, target, reserve,
                         showPreview);
    const DecodingBudget::Reservation memory = reserveMemory(reserve, bytes);
    const QImage image = jpeg.decode(scaledTo);
    if (image.isNull())
        return std::nullopt;
    return Picture{transformedPicture(image, upright), photo};
}

// A camera RAW file, shown through the largest preview it embeds, as cameras and their programs
// show it: the sensor's picture is not developed. A preview that is not the picture it claims to
// be is passed over (see rawJpegPreview): without a usable preview, the picture is developed at
// half size, all a view needs, within the same cap, and only when that fails too is the file
// damaged. Whatever the file claims, the memory each takes is reserved before it is taken.
Picture readCameraRaw(int descriptor, const FileStamp &stamp, const QString &path, const DecodeTarget &target,
                      const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    RawPicture raw(descriptor, stamp.size, path);
    if (const std::optional<quint32> tag = tiffOrientation(stamp.size, fileBytes(descriptor));
        tag && !validOrientation(*tag))
        raw.ignoreOrientation();
    const RawPreview preview = raw.preview();
    if (preview.jpeg()) {
        if (std::optional<Picture> picture =
                rawJpegPreview(descriptor, stamp, raw, preview, target, reserve, showPreview))
            return std::move(*picture);
    }
    QImage image;
    DecodingBudget::Reservation memory;
    // LibRaw's pixels and their copy (see RawPicture::bitmapPreview), turned whole, then scaled.
    constexpr qint64 bitmapBytesPerPixel = 6 + 3 + 3 + 4;
    if (!preview.bitmap.isEmpty() && area(preview.bitmap) <= pictureMemoryLimitBytes / bitmapBytesPerPixel) {
        if (showPreview)
            showRawThumbnail(descriptor, stamp, preview.bitmap, raw.orientation(), area(preview.bitmap) * 3,
                             target, reserve, showPreview);
        memory = reserveMemory(reserve, area(preview.bitmap) * bitmapBytesPerPixel);
        image = transformedPicture(raw.bitmapPreview(), raw.orientation());
    }
    if (image.isNull()) {
        // LibRaw holds the sensor's picture (two bytes a pixel for a mosaic, eight otherwise),
        // develops it at half size in 16 bits and four channels (a quarter of the pixels at 8
        // bytes), then in 8 bits and three, which is scaled in 32: some 6 bytes a sensor pixel.
        memory = {};
        memory = reserveMemory(reserve, decodingBytes(raw.sensorSize(), raw.mosaic() ? 6 : 12));
        image = raw.developHalfSize();
    }
    const QSize upright = image.size();
    const QSize drawn = decodeSize(upright, target);
    if (drawn != upright)
        image = scaledPicture(image, drawn);
    return {std::move(image), upright};
}

// Hands the preview that a JPEG carries to showPreview, when it has one worth showing: the first
// of them that decodes.
void showJpegPreview(int descriptor, const FileStamp &stamp, const DecodeTarget &target,
                     const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    for (const EmbeddedPreview &preview : findJpegPreviews(stamp.size, fileBytes(descriptor))) {
        if (showEmbeddedPreview(preview, stamp, target, reserve, showPreview))
            return;
    }
}

// The picture of a file of that format, which file, named path and stamped stamp, is open on.
Picture readAs(const PictureFormat &format, QFile &file, const QString &path, const FileStamp &stamp,
               const DecodeTarget &target, const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    if (format.libheif)
        return readHeif(file, path, target, reserve, stamp, showPreview);
    if (format.cameraRaw)
        return readCameraRaw(file.handle(), stamp, path, target, reserve, showPreview);
    if (showPreview && format.qtFormat == "jpeg")
        showJpegPreview(file.handle(), stamp, target, reserve, showPreview);
    Source source;
    source.descriptor = file.handle();
    source.size = stamp.size;
    // Qt's WebP reader does not read the Exif data, where phones and cameras write their turn.
    if (format.qtFormat == "webp") {
        if (const std::optional<int> orientation = webpExifOrientation(stamp.size, fileBytes(file.handle())))
            source.orientation = exifTransformation(*orientation);
    }
    return readWithQt(file, format.qtFormat, source, target, reserve);
}

// The failure of the reader of the format the extension names, with a line saying what the file
// holds when its content is a picture of another kind that the program reads: a JPEG named .png
// or .nef, which the user can then rename. The extension still decides which reader reads it.
Failure sayingWhatTheFileHolds(const Failure &failure, const PictureFormat &named, int descriptor)
{
    const PictureFormat *held = formatForContent(bytesAt(descriptor, 0, headerSize));
    // Most camera RAW files are TIFF files by their content.
    if (!held || held == &named || (named.cameraRaw && held->qtFormat == "tiff"))
        return failure;
    return Failure(failure.message() + u'\n' + QStringLiteral("The file holds %1").arg(held->picture),
                   failure.details());
}

} // namespace

QImage scaledPicture(const QImage &picture, QSize size)
{
    return picture.convertToFormat(formatToScaleIn(picture.format(), picture.hasAlphaChannel()))
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

LoadedPicture readPicture(const QString &path, const DecodeTarget &target, const ReserveMemory &reserve,
                          const ShowPreview &showPreview)
{
    // The file is opened before the format is chosen, so a missing file always reports that.
    QFile file(path);
    openPicture(path, file);
    // Taken before reading, so that a change made while the file is read shows as a new stamp.
    const std::optional<FileStamp> stamp = fileStamp(file.handle());
    if (!stamp)
        throw Failure(unableToOpen(path));

    // Decoded as it is read, through the reader's small reusable buffer: reading the whole file
    // into fresh memory first measured twice as slow, the new pages costing more than the reads.
    const PictureFormat &format = chooseFormat(path, file);
    try {
        return {readAs(format, file, path, *stamp, target, reserve, showPreview), *stamp};
    } catch (const Failure &failure) {
        throw sayingWhatTheFileHolds(failure, format, file.handle());
    }
}

} // namespace kez

#include "picturereader.h"

#include "decodecost.h"
#include "decodingbudget.h"
#include "embeddedpreview.h"
#include "failure.h"
#include "heifreader.h"
#include "heifrotation.h"
#include "jpegdecoder.h"
#include "orientation.h"
#include "picturefile.h"
#include "pictureformats.h"
#include "rawreader.h"
#include "tiffthumbnail.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <optional>
#include <utility>

namespace kez {

namespace {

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
        throw Failure({.reason = Reason::UnreadableImageData});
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
        throw Failure({.reason = Reason::ReaderMessage, .detail = reader.errorString()});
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
    // The sensor's picture counts its margins: a preview within a tenth of it is as large.
    return Picture{transformedPicture(image, upright), photo, area(photo) * 10 < area(raw.sensorSize()) * 9};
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
    Problem problem = failure.problem();
    problem.holds = held->picture.toString();
    return Failure(std::move(problem));
}

} // namespace

LoadedPicture readPicture(const QString &path, const DecodeTarget &target, const ReserveMemory &reserve,
                          const ShowPreview &showPreview)
{
    // The file is opened before the format is chosen, so a missing file always reports that.
    QFile file(path);
    openPicture(path, file);
    // Taken before reading, so that a change made while the file is read shows as a new stamp.
    const std::optional<FileStamp> stamp = fileStamp(file.handle());
    if (!stamp)
        throw Failure({.reason = Reason::UnableToOpen, .file = path});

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

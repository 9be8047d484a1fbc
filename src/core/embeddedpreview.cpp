#include "embeddedpreview.h"

#include "orientation.h"
#include "tiffnumbers.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kez {

namespace {

// The start of a JPEG read to find its previews: the Exif data (at most 64 KiB) and the
// Multi-Picture Format index come before the picture's own data.
constexpr qint64 headBytes = 256 * 1024;
// A preview larger than this is no preview, whatever the file claims.
constexpr qint64 largestPreviewBytes = 16 * 1024 * 1024;
constexpr qint64 largestPreviewPixels = 4096 * 4096;

// A stretch of a file.
struct Span
{
    qint64 offset = 0;
    qint64 length = 0;
};

// A TIFF structure, as Exif and Multi-Picture Format data are: offsets count from its start.
class Tiff
{
public:
    explicit Tiff(QByteArrayView bytes)
        : m_bytes(bytes)
        , m_order(TiffByteOrder::of(bytes))
    {
    }

    [[nodiscard]] bool valid() const { return m_order.has_value(); }
    [[nodiscard]] bool has(qint64 at, qint64 count) const { return at >= 0 && at + count <= m_bytes.size(); }
    [[nodiscard]] quint32 u16(qint64 at) const { return m_order->u16(m_bytes, at); }
    [[nodiscard]] quint32 u32(qint64 at) const { return m_order->u32(m_bytes, at); }
    [[nodiscard]] qint64 firstDirectory() const { return u32(4); }
    // The directory after the one at directory; 0 when none.
    [[nodiscard]] qint64 nextDirectory(qint64 directory) const
    {
        if (!has(directory, 2))
            return 0;
        const qint64 next = directory + 2 + qint64(u16(directory)) * 12;
        return has(next, 4) ? u32(next) : 0;
    }
    // The value of a tag of the directory at directory, a short or a long, or the offset of its
    // values when they do not fit in the entry.
    [[nodiscard]] std::optional<quint32> value(qint64 directory, quint32 tag) const
    {
        if (directory <= 0 || !has(directory, 2))
            return std::nullopt;
        const qint64 entries = u16(directory);
        for (qint64 e = 0; e < entries; ++e) {
            const qint64 entry = directory + 2 + e * 12;
            if (!has(entry, 12))
                return std::nullopt;
            if (u16(entry) == tag)
                return u16(entry + 2) == 3 ? u16(entry + 8) : u32(entry + 8);
        }
        return std::nullopt;
    }

private:
    QByteArrayView m_bytes;
    std::optional<TiffByteOrder> m_order;
};

// What the markers before a JPEG's picture data tell: its size as stored, its orientation tag,
// and where its Exif and Multi-Picture Format data start in the file, with their bytes.
struct JpegHeader
{
    QSize size;
    std::optional<int> orientation;
    qint64 exifAt = 0;
    QByteArrayView exif;
    qint64 mpfAt = 0;
    QByteArrayView mpf;
};

std::optional<JpegHeader> jpegHeader(QByteArrayView jpeg)
{
    if (!jpeg.startsWith("\xFF\xD8"))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.data());
    JpegHeader header;
    // Markers, each with a big-endian length counting itself, up to the frame's.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && bytes[at] == 0xFF;) {
        const uchar marker = bytes[at + 1];
        if (marker == 0xFF) { // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const QByteArrayView segment = jpeg.sliced(at + 4, length - 2);
        const qint64 segmentAt = at + 4;
        at += 2 + length;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (segment.size() < 5)
                return std::nullopt;
            const auto *f = reinterpret_cast<const uchar *>(segment.data());
            header.size = {qFromBigEndian<quint16>(f + 3), qFromBigEndian<quint16>(f + 1)};
            return header;
        }
        if (marker == 0xE1 && header.exif.isEmpty() && segment.startsWith(QByteArrayView("Exif\0\0", 6))) {
            header.exifAt = segmentAt + 6;
            header.exif = segment.sliced(6);
            const Tiff tiff(header.exif);
            if (tiff.valid()) {
                // A value outside 1 to 8 is no orientation: the photo's own counts for a preview.
                const std::optional<quint32> orientation = tiff.value(tiff.firstDirectory(), 0x0112);
                if (orientation && validOrientation(*orientation))
                    header.orientation = int(*orientation);
            }
        } else if (marker == 0xE2 && header.mpf.isEmpty() && segment.startsWith(QByteArrayView("MPF\0", 4))) {
            header.mpfAt = segmentAt + 4;
            header.mpf = segment.sliced(4);
        }
    }
    return std::nullopt;
}

// The second picture of the Multi-Picture Format index: its first entry is the photo itself, the
// second the large preview cameras put after it. Offsets count from the index's TIFF header.
std::optional<Span> mpfPreview(const JpegHeader &header)
{
    const Tiff tiff(header.mpf);
    if (!tiff.valid())
        return std::nullopt;
    const qint64 directory = tiff.firstDirectory();
    const std::optional<quint32> entries = tiff.value(directory, 0xB002);
    if (!entries || !tiff.has(*entries + 16, 16))
        return std::nullopt;
    const qint64 second = *entries + 16;
    if (tiff.u32(second + 8) == 0)
        return std::nullopt;
    return Span{header.mpfAt + tiff.u32(second + 8), tiff.u32(second + 4)};
}

// The thumbnail of the Exif data: the JPEG its second directory points to.
std::optional<Span> exifThumbnail(const JpegHeader &header)
{
    const Tiff tiff(header.exif);
    if (!tiff.valid())
        return std::nullopt;
    const qint64 thumbnail = tiff.nextDirectory(tiff.firstDirectory());
    const std::optional<quint32> offset = tiff.value(thumbnail, 0x0201);
    const std::optional<quint32> length = tiff.value(thumbnail, 0x0202);
    if (!offset || !length)
        return std::nullopt;
    return Span{header.exifAt + *offset, *length};
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The preview, stored at that size and turned upright as its upright asks, as a stand-in for its
// photo; none when it is not the same picture.
std::optional<EmbeddedPreview> standIn(EmbeddedPreview preview, QSize stored)
{
    const QSize size = uprightSize(stored, preview.upright);
    const QSize photo = preview.photo;
    if (stored.isEmpty() || area(size) >= area(photo) || area(size) > largestPreviewPixels)
        return std::nullopt;
    preview.size = size;
    if (sameAspect(size, photo))
        return preview;
    const double ratio = (double(size.width()) / size.height()) / (double(photo.width()) / photo.height());
    // Bands are beside a photo of the same orientation, and cut off at most a third of the preview.
    const bool sameOrientation = (size.width() > size.height()) == (photo.width() > photo.height());
    if (!sameOrientation || ratio < 2.0 / 3 || ratio > 1.5)
        return std::nullopt;
    preview.banded = true;
    return preview;
}

// The part of a preview that shows the photo, its aspect, centred between bands; none when the
// bands are not black.
std::optional<QRect> withoutBands(const QImage &preview, QSize photo)
{
    const QSize size = preview.size();
    QRect kept;
    if (qint64(size.width()) * photo.height() > qint64(size.height()) * photo.width()) {
        const int width = int(std::lround(double(size.height()) * photo.width() / photo.height()));
        kept = {(size.width() - width) / 2, 0, width, size.height()};
    } else {
        const int height = int(std::lround(double(size.width()) * photo.height() / photo.width()));
        kept = {0, (size.height() - height) / 2, size.width(), height};
    }
    // JPEG blurs the edge between band and picture over a pixel or two: that edge is neither
    // judged nor shown, the picture stretched by as little to the photo's aspect.
    const QRect edge = kept.adjusted(-2, -2, 2, 2);
    const QRect shown = kept.width() < size.width() ? kept.adjusted(1, 0, -1, 0) : kept.adjusted(0, 1, 0, -1);
    const QImage rgb = preview.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = line[x];
            if (!edge.contains(x, y) && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 40)
                return std::nullopt;
        }
    }
    return shown;
}

} // namespace

bool sameAspect(QSize preview, QSize photo)
{
    if (preview.isEmpty() || photo.isEmpty())
        return false;
    const double ratio = (double(preview.width()) / preview.height()) / (double(photo.width()) / photo.height());
    return std::abs(ratio - 1) <= 0.01;
}

std::vector<EmbeddedPreview> findJpegPreviews(qint64 fileSize, const ReadBytes &read,
                                              qint64 minimumPhotoPixels)
{
    const QByteArray head = read(0, std::min(fileSize, headBytes));
    const std::optional<JpegHeader> header = jpegHeader(head);
    if (!header || header->size.isEmpty())
        return {};
    const int orientation = header->orientation.value_or(1);
    const QSize photo = uprightSize(header->size, exifTransformation(orientation));
    if (area(photo) < minimumPhotoPixels)
        return {};
    // The larger preview first; those of the photo's own aspect before those that have bands.
    std::vector<EmbeddedPreview> found;
    std::vector<EmbeddedPreview> banded;
    for (const std::optional<Span> &span : {mpfPreview(*header), exifThumbnail(*header)}) {
        if (!span || span->offset < 0 || span->length <= 0 || span->length > largestPreviewBytes ||
            span->offset + span->length > fileSize)
            continue;
        QByteArray jpeg = read(span->offset, span->length);
        if (jpeg.size() != span->length)
            continue;
        std::optional<EmbeddedPreview> preview =
            jpegPreview(std::move(jpeg), photo, exifTransformation(orientation));
        if (preview)
            (preview->banded ? banded : found).push_back(std::move(*preview));
    }
    std::move(banded.begin(), banded.end(), std::back_inserter(found));
    return found;
}

std::optional<EmbeddedPreview> jpegPreview(QByteArray jpeg, QSize photo,
                                           QImageIOHandler::Transformations photoUpright)
{
    const std::optional<JpegHeader> header = jpegHeader(jpeg);
    if (!header)
        return std::nullopt;
    const QImageIOHandler::Transformations upright =
        header->orientation ? exifTransformation(*header->orientation) : photoUpright;
    return standIn({std::move(jpeg), {}, upright, {}, photo}, header->size);
}

std::optional<EmbeddedPreview> bitmapPreview(QImage bitmap, QSize photo,
                                             QImageIOHandler::Transformations photoUpright)
{
    const QSize stored = bitmap.size();
    return standIn({{}, std::move(bitmap), photoUpright, {}, photo}, stored);
}

std::optional<Picture> previewPicture(const EmbeddedPreview &preview, const DecodeTarget &target,
                                      const ReserveMemory &reserve)
{
    const QSize drawn = decodeSize(preview.photo, target);
    // Turned, cut and scaled: at most three copies of the preview beside the picture drawn.
    const qint64 copies = (area(preview.size) * 3 + area(drawn)) * 4;
    QImage image = preview.bitmap;
    DecodingBudget::Reservation memory;
    if (image.isNull()) {
        JpegDecoder jpeg(preview.jpeg);
        // A frame other than the one its header told when it was chosen is another picture.
        const QSize stored = uprightSize(preview.size, preview.upright);
        if (jpeg.size() != stored)
            return std::nullopt;
        // A preview of the photo's own aspect is decoded at the size it is drawn at already.
        const bool turned = preview.upright.testFlag(QImageIOHandler::TransformationRotate90);
        const QSize scaled = !preview.banded && area(drawn) < area(preview.size) ? drawn : preview.size;
        const QSize scaledTo = turned ? scaled.transposed() : scaled;
        if (reserve)
            memory = reserve(jpeg.peakBytes(scaledTo) + copies);
        image = jpeg.decode(scaledTo);
        if (image.isNull())
            return std::nullopt;
    } else if (reserve) {
        memory = reserve(copies);
    }
    image = transformedPicture(image, preview.upright);
    if (preview.banded) {
        const std::optional<QRect> kept = withoutBands(image, preview.photo);
        if (!kept)
            return std::nullopt;
        image = image.copy(*kept);
    }
    if (image.size() != drawn)
        image = scaledPicture(image, drawn);
    return Picture{std::move(image), preview.photo};
}

} // namespace kez

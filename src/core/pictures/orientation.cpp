#include "orientation.h"

#include "tiffnumbers.h"

#include <QTransform>
#include <QtEndian>

namespace kez {

namespace {

// What Exif data start with in a JPEG's segment, before their TIFF structure.
constexpr QByteArrayView exifMark("Exif\0\0", 6);

// The orientation tag of Exif data, a TIFF structure: its header, then its first directory, a
// count of 12-byte entries.
std::optional<int> tiffOrientation(QByteArrayView tiff)
{
    const std::optional<TiffByteOrder> order = TiffByteOrder::of(tiff);
    if (!order)
        return std::nullopt;
    const quint32 directory = order->u32(tiff, 4);
    if (directory > quint32(tiff.size()) - 2)
        return std::nullopt;
    const int entries = int(order->u16(tiff, directory));
    for (int e = 0; e < entries; ++e) {
        const qint64 entry = qint64(directory) + 2 + qint64(e) * 12;
        if (entry + 12 > tiff.size())
            return std::nullopt;
        if (order->u16(tiff, entry) != 0x0112)
            continue;
        const int orientation = int(order->u16(tiff, entry + 8));
        return validOrientation(orientation) ? std::optional(orientation) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> jpegExifOrientation(QByteArrayView jpeg)
{
    if (!jpeg.startsWith("\xFF\xD8"))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.data());
    // The markers before the picture's data, each with a big-endian length counting itself.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && bytes[at] == 0xFF;) {
        const uchar marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) // the scan's data, or the end: no Exif before it
            break;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        const QByteArrayView segment = jpeg.sliced(at + 4, length - 2);
        at += 2 + length;
        if (marker == 0xE1 && segment.startsWith(exifMark))
            return tiffOrientation(segment.sliced(exifMark.size()));
    }
    return std::nullopt;
}

std::optional<int> webpExifOrientation(qint64 fileSize, const ReadBytes &read)
{
    // "RIFF", a length, "WEBP", then chunks: a type, a little-endian length, the data and a
    // padding byte after data of odd length. Only a file whose first chunk is VP8X has Exif data,
    // which it flags (8), as it flags an animation (2).
    const QByteArray header = read(0, 30);
    if (header.size() < 30 || !header.startsWith("RIFF") || header.sliced(8, 8) != "WEBPVP8X" ||
        (header[20] & 0x08) == 0 || (header[20] & 0x02) != 0)
        return std::nullopt;
    // A still picture has a handful of chunks: its colour profile, its alpha, its pixels, Exif, XMP.
    constexpr int mostChunks = 16;
    constexpr qint64 mostExifBytes = 64 * 1024;
    qint64 at = 12;
    for (int chunk = 0; chunk < mostChunks && at + 8 <= fileSize; ++chunk) {
        const QByteArray head = read(at, 8);
        if (head.size() < 8)
            return std::nullopt;
        const qint64 length = qFromLittleEndian<quint32>(head.constData() + 4);
        if (head.startsWith("EXIF")) {
            if (length > mostExifBytes || length > fileSize - at - 8)
                return std::nullopt;
            // The TIFF structure itself, though some writers keep the mark a JPEG's has before it.
            const QByteArray data = read(at + 8, length);
            const QByteArrayView exif(data);
            return tiffOrientation(exif.startsWith(exifMark) ? exif.sliced(exifMark.size()) : exif);
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

QImageIOHandler::Transformations exifTransformation(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QRect storedRegion(QRect region, QSize stored, QImageIOHandler::Transformations transformation)
{
    // From the stored picture to the upright one, as transformedPicture goes: mirrored, then turned.
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    QTransform upright(mirror ? -1 : 1, 0, 0, flip ? -1 : 1, mirror ? stored.width() : 0,
                       flip ? stored.height() : 0);
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        upright *= QTransform(0, 1, -1, 0, stored.height(), 0);
    return upright.inverted()
        .mapRect(QRectF(region))
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), stored));
}

QImage transformedPicture(const QImage &picture, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return picture;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    QImage result = picture.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                     transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

} // namespace kez

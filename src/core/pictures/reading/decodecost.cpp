#include "decodecost.h"

#include "failure.h"
#include "picture.h"
#include "picturefile.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <optional>

namespace kez {

namespace {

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

} // namespace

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

QImage::Format toldFormat(const QImageReader &reader)
{
    const int format = reader.imageFormat();
    return format > QImage::Format_Invalid && format < QImage::NImageFormats ? QImage::Format(format)
                                                                             : QImage::Format_Invalid;
}

qint64 bytesPerPixel(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return 4;
    return std::max(4, int(QImage::toPixelFormat(format).bitsPerPixel()) / 8);
}

qint64 peakBytesPerPixel(QImage::Format format, bool scaled, bool turned, bool composed)
{
    const qint64 decoded = bytesPerPixel(format);
    const qint64 converted =
        scaled && !scaledAsItIs(format) ? bytesPerPixel(formatToScaleIn(format, true)) : 0;
    return decoded + converted + (turned && !scaled ? decoded : 0) + (composed ? 4 : 0);
}

qint64 decodingBytes(QSize size, qint64 perPixel)
{
    constexpr qint64 limit = pictureMemoryLimitBytes;
    if (!size.isValid())
        return limit;
    // Divided rather than multiplied: an icon can claim sides of 2^31 - 1, whose area times a
    // pixel's bytes is past what 64 bits hold. For whole numbers both ways agree.
    const qint64 area = qint64(size.width()) * size.height();
    if (area > limit / perPixel) {
        throw Failure({.reason = Reason::PictureTooLarge,
                       .detail = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())});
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

} // namespace kez

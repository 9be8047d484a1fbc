#include "pictureformats.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <ranges>

namespace kez {

namespace {

bool never(QByteArrayView)
{
    return false;
}

bool isBmp(QByteArrayView h)
{
    return h.startsWith("BM");
}

bool isXpm(QByteArrayView h)
{
    return h.startsWith("/* XPM */");
}

bool isPng(QByteArrayView h)
{
    return h.startsWith("\x89PNG\r\n\x1A\n");
}

bool isAnyMap(QByteArrayView h)
{
    return h.size() >= 2 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6';
}

bool isJpeg(QByteArrayView h)
{
    return h.startsWith("\xFF\xD8");
}

bool isTiff(QByteArrayView h)
{
    if (h.size() < 8)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(h.data());
    if (h.startsWith("II"))
        return qFromLittleEndian<quint16>(bytes + 2) == 42 && qFromLittleEndian<quint32>(bytes + 4) != 0;
    if (h.startsWith("MM"))
        return qFromBigEndian<quint16>(bytes + 2) == 42 && qFromBigEndian<quint32>(bytes + 4) != 0;
    return false;
}

bool isGif(QByteArrayView h)
{
    return h.startsWith("GIF87a") || h.startsWith("GIF89a");
}

// Icons and cursors have no signature worth trusting (a few zero bytes), so they are known only
// by their extension.
const std::array<PictureFormat, 10> formats{{
    {u"bmp", "bmp", isBmp},
    {u"xpm", "xpm", isXpm},
    {u"png", "png", isPng},
    {u"pbm;pgm;ppm", "ppm", isAnyMap},
    {u"ico", "ico", never},
    {u"icns", "icns", never},
    {u"cur", "cur", never},
    {u"jpg;jpeg;jpe;jfif", "jpeg", isJpeg},
    {u"tif;tiff", "tiff", isTiff},
    {u"gif", "gif", isGif},
}};

} // namespace

std::span<const PictureFormat> pictureFormats()
{
    return formats;
}

const PictureFormat *formatForExtension(QStringView extension)
{
    for (const PictureFormat &format : formats) {
        for (QStringView candidate : format.extensions.tokenize(u';')) {
            if (candidate.compare(extension, Qt::CaseInsensitive) == 0)
                return &format;
        }
    }
    return nullptr;
}

const PictureFormat *formatForContent(QByteArrayView header)
{
    header = header.first(std::min(header.size(), headerSize));
    // From the last format to the first: the formats with strong signatures (GIF, TIFF, JPEG)
    // are asked before the weak two-byte ones (PNM, BMP) that plain text could match.
    for (const PictureFormat &format : formats | std::views::reverse) {
        if (format.recognises(header))
            return &format;
    }
    return nullptr;
}

} // namespace kez

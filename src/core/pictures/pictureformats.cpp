#include "pictureformats.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <initializer_list>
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

bool isWebp(QByteArrayView h)
{
    return h.size() >= 12 && h.startsWith("RIFF") && h.sliced(8, 4) == QByteArrayView("WEBP");
}

enum class MediaKind { None, Heif, Avif };

// What an ISO media file says it holds in its ftyp box, which starts the file: its major brand,
// then its compatible brands. The first brand that names the compression (HEVC or AV1) decides;
// the general image brands count as HEIF only when none does, since AVIF files list them too.
MediaKind mediaKind(QByteArrayView h)
{
    if (h.size() < 12 || h.sliced(4, 4) != QByteArrayView("ftyp"))
        return MediaKind::None;
    const auto in = [](QByteArrayView brand, std::initializer_list<const char *> brands) {
        return std::ranges::any_of(brands, [brand](const char *b) { return brand == QByteArrayView(b); });
    };
    // The box's length counts its header, major brand, minor version and whole compatible
    // brands; brands past it are not its. Real ones are a few dozen bytes: one claiming more
    // than 4 KiB is none, which also keeps this signature clear of every other format's, since
    // the file then starts with two zero bytes.
    const quint32 boxLength = qFromBigEndian<quint32>(h.data());
    if (boxLength < 16 || boxLength > 4096 || boxLength % 4 != 0)
        return MediaKind::None;
    const qsizetype end = std::min(h.size(), qsizetype(boxLength));
    bool general = false;
    // The major brand at 8, then a minor version, then the compatible brands from 16 on.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand = h.sliced(at, 4);
        if (in(brand, {"heic", "heix", "heim", "heis", "hevc"}))
            return MediaKind::Heif;
        if (in(brand, {"avif", "avis"}))
            return MediaKind::Avif;
        general = general || in(brand, {"mif1", "msf1"});
    }
    return general ? MediaKind::Heif : MediaKind::None;
}

bool isHeif(QByteArrayView h)
{
    return mediaKind(h) == MediaKind::Heif;
}

bool isAvif(QByteArrayView h)
{
    return mediaKind(h) == MediaKind::Avif;
}

// The camera RAW files that start with a signature of their own: Canon's CR3 (an ISO media file
// of brand "crx "), Fujifilm's RAF, Olympus's ORF, Panasonic's RW2, Canon's CRW, Sigma's X3F and
// Minolta's MRW. The other RAW files are TIFF files by their content (DNG, NEF, CR2, ARW...), so
// only their extension tells them from a TIFF.
bool isCameraRaw(QByteArrayView h)
{
    // A CR3's ftyp box is held to the lengths a HEIF's is (see mediaKind), which keeps it clear
    // of the other signatures: a JPEG marker before "ftypcrx " is a JPEG.
    const bool crx = h.size() >= 12 && h.sliced(4, 8) == QByteArrayView("ftypcrx ") &&
                     qFromBigEndian<quint32>(h.data()) >= 16 && qFromBigEndian<quint32>(h.data()) <= 4096;
    const bool crw = h.size() >= 14 && h.startsWith("II") && h.sliced(6, 8) == QByteArrayView("HEAPCCDR");
    return crx || crw || h.startsWith("FUJIFILMCCD-RAW ") || h.startsWith("IIRO") || h.startsWith("IIRS") ||
           h.startsWith("MMOR") || h.startsWith(QByteArrayView("IIU\0", 4)) || h.startsWith("FOVb") ||
           h.startsWith(QByteArrayView("\0MRM", 4));
}

// Icons and cursors have no signature worth trusting (a few zero bytes), so they are known only
// by their extension. Sony's and Canon's cameras name their HEIF photos .HIF. WebP comes after
// HEIF and AVIF, as the image dialog names them; its signature and theirs cannot both match.
// Camera RAW comes last, so that its signatures are asked first; none of them is another format's.
const std::array<PictureFormat, 14> formats{{
    // extensions, name, picture, Qt's format, recognises, libheif, phone photo, camera RAW
    {u"bmp", u"BMP", u"a BMP picture", "bmp", isBmp},
    {u"xpm", u"XPM", u"an XPM picture", "xpm", isXpm},
    {u"png", u"PNG", u"a PNG picture", "png", isPng},
    {u"pbm;pgm;ppm", u"PBM, PGM, PPM", u"a PBM, PGM or PPM picture", "ppm", isAnyMap},
    {u"ico", u"ICO", u"an icon", "ico", never},
    {u"icns", u"ICNS", u"an Apple icon", "icns", never},
    {u"cur", u"CUR", u"a cursor", "cur", never},
    {u"jpg;jpeg;jpe;jfif", u"JPEG", u"a JPEG picture", "jpeg", isJpeg},
    {u"tif;tiff", u"TIFF", u"a TIFF picture", "tiff", isTiff},
    {u"gif", u"GIF", u"a GIF picture", "gif", isGif},
    {u"heic;heif;hif", u"HEIC, HEIF", u"a HEIF picture", "heif", isHeif, true, true},
    {u"avif", u"AVIF", u"an AVIF picture", "avif", isAvif, true, true},
    {u"webp", u"WebP", u"a WebP picture", "webp", isWebp, false, true},
    {cameraRawExtensions, u"Camera RAW", u"a camera RAW picture", "raw", isCameraRaw, false, false, true},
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
    // From the last format to the first: the formats with strong signatures (WebP, AVIF, HEIF,
    // GIF, TIFF, JPEG) are asked before the weak two-byte ones (PNM, BMP) that plain text could
    // match.
    for (const PictureFormat &format : formats | std::views::reverse) {
        if (format.recognises(header))
            return &format;
    }
    return nullptr;
}

} // namespace kez

#include "tiffthumbnail.h"

#include "orientation.h"
#include "tiffnumbers.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace kez {

namespace {

// Cameras list a handful of directories of a few dozen entries each; more is a damaged file, or
// one made to keep a reader busy.
constexpr int mostDirectories = 32;
constexpr qint64 mostEntries = 512;
constexpr qint64 mostSubDirectories = 8;
// Strips of a thumbnail: even one strip a row, a 640-row picture.
constexpr qint64 mostStrips = 640;
// A thumbnail larger than this is no thumbnail, whatever its directory claims (a 640 × 480 one
// in 8-bit RGB is 900 KiB); and no more than twice as much is read of all the thumbnails listed.
constexpr qint64 largestThumbnailBytes = 1024 * 1024;
constexpr qint64 thumbnailBytesRead = 2 * largestThumbnailBytes;
constexpr int smallestThumbnailSide = 100;

enum Tag : quint16 {
    imageWidth = 256,
    imageLength = 257,
    bitsPerSample = 258,
    compression = 259,
    photometric = 262,
    orientationTag = 274,
    stripOffsets = 273,
    samplesPerPixel = 277,
    stripByteCounts = 279,
    planarConfiguration = 284,
    subDirectories = 330,
    jpegOffset = 513,
    jpegLength = 514,
};

// An entry of a directory: its type and count, and its value, or the offset of its values when
// they take more than four bytes.
struct Entry
{
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value;
};

class TiffWalker
{
public:
    TiffWalker(qint64 fileSize, const ReadBytes &read)
        : m_fileSize(fileSize)
        , m_read(read)
    {
    }

    // The offset of the first directory, once the header is read; none when it is no TIFF one.
    std::optional<qint64> firstDirectory()
    {
        const QByteArray header = readWithin(0, 8);
        const std::optional<TiffByteOrder> order = TiffByteOrder::of(header);
        if (!order)
            return std::nullopt;
        m_order = *order;
        // TIFF's 42, and the marks some camera makers put there instead (Olympus, Panasonic).
        const quint32 mark = u16(header, 2);
        if (mark != 42 && mark != 0x4F52 && mark != 0x5352 && mark != 0x55)
            return std::nullopt;
        return u32(header, 4);
    }

    std::optional<quint32> orientation()
    {
        const std::optional<qint64> first = firstDirectory();
        std::map<quint16, Entry> entries;
        if (!first || *first < 8 || directory(*first, entries) < 0)
            return std::nullopt;
        return number(entries, orientationTag);
    }

    std::vector<TiffPicture> pictures()
    {
        const std::optional<qint64> first = firstDirectory();
        if (!first)
            return {};
        std::vector<TiffPicture> found;
        std::deque<qint64> pending{*first};
        std::set<qint64> visited;
        while (!pending.empty() && int(visited.size()) < mostDirectories) {
            const qint64 at = pending.front();
            pending.pop_front();
            if (at < 8 || !visited.insert(at).second)
                continue;
            std::map<quint16, Entry> entries;
            const qint64 next = directory(at, entries);
            if (next < 0)
                continue;
            pending.push_back(next);
            for (const quint32 sub : values(entries, subDirectories, mostSubDirectories))
                pending.push_back(sub);
            if (const std::optional<TiffPicture> picture = pictureOf(entries))
                found.push_back(*picture);
        }
        return found;
    }

private:
    QByteArray readWithin(qint64 offset, qint64 count) const
    {
        if (offset < 0 || count < 0 || offset > m_fileSize || count > m_fileSize - offset)
            return {};
        QByteArray bytes = m_read(offset, count);
        return bytes.size() == count ? bytes : QByteArray();
    }

    quint32 u16(const QByteArray &bytes, qsizetype at) const { return m_order->u16(bytes, at); }
    quint32 u32(const QByteArray &bytes, qsizetype at) const { return m_order->u32(bytes, at); }

    // Reads the entries of the directory at offset at; gives the offset of the next directory
    // (0 when none), or -1 when the directory cannot be read.
    qint64 directory(qint64 at, std::map<quint16, Entry> &entries) const
    {
        const QByteArray countBytes = readWithin(at, 2);
        if (countBytes.isEmpty())
            return -1;
        const qint64 count = u16(countBytes, 0);
        if (count > mostEntries)
            return -1;
        const QByteArray bytes = readWithin(at + 2, count * 12 + 4);
        if (bytes.isEmpty())
            return -1;
        for (qint64 e = 0; e < count; ++e) {
            const qsizetype entry = qsizetype(e * 12);
            entries.try_emplace(
                quint16(u16(bytes, entry)),
                Entry{quint16(u16(bytes, entry + 2)), u32(bytes, entry + 4), bytes.mid(entry + 8, 4)});
        }
        return u32(bytes, qsizetype(count * 12));
    }

    // The numbers of a tag of a directory, shorts or longs, up to most of them; none when it has
    // more, or holds another type, or its values lie outside the file.
    std::vector<quint32> values(const std::map<quint16, Entry> &entries, quint16 tag, qint64 most) const
    {
        const auto found = entries.find(tag);
        if (found == entries.end())
            return {};
        const Entry &entry = found->second;
        // SHORT, or LONG and IFD, which sub-directories are listed as.
        const int size = entry.type == 3 ? 2 : entry.type == 4 || entry.type == 13 ? 4 : 0;
        if (size == 0 || entry.count == 0 || entry.count > most)
            return {};
        const qint64 length = qint64(entry.count) * size;
        const QByteArray bytes = length <= 4 ? entry.value : readWithin(u32(entry.value, 0), length);
        if (bytes.size() < length)
            return {};
        std::vector<quint32> numbers;
        for (qint64 i = 0; i < entry.count; ++i)
            numbers.push_back(size == 2 ? u16(bytes, qsizetype(i * 2)) : u32(bytes, qsizetype(i * 4)));
        return numbers;
    }

    std::optional<quint32> number(const std::map<quint16, Entry> &entries, quint16 tag) const
    {
        const std::vector<quint32> numbers = values(entries, tag, 1);
        return numbers.empty() ? std::nullopt : std::optional(numbers.front());
    }

    // The picture a directory lists, when it is a JPEG or 8-bit RGB one within the file.
    std::optional<TiffPicture> pictureOf(const std::map<quint16, Entry> &entries) const
    {
        const auto within = [this](TiffPicture picture) -> std::optional<TiffPicture> {
            if (picture.length <= 0 || picture.offset <= 0 || picture.offset > m_fileSize ||
                picture.length > m_fileSize - picture.offset)
                return std::nullopt;
            return picture;
        };
        // A JPEG named as the Exif thumbnail is; the directory's size may be another picture's.
        const std::optional<quint32> jpegAt = number(entries, jpegOffset);
        const std::optional<quint32> jpegBytes = number(entries, jpegLength);
        if (jpegAt && jpegBytes)
            return within({*jpegAt, *jpegBytes, true, {}});

        const QSize size(int(number(entries, imageWidth).value_or(0)),
                         int(number(entries, imageLength).value_or(0)));
        const std::vector<quint32> offsets = values(entries, stripOffsets, mostStrips);
        const std::vector<quint32> lengths = values(entries, stripByteCounts, mostStrips);
        if (size.isEmpty() || offsets.empty() || offsets.size() != lengths.size())
            return std::nullopt;
        const quint32 packing = number(entries, compression).value_or(1);
        const quint32 colours = number(entries, photometric).value_or(0);
        // JPEG in one strip (old style, 6, or new, 7), in colour: not the sensor's data, which
        // some files store as lossless JPEG with a photometric of their own.
        if (packing == 6 || packing == 7) {
            if (offsets.size() != 1 || (colours != 2 && colours != 6))
                return std::nullopt;
            return within({offsets.front(), lengths.front(), true, size});
        }
        const std::vector<quint32> bits = values(entries, bitsPerSample, 3);
        const bool eightBits =
            !bits.empty() && std::all_of(bits.begin(), bits.end(), [](quint32 b) { return b == 8; });
        if (packing != 1 || colours != 2 || number(entries, samplesPerPixel).value_or(1) != 3 || !eightBits ||
            number(entries, planarConfiguration).value_or(1) != 1)
            return std::nullopt;
        // Its rows as one run of bytes: strips one after another.
        qint64 end = offsets.front();
        for (size_t i = 0; i < offsets.size(); ++i) {
            if (offsets[i] != end)
                return std::nullopt;
            end += lengths[i];
        }
        const qint64 pixels = qint64(size.width()) * size.height() * 3;
        if (end - offsets.front() < pixels)
            return std::nullopt;
        return within({offsets.front(), pixels, false, size});
    }

    const qint64 m_fileSize;
    const ReadBytes &m_read;
    std::optional<TiffByteOrder> m_order; // once the header is read
};

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Whether a JPEG goes on to its end marker, after which some files pad it: a cut-off one decodes
// to a picture grey from where it was cut, which is not the photo.
bool wholeJpeg(const QByteArray &jpeg)
{
    qsizetype end = jpeg.size();
    while (end > 0 && jpeg[end - 1] == '\0')
        --end;
    return end >= 4 && jpeg[end - 2] == '\xFF' && jpeg[end - 1] == '\xD9';
}

// A picture of 8-bit RGB pixels, row after row without padding.
QImage rgbPicture(const QByteArray &pixels, QSize size)
{
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                  qsizetype(size.width()) * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace

std::vector<TiffPicture> tiffPictures(qint64 fileSize, const ReadBytes &read)
{
    return TiffWalker(fileSize, read).pictures();
}

std::optional<quint32> tiffOrientation(qint64 fileSize, const ReadBytes &read)
{
    return TiffWalker(fileSize, read).orientation();
}

std::optional<EmbeddedPreview> findRawThumbnail(qint64 fileSize, const ReadBytes &read, QSize photo,
                                                QImageIOHandler::Transformations photoUpright,
                                                qint64 previewBytes, qint64 minimumPhotoPixels)
{
    if (area(photo) < minimumPhotoPixels)
        return std::nullopt;
    std::optional<EmbeddedPreview> best;
    qint64 toRead = thumbnailBytesRead;
    for (const TiffPicture &picture : tiffPictures(fileSize, read)) {
        // The preview the photo is decoded from, or another as large, is no thumbnail.
        if (picture.length > std::min(largestThumbnailBytes, toRead) ||
            (previewBytes > 0 && picture.length >= previewBytes))
            continue;
        if (!picture.size.isEmpty() && area(picture.size) >= area(photo))
            continue;
        toRead -= picture.length;
        const QByteArray bytes = read(picture.offset, picture.length);
        if (bytes.size() != picture.length || (picture.jpeg && !wholeJpeg(bytes)))
            continue;
        std::optional<EmbeddedPreview> thumbnail =
            picture.jpeg ? jpegPreview(bytes, photo, photoUpright)
                         : bitmapPreview(rgbPicture(bytes, picture.size), photo, photoUpright);
        if (!thumbnail || std::max(thumbnail->size.width(), thumbnail->size.height()) < smallestThumbnailSide)
            continue;
        // A JPEG of another size than its directory lists it at is not the picture listed.
        if (picture.jpeg && !picture.size.isEmpty() &&
            uprightSize(thumbnail->size, thumbnail->upright) != picture.size)
            continue;
        if (!best || area(thumbnail->size) > area(best->size))
            best = std::move(thumbnail);
    }
    return best;
}

} // namespace kez

#pragma once

// JPEG files that carry smaller pictures of themselves, as cameras and phones write them: an
// Exif thumbnail, and a large preview after the photo that the Multi-Picture Format index names.

#include "dngwriter.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace fixtures {

namespace previews {

inline void put16(QByteArray &bytes, quint16 value)
{
    uchar be[2];
    qToBigEndian(value, be);
    bytes.append(reinterpret_cast<const char *>(be), 2);
}

inline void put32(QByteArray &bytes, quint32 value)
{
    uchar be[4];
    qToBigEndian(value, be);
    bytes.append(reinterpret_cast<const char *>(be), 4);
}

// A directory entry of a big-endian TIFF structure: tag, type, count and value.
inline void putEntry(QByteArray &bytes, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    put16(bytes, tag);
    put16(bytes, type);
    put32(bytes, count);
    if (type == 3) {
        put16(bytes, quint16(value));
        put16(bytes, 0);
    } else {
        put32(bytes, value);
    }
}

inline QByteArray segment(quint8 marker, const QByteArray &data)
{
    QByteArray bytes("\xFF");
    bytes.append(char(marker));
    put16(bytes, quint16(data.size() + 2));
    return bytes + data;
}

} // namespace previews

// A JPEG of photo whose Exif data holds orientation (none when 0) and thumbnail (none when
// null), and whose Multi-Picture Format index names large (none when null), put after the photo.
inline QByteArray jpegWithPreviews(const QImage &photo, int orientation, const QImage &thumbnail,
                                   const QImage &large)
{
    using namespace previews;
    const QByteArray main = jpegOf(photo);
    QByteArray app1;
    if (orientation != 0 || !thumbnail.isNull()) {
        const QByteArray small = thumbnail.isNull() ? QByteArray() : jpegOf(thumbnail);
        QByteArray tiff("MM\0*\0\0\0\x08", 8);
        const int first = orientation != 0 ? 1 : 0;
        const quint32 second = 8 + 2 + 12 * first + 4;
        put16(tiff, quint16(first));
        if (first)
            putEntry(tiff, 0x0112, 3, 1, quint32(orientation));
        put32(tiff, small.isEmpty() ? 0 : second);
        if (!small.isEmpty()) {
            put16(tiff, 2);
            putEntry(tiff, 0x0201, 4, 1, second + 2 + 24 + 4);
            putEntry(tiff, 0x0202, 4, 1, quint32(small.size()));
            put32(tiff, 0);
            tiff += small;
        }
        app1 = segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
    }
    if (large.isNull())
        return main.left(2) + app1 + main.mid(2);

    const QByteArray preview = jpegOf(large);
    // The index is of fixed length: where the preview lands is known before it is written.
    constexpr int indexLength = 2 + 2 + 4 + 8 + 2 + 3 * 12 + 4 + 2 * 16;
    const qint64 indexAt = 2 + app1.size() + 4 + 4;
    const qint64 photoLength = main.size() + app1.size() + indexLength;
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    put16(tiff, 3);
    putEntry(tiff, 0xB000, 7, 4, 0x30313030); // version "0100"
    putEntry(tiff, 0xB001, 4, 1, 2);
    putEntry(tiff, 0xB002, 7, 32, 8 + 2 + 3 * 12 + 4);
    put32(tiff, 0);
    // The photo, then the preview.
    put32(tiff, 0x20030000);
    put32(tiff, quint32(photoLength));
    put32(tiff, 0);
    put32(tiff, 0);
    put32(tiff, 0x00010002);
    put32(tiff, quint32(preview.size()));
    put32(tiff, quint32(photoLength - indexAt));
    put32(tiff, 0);
    const QByteArray app2 = segment(0xE2, QByteArray("MPF\0", 4) + tiff);
    Q_ASSERT(app2.size() == indexLength);
    return main.left(2) + app1 + app2 + main.mid(2) + preview;
}

// file with the frame header of the JPEG that starts at jpegAt claiming size, over the data it has.
inline QByteArray claimingFrame(QByteArray file, qsizetype jpegAt, QSize size)
{
    const qsizetype frame = file.indexOf("\xFF\xC0", jpegAt);
    if (frame < 0)
        throw std::runtime_error("no frame header to change");
    qToBigEndian(quint16(size.height()), file.data() + frame + 5);
    qToBigEndian(quint16(size.width()), file.data() + frame + 7);
    return file;
}

// file with the entropy data of the JPEG that starts at jpegAt made corrupt in its middle third:
// stuffed 0xFF bytes, which no Huffman code is, as a damaged copy holds them.
inline QByteArray corruptScan(QByteArray file, qsizetype jpegAt)
{
    const qsizetype scan = file.indexOf("\xFF\xDA", jpegAt);
    const qsizetype data = scan + 2 + qFromBigEndian<quint16>(file.constData() + scan + 2);
    const qsizetype end = file.indexOf("\xFF\xD9", data);
    const qsizetype third = (end - data) / 3 / 2 * 2;
    if (scan < 0 || end < 0 || third < 2)
        throw std::runtime_error("no entropy data to corrupt");
    file.replace(data + third, third, QByteArray("\xFF\x00", 2).repeated(third / 2));
    return file;
}

} // namespace fixtures

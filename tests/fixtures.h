#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

// Small pictures made at run time, next to the tests that need them.
namespace fixtures {

// The texts of a photo list's entries, in order.
template <typename List> QStringList textsOf(const List &list)
{
    QStringList texts;
    for (qsizetype i = 0; i < list.count(); ++i)
        texts.append(list.text(i));
    return texts;
}

// While it lives, a write past this many bytes fails part-way (EFBIG), as on a full disk,
// whoever runs the test: root ignores permissions, but not this limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    [[nodiscard]] bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_savedSignal)(int) = nullptr;
    bool m_set = false;
};

inline QImage solid(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes a picture in Qt's format (which need not match the file's extension); gives the path.
inline QString writePicture(const QString &path, const QByteArray &format, QSize size = {8, 6},
                            QColor colour = Qt::red)
{
    QImageWriter writer(path, format);
    if (!writer.write(solid(size, colour)))
        qFatal("cannot write fixture %s: %s", qPrintable(path), qPrintable(writer.errorString()));
    return path;
}

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// A one-pixel red GIF: Qt reads GIF but cannot write it.
inline const QByteArray onePixelGif = QByteArray::fromHex("474946383961010001008000"
                                                          "00ff0000000000"
                                                          "2c00000000010001000002024401003b");

// A portable pixmap header that claims width × height pixels and holds no pixel data.
inline QByteArray pictureHeaderClaiming(int width, int height)
{
    return QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1();
}

// A picture red in its first half and blue in its second: its left and right halves, split
// Qt::Horizontal, or its top and bottom ones, split Qt::Vertical.
inline QImage redThenBlue(QSize size, Qt::Orientation split)
{
    QImage image = solid(size, Qt::red);
    const QRect second = split == Qt::Horizontal
                             ? QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height())
                             : QRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2);
    for (int y = second.top(); y <= second.bottom(); ++y) {
        for (int x = second.left(); x <= second.right(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    return image;
}

// Whether the picture is red near its top and blue near its bottom, as redThenBlue split
// Qt::Vertical is: upright, neither turned nor mirrored.
inline bool redAboveBlue(const QImage &image)
{
    const QColor top = image.pixelColor(image.width() / 2, image.height() / 8);
    const QColor bottom = image.pixelColor(image.width() / 2, image.height() * 7 / 8);
    return top.red() > 200 && top.blue() < 60 && bottom.blue() > 200 && bottom.red() < 60;
}

// Exif data that holds only an orientation tag (1 to 8; 6 asks for a quarter turn clockwise):
// "Exif", two zero bytes, a big-endian TIFF header and one directory entry, orientation (0x0112).
inline QByteArray exifOrientation(quint16 orientation)
{
    QByteArray value(2, '\0');
    qToBigEndian(orientation, value.data());
    return QByteArray::fromHex("457869660000"
                               "4d4d002a00000008"
                               "000101120003"
                               "00000001") +
           value + QByteArray::fromHex("000000000000");
}

// A JPEG stored at the given size whose orientation tag asks for a quarter turn clockwise. Its
// left half is red and its right half blue, so that upright its top is red and its bottom blue.
inline QByteArray jpegTurnedClockwise(QSize stored)
{
    const QImage image = redThenBlue(stored, Qt::Horizontal);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg");
    // An Exif segment right after the start-of-image marker; its length counts its own two bytes.
    const QByteArray exif = exifOrientation(6);
    QByteArray length(2, '\0');
    qToBigEndian(quint16(exif.size() + 2), length.data());
    jpeg.insert(2, QByteArray::fromHex("ffe1") + length + exif);
    return jpeg;
}

// A PNG that claims width × height pixels in its header and holds no pixel data.
inline QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // Each chunk ends with the standard CRC-32 of its type and data, which the reader checks.
    const auto chunk = [&](const QByteArray &typeAndData) {
        quint32 crc = 0xffffffff;
        for (const char byte : typeAndData) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
        }
        return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(~crc);
    };
    return QByteArray::fromHex("89504e470d0a1a0a") +
           chunk("IHDR" + bigEndian(width) + bigEndian(height) + QByteArray::fromHex("0802000000")) +
           chunk("IDAT") + chunk("IEND");
}

// The standard CRC-32 that ends each PNG chunk.
inline quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A whole PNG, black, in RGB at 8 or 16 bits a channel, that decodes for real. Its pixel data is
// one run of zero bytes, deflated by hand as a literal and then copies of 258 bytes from one byte
// back, so that a picture of a gigabyte takes a few megabytes here.
inline QByteArray blackPng(QSize size, int bitsPerChannel = 8)
{
    const qint64 rowBytes = 1 + qint64(size.width()) * 3 * bitsPerChannel / 8; // filter byte first
    const qint64 total = rowBytes * size.height();

    QByteArray deflated;
    quint64 pending = 0;
    int pendingBits = 0;
    const auto put = [&](quint32 value, int bits) {
        pending |= quint64(value) << pendingBits;
        for (pendingBits += bits; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            deflated.append(char(pending & 0xff));
    };
    // Huffman codes are stored from their most significant bit.
    const auto code = [&](quint32 value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit)
            put((value >> bit) & 1, 1);
    };
    constexpr quint32 literalZero = 0x30, length258 = 0xc5, distanceOne = 0, endOfBlock = 0;
    put(1, 1); // the last block
    put(1, 2); // with the fixed codes
    code(literalZero, 8);
    qint64 left = total - 1;
    for (; left >= 258; left -= 258) {
        code(length258, 8);
        code(distanceOne, 5);
    }
    for (; left > 0; --left)
        code(literalZero, 8);
    code(endOfBlock, 7);
    if (pendingBits > 0)
        deflated.append(char(pending & 0xff));
    // Over zeros the Adler-32 sum stays 1 and its second sum counts the bytes.
    const quint32 adler = quint32(total % 65521) << 16 | 1;
    const QByteArray zlib = QByteArray::fromHex("7801") + deflated + bigEndian32(adler);

    const auto chunk = [](const QByteArray &typeAndData) {
        return bigEndian32(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian32(crc32(typeAndData));
    };
    const QByteArray header = bigEndian32(size.width()) + bigEndian32(size.height()) + char(bitsPerChannel) +
                              QByteArray::fromHex("02000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR" + header) + chunk("IDAT" + zlib) +
           chunk("IEND");
}

// A GIF whose screen descriptor gives canvas and whose one frame, at the top left, is frame;
// the frame holds a single pixel of data.
inline QByteArray gifOf(QSize canvas, QSize frame)
{
    // After the canvas: a table of two colours (red, black).
    const QByteArray screen = "GIF89a" + littleEndian16(canvas.width()) + littleEndian16(canvas.height()) +
                              QByteArray::fromHex("800000ff0000000000");
    // The frame's place and size, then the compressed pixel and the end of the file.
    const QByteArray image = QByteArray::fromHex("2c00000000") + littleEndian16(frame.width()) +
                             littleEndian16(frame.height()) + QByteArray::fromHex("0002024401003b");
    return screen + image;
}

// An icon (or a cursor) with one entry, whose directory claims the size given and which holds
// picture, a PNG or a bitmap, as it stands.
inline QByteArray iconHolding(const QByteArray &picture, QSize claimed = {16, 16}, bool cursor = false)
{
    const QByteArray header =
        QByteArray::fromHex("0000") + littleEndian16(cursor ? 2 : 1) + littleEndian16(1);
    // Width and height (0 for 256), no palette, 1 plane, 32 bits a pixel, the picture's length
    // and where it starts: right after this entry.
    const QByteArray sides = QByteArray(1, char(claimed.width() % 256)) + char(claimed.height() % 256);
    const QByteArray entry = sides + QByteArray::fromHex("000001002000") + littleEndian32(picture.size()) +
                             littleEndian32(header.size() + 16);
    return header + entry + picture;
}

// An animated WebP whose VP8X chunk declares canvas and whose one frame, at the top left, is a
// single pixel as Qt's writer encodes it: about a hundred bytes.
inline QByteArray animatedWebp(QSize canvas)
{
    QByteArray still;
    QBuffer buffer(&still);
    buffer.open(QIODevice::WriteOnly);
    if (!solid({1, 1}).save(&buffer, "webp", 100))
        qFatal("cannot encode a WebP frame");
    // After "RIFF", its length and "WEBP", the still file holds only its frame's chunk.
    const QByteArray frame = still.mid(12);
    const auto side = [](int length) { return littleEndian32(quint32(length - 1)).first(3); };
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        return type + littleEndian32(quint32(data.size())) + data + QByteArray(data.size() % 2, '\0');
    };
    // Flags: an animation (2) with alpha (0x10), then three reserved bytes. A frame: its place,
    // its width and height less 1, its duration, and its flags.
    const QByteArray header = QByteArray::fromHex("12000000") + side(canvas.width()) + side(canvas.height());
    const QByteArray animation = QByteArray(6, '\0');
    const QByteArray placed =
        QByteArray(6, '\0') + side(1) + side(1) + QByteArray::fromHex("64000000") + frame;
    const QByteArray body = "WEBP" + chunk("VP8X", header) + chunk("ANIM", animation) + chunk("ANMF", placed);
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

// A still WebP of stored, as Qt's writer encodes it, in the extended form that carries Exif data:
// a VP8X chunk that flags them, the picture's chunk, then an EXIF chunk holding exif as it stands
// (a TIFF structure, or one after the mark "Exif" and two zero bytes, as some writers keep it).
inline QByteArray webpWithExif(const QImage &stored, const QByteArray &exif)
{
    QByteArray simple;
    QBuffer buffer(&simple);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "webp"))
        qFatal("Qt cannot write WebP: is its image formats plugin installed?");
    // After "RIFF", its length and "WEBP", the simple file holds only its picture's chunk.
    const QByteArray picture = simple.mid(12);
    const auto side = [](int length) { return littleEndian32(quint32(length - 1)).first(3); };
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        return type + littleEndian32(quint32(data.size())) + data + QByteArray(data.size() % 2, '\0');
    };
    // Flags: Exif data (8), then three reserved bytes, then the canvas.
    const QByteArray header = QByteArray::fromHex("08000000") + side(stored.width()) + side(stored.height());
    const QByteArray body = "WEBP" + chunk("VP8X", header) + picture + chunk("EXIF", exif);
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

// An Apple icon holding png as its 128 × 128 picture, whatever the PNG's own size.
inline QByteArray appleIconHolding(const QByteArray &png)
{
    const QByteArray entry = "ic07" + bigEndian32(8 + png.size()) + png;
    return "icns" + bigEndian32(8 + entry.size()) + entry;
}

} // namespace fixtures

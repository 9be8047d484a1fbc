#pragma once

#include "failure.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

// Small pictures made at run time, next to the tests that need them.
namespace fixtures {

// The message of the failure that reading throws, or an empty text when it reads the picture.
template <typename Read> QString failureOf(Read read)
{
    try {
        (void)read();
        return {};
    } catch (const kez::Failure &failure) {
        return failure.message();
    }
}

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

// A JPEG stored at the given size whose orientation tag asks for a quarter turn clockwise. Its
// left half is red and its right half blue, so that upright its top is red and its bottom blue.
inline QByteArray jpegTurnedClockwise(QSize stored)
{
    QImage image = solid(stored, Qt::red);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = stored.width() / 2; x < stored.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg");
    // An Exif segment right after the start-of-image marker: a big-endian TIFF header and one
    // directory entry, orientation (0x0112) = 6.
    jpeg.insert(2, QByteArray::fromHex("ffe10022457869660000"
                                       "4d4d002a00000008"
                                       "0001011200030000000100060000"
                                       "00000000"));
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

} // namespace fixtures

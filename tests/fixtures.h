#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

// Small pictures made at run time, next to the tests that need them.
namespace fixtures {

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

} // namespace fixtures

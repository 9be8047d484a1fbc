/*
 * Reads picture files into memory and decodes them from there, so that a caller can time the
 * decoding apart from the disk. The content, not the file name, picks the decoder: libheif for the
 * formats marked as its own, QImageReader for the rest.
 */
#include "decoding.h"

#include "failure.h"
#include "heifreader.h"
#include "pictureformats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace bench {
namespace {

// libheif's own decode, with its default of turning the picture upright, through the program's
// reader of it, which sets only limits these photos stay within; null when it fails.
QImage decodeWithLibheif(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    try {
        return kez::HeifPicture(buffer, {}).decode();
    } catch (const kez::Failure &) {
        return {};
    }
}

} // namespace

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

bool decodedByLibheif(const QByteArray &file)
{
    const kez::PictureFormat *format = kez::formatForContent(file);
    // Content of no known format gives null, counts as not libheif's and so goes to Qt's reader.
    return format && format->libheif;
}

QSize pictureSize(const QByteArray &file)
{
    if (decodedByLibheif(file))
        return decodeWithLibheif(file).size();
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decode(const QByteArray &file, QSize scaledSize)
{
    if (decodedByLibheif(file)) {
        const QImage whole = decodeWithLibheif(file);
        // Ignoring the aspect ratio gives exactly the size asked for. The default QSize is
        // invalid, which leaves the picture whole.
        return scaledSize.isValid() && !whole.isNull()
                   ? whole.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   : whole;
    }
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size has to be set before read(), which does the decoding.
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

} // namespace bench

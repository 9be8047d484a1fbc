#include "decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace bench {

QSize coverSize(QSize picture, QSize screen)
{
    // factor = max(sw / pw, sh / ph), worked in integers so that an exact fit such as 4000 to
    // 1920 does not come out one pixel larger through rounding.
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 sw = screen.width(), sh = screen.height();
    if (sw >= pw || sh >= ph)
        return picture;
    if (sw * ph >= sh * pw)
        return {int(sw), int((ph * sw + pw - 1) / pw)};
    return {int((pw * sh + ph - 1) / ph), int(sh)};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QSize pictureSize(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decode(const QByteArray &file, QSize scaledSize)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

} // namespace bench

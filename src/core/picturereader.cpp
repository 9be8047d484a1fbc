#include "picturereader.h"

#include "failure.h"
#include "filemessages.h"
#include "pathrules.h"
#include "pictureformats.h"

#include <QFile>
#include <QImageReader>

namespace kez {

namespace {

const PictureFormat &chooseFormat(const QString &path, QFile &file)
{
    // Without its dot; a name that ends with a dot has no extension either.
    const QString ext = extension(path).mid(1);
    if (!ext.isEmpty()) {
        // The extension alone decides: a PNG named x.jpg goes to the JPEG reader and fails there.
        if (const PictureFormat *format = formatForExtension(ext))
            return *format;
        throw Failure(QStringLiteral("Unknown picture extension"));
    }
    if (const PictureFormat *format = formatForContent(file.peek(headerSize)))
        return *format;
    throw Failure(QStringLiteral("Unknown picture format"));
}

void refuseHugePicture(const QImageReader &reader)
{
    constexpr qint64 bytesPerPixel = 4;
    constexpr qint64 limit = qint64(pictureMemoryLimitMiB) * 1024 * 1024;
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * bytesPerPixel > limit) {
        throw Failure(QStringLiteral("The picture is too large to show (%1 × %2 pixels)")
                          .arg(size.width())
                          .arg(size.height()));
    }
}

} // namespace

QImage readPicture(const QString &path)
{
    // Qt's own limit, for readers that cannot tell the size before decoding.
    static const bool limitSet = (QImageReader::setAllocationLimit(pictureMemoryLimitMiB), true);
    Q_UNUSED(limitSet);

    // The file is opened before the format is chosen, so a missing file always reports that.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw Failure(unableToOpen(path));

    QImageReader reader(&file, chooseFormat(path, file).qtFormat);
    reader.setDecideFormatFromContent(false);
    refuseHugePicture(reader);
    QImage picture = reader.read();
    if (picture.isNull())
        throw Failure(reader.errorString());
    return picture;
}

} // namespace kez

#include "picturereader.h"

#include "failure.h"
#include "filemessages.h"
#include "pathrules.h"
#include "pictureformats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <optional>
#include <utility>

namespace kez {

namespace {

constexpr qint64 memoryLimit = qint64(pictureMemoryLimitMiB) * 1024 * 1024;

const PictureFormat &chooseFormat(const QString &path, QIODevice &content)
{
    // Without its dot; a name that ends with a dot has no extension either.
    const QString ext = extension(path).mid(1);
    if (!ext.isEmpty()) {
        // The extension alone decides: a PNG named x.jpg goes to the JPEG reader and fails there.
        if (const PictureFormat *format = formatForExtension(ext))
            return *format;
        throw Failure(QStringLiteral("Unknown picture extension"));
    }
    if (const PictureFormat *format = formatForContent(content.peek(headerSize)))
        return *format;
    throw Failure(QStringLiteral("Unknown picture format"));
}

void refuseHugePicture(const QImageReader &reader)
{
    constexpr qint64 bytesPerPixel = 4;
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * bytesPerPixel > memoryLimit) {
        throw Failure(QStringLiteral("The picture is too large to show (%1 × %2 pixels)")
                          .arg(size.width())
                          .arg(size.height()));
    }
}

} // namespace

LoadedPicture readPicture(const QString &path, const DecodeTarget &target)
{
    // Qt's own limit, for readers that cannot tell the size before decoding. Its default of
    // 128 MiB would refuse a 45-megapixel photo decoded whole.
    static const bool limitSet = (QImageReader::setAllocationLimit(pictureMemoryLimitMiB), true);
    Q_UNUSED(limitSet);

    // The file is opened before the format is chosen, so a missing file always reports that.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw Failure(unableToOpen(path));
    // Taken before reading, so that a change made while the file is read shows as a new stamp.
    const std::optional<FileStamp> stamp = fileStamp(file.handle());
    if (!stamp)
        throw Failure(unableToOpen(path));

    // The file is read in one go and decoded from memory, much faster than through the many
    // small reads of a reader. A file that cannot be held so (a device, or one larger than any
    // picture shown) is decoded as it is read.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QIODevice *content = &file;
    if (!file.isSequential() && file.size() <= memoryLimit) {
        bytes = file.readAll();
        buffer.open(QIODevice::ReadOnly);
        content = &buffer;
    }

    QImageReader reader(content, chooseFormat(path, *content).qtFormat);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    refuseHugePicture(reader);

    // The reader scales in the file's own orientation and turns the picture afterwards, so
    // only the scaled picture is ever turned.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize decoded = decodeSize(upright, target);
    if (decoded != upright)
        reader.setScaledSize(turned ? decoded.transposed() : decoded);

    QImage image = reader.read();
    if (image.isNull())
        throw Failure(reader.errorString());
    // Some readers cannot tell the size before decoding; those always decode whole.
    const QSize size = upright.isValid() ? upright : image.size();
    return {{std::move(image), size, {}}, *stamp};
}

} // namespace kez

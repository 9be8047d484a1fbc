#include "picturereader.h"

#include "failure.h"
#include "filemessages.h"
#include "pathrules.h"
#include "pictureformats.h"

#include <QFile>
#include <QImageReader>

#include <optional>
#include <utility>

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

    // Decoded as it is read, through the reader's small reusable buffer: reading the whole file
    // into fresh memory first measured twice as slow, the new pages costing more than the reads.
    QImageReader reader(&file, chooseFormat(path, file).qtFormat);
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

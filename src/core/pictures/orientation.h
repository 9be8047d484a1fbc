#pragma once

#include "readbytes.h"

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

#include <optional>

namespace kez {

// How a picture stands: the orientation tag of its Exif data, and the turn and mirroring that set
// it upright.

// Whether an orientation tag holds one of the eight orientations there are; any other value is
// no orientation.
[[nodiscard]] constexpr bool validOrientation(qint64 tag)
{
    return tag >= 1 && tag <= 8;
}

// The orientation tag (1 to 8) of a JPEG's Exif data, or none when it has no Exif data, no such
// tag, or one of another value.
[[nodiscard]] std::optional<int> jpegExifOrientation(QByteArrayView jpeg);

// The same for a WebP of fileSize bytes, read through read, whose Exif data stand in a chunk of
// their own, most often after the picture's. None for an animation, which is never turned.
[[nodiscard]] std::optional<int> webpExifOrientation(qint64 fileSize, const ReadBytes &read);

// The turn and mirroring an Exif orientation tag (1 to 8) asks for; none for any other value.
[[nodiscard]] QImageIOHandler::Transformations exifTransformation(int orientation);

// The size of a picture stored at stored once turned and mirrored as transformation asks.
[[nodiscard]] QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation);

// The part of a picture stored at stored that becomes region (in the upright picture) once turned
// and mirrored as transformation asks, within the stored picture.
[[nodiscard]] QRect storedRegion(QRect region, QSize stored, QImageIOHandler::Transformations transformation);

// The picture turned and mirrored as transformation asks, as Qt's readers do it: mirrored first,
// then turned.
[[nodiscard]] QImage transformedPicture(const QImage &picture,
                                        QImageIOHandler::Transformations transformation);

} // namespace kez

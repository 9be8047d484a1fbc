#pragma once

#include "decodingbudget.h"
#include "filestamp.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kez {

// A part of a photo at its own size, one photo pixel to one pixel, for the view shown closer.
struct FullSizePart
{
    QImage image;
    QRect region; // the part of the upright photo the image holds
    QSize photo;  // the upright photo's size, as readPicture tells it
};

// The part region of the upright photo at path at full size, upright as readPicture sets it, read
// from the file stamp was taken of: none when another file has taken its place, or it has changed,
// since. A JPEG is decoded for that part alone, turned by its Exif orientation as Qt's reader turns
// it; every other picture is decoded whole (a camera RAW file from its largest preview, as
// readPicture reads it), and its part is then the whole photo. The memory is reserved through
// reserve. Throws Failure as readPicture does.
[[nodiscard]] std::optional<FullSizePart>
readFullSize(const QString &path, QRect region, const FileStamp &stamp, const ReserveMemory &reserve = {});

} // namespace kez

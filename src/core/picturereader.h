#pragma once

#include "decodingbudget.h"
#include "drawingrect.h"
#include "filestamp.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace kez {

// Pictures whose decode would take more than this at its peak, whatever the format's reader
// allocates, are refused with a message instead of being decoded, so that a damaged header
// claiming enormous dimensions cannot exhaust memory; 100-megapixel photos at 4 bytes a pixel
// (400 MB) still fit. It is also the most Qt's readers may allocate for one picture, which
// covers the formats whose size cannot be told before decoding, and the budget that all the
// decodes in flight share (see PicturePreloader).
inline constexpr int pictureMemoryLimitMiB = 512;
inline constexpr qint64 pictureMemoryLimitBytes = qint64(pictureMemoryLimitMiB) * 1024 * 1024;

// A picture as the view holds it: the decoded image, which may be smaller than the photo, and
// the photo's own upright size, from which the drawing rectangle is worked out.
struct Picture
{
    QImage image;
    QSize size;
};

// A picture with the stamp of the file it was read from.
struct LoadedPicture
{
    Picture picture;
    FileStamp stamp;
};

// Takes a picture of a photo that stands in for it until its decode ends.
using ShowPreview = std::function<void(const LoadedPicture &preview)>;

// Reads the picture file at path, upright as its orientation tag asks (a HEIF or AVIF file as its
// own rotation and mirroring ask, a WebP as its Exif data ask), decoded at the size that target
// needs (whole without a target). A camera RAW file is read from the largest preview it embeds,
// whose size is then the picture's, or developed at half size when that preview is not what the
// file claims. The format is chosen by the extension (any letter case), or by the content when the
// name has no extension. Only a regular file is opened, and never waited on: a folder, a FIFO, a
// device or a path holding a NUL "cannot be opened". Throws Failure with the message the user
// sees: "Unable to open file "<path>"", "Unknown picture extension", "Unknown picture format", "The
// picture is too large to show (W × H pixels)", the reader's own message, or for HEIF, AVIF and
// camera RAW one naming the file (see HeifPicture and RawPicture); when the content is a picture of
// another kind that the program reads, a line follows saying so ("The file holds a JPEG picture").
// The most memory the decode takes, held to the cap whatever the format's reader allocates, is
// reserved through reserve before it starts and kept until the picture is read. With showPreview,
// a large JPEG that carries a preview of itself (see findJpegPreviews), or a camera RAW file that
// carries a small thumbnail beside its large preview (see findRawThumbnail), first hands that
// preview to showPreview, from the same worker, before the photo is decoded.
[[nodiscard]] LoadedPicture readPicture(const QString &path, const DecodeTarget &target = {},
                                        const ReserveMemory &reserve = {},
                                        const ShowPreview &showPreview = {});

// The picture resampled smoothly to size, in its own colours whatever its pixel format, which
// Qt 6.4's QImage::scaled alone does not give for all of them (a 1-bit picture came out black
// and white).
[[nodiscard]] QImage scaledPicture(const QImage &picture, QSize size);

} // namespace kez

#pragma once

#include "decodingbudget.h"
#include "drawingrect.h"
#include "picture.h"

#include <QString>

#include <functional>

namespace kez {

// Takes a picture of a photo that stands in for it until its decode ends.
using ShowPreview = std::function<void(const LoadedPicture &preview)>;

// Reads the picture file at path, upright as its orientation tag asks (a HEIF or AVIF file as its
// own rotation and mirroring ask, a WebP as its Exif data ask), decoded at the size that target
// needs (whole without a target). A camera RAW file is read from the largest preview it embeds,
// whose size is then the picture's, or developed at half size when that preview is not what the
// file claims. The format is chosen by the extension (any letter case), or by the content when the
// name has no extension. Only a regular file is opened, and never waited on: a folder, a FIFO, a
// device or a path holding a NUL "cannot be opened". Throws a Failure whose problem says why:
// UnableToOpen, UnknownExtension, UnknownFormat, PictureTooLarge, the reader's own words
// (ReaderMessage), or for HEIF, AVIF and camera RAW one naming the file (see HeifPicture and
// RawPicture); when the content is a picture of another kind that the program reads, the problem
// says so too (Problem::holds, "a JPEG picture"). The preloader's decode makes it a value.
// The most memory the decode takes, held to the cap whatever the format's reader allocates, is
// reserved through reserve before it starts and kept until the picture is read. With showPreview,
// a large JPEG that carries a preview of itself (see findJpegPreviews), or a camera RAW file that
// carries a small thumbnail beside its large preview (see findRawThumbnail), first hands that
// preview to showPreview, from the same worker, before the photo is decoded.
[[nodiscard]] LoadedPicture readPicture(const QString &path, const DecodeTarget &target = {},
                                        const ReserveMemory &reserve = {},
                                        const ShowPreview &showPreview = {});

} // namespace kez

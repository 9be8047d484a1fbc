#pragma once

#include "embeddedpreview.h"

#include <QImageIOHandler>
#include <QSize>

#include <optional>
#include <vector>

namespace kez {

// A picture that a directory of a TIFF structure lists, as camera RAW files list their
// thumbnails and previews beside the sensor's data: a JPEG, or 8-bit RGB pixels row after row.
struct TiffPicture
{
    qint64 offset = 0;
    qint64 length = 0;
    bool jpeg = true;
    // As its directory tells; empty for a JPEG whose directory does not tell it (its own header
    // does).
    QSize size;
};

// The JPEG and 8-bit RGB pictures that the TIFF structure of a file of fileSize bytes lists, read
// through read: in the chain of directories from the first and in their sub-directories, in
// either byte order, each one lying wholly within the file. Whatever the bytes hold, it reads only
// within the file, a bounded number of directories each once, and a few KiB of each.
[[nodiscard]] std::vector<TiffPicture> tiffPictures(qint64 fileSize, const ReadBytes &read);

// The orientation tag of the first directory of the TIFF structure of a file of fileSize bytes,
// read through read, as it stands, whatever its value; none when it has no such tag or is no TIFF
// structure.
[[nodiscard]] std::optional<quint32> tiffOrientation(qint64 fileSize, const ReadBytes &read);

// The thumbnail worth showing of a camera RAW file of fileSize bytes, read through read, while
// its sharp picture, of upright size photo and turned upright by photoUpright, decodes: the
// largest of the pictures the file lists (see tiffPictures) that is smaller than the one the
// photo is decoded from, previewBytes long (0 when it is developed from the sensor's data), that
// is at least 100 pixels on its longer side, is whole, has the size its directory lists when it
// lists one, and is the same picture (see jpegPreview); whether its data decode is told only by
// decoding it (see previewPicture). None for a photo of fewer than minimumPhotoPixels pixels, which decodes
// quickly anyway.
[[nodiscard]] std::optional<EmbeddedPreview> findRawThumbnail(qint64 fileSize, const ReadBytes &read,
                                                              QSize photo,
                                                              QImageIOHandler::Transformations photoUpright,
                                                              qint64 previewBytes,
                                                              qint64 minimumPhotoPixels = previewWorthPixels);

} // namespace kez

#pragma once

#include "drawingrect.h"
#include "jpegdecoder.h"
#include "picturereader.h"
#include "readbytes.h"

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <functional>
#include <optional>
#include <vector>

namespace kez {

// A smaller picture of a photo that the photo's file carries, to stand in for the photo while it
// decodes.
struct EmbeddedPreview
{
    QByteArray jpeg;
    // Or, for a preview stored as pixels, those pixels as stored.
    QImage bitmap;
    QImageIOHandler::Transformations upright; // what makes the preview upright
    QSize size;                               // the preview's upright size
    QSize photo;                              // the photo's upright size
    // The preview's aspect is not the photo's: it is used only with the bands beside the photo
    // black, and cropped off.
    bool banded = false;
};

// Whether two pictures have the same aspect, within 1 %: a preview of a photo has its aspect.
[[nodiscard]] bool sameAspect(QSize preview, QSize photo);

// A photo with fewer pixels than this decodes quickly enough at the view's size that a preview
// would only flash before it.
inline constexpr qint64 previewWorthPixels = 8'000'000;

// The previews a JPEG photo of fileSize bytes carries, read through read, the best first: the
// large preview of its Multi-Picture Format data (its second picture), then the thumbnail of its
// Exif data, those with black bands last; each is tried in turn, as one may not decode (see
// previewPicture). Only a picture of the photo itself is taken: upright as its own orientation
// tag asks, or else the photo's, its aspect is the photo's within 1 %, or wider or taller than it
// with the same orientation (black bands, to be checked once decoded). None for a photo of fewer
// than minimumPhotoPixels pixels, and none when the file carries no such picture.
[[nodiscard]] std::vector<EmbeddedPreview> findJpegPreviews(qint64 fileSize, const ReadBytes &read,
                                                            qint64 minimumPhotoPixels = previewWorthPixels);

// The JPEG jpeg as a stand-in for a photo of that upright size: upright as its own orientation
// tag asks, or else as photoUpright does, and of the photo's aspect within 1 % or with black bands
// beside it (see findJpegPreviews). None when it is not the same picture, or not smaller.
[[nodiscard]] std::optional<EmbeddedPreview> jpegPreview(QByteArray jpeg, QSize photo,
                                                         QImageIOHandler::Transformations photoUpright);

// The same for a preview stored as pixels, which tells no orientation of its own.
[[nodiscard]] std::optional<EmbeddedPreview> bitmapPreview(QImage bitmap, QSize photo,
                                                           QImageIOHandler::Transformations photoUpright);

// The preview as the view shows it until the photo's picture is decoded: upright, its black
// bands cut off, at the size the photo is decoded at for target, with the photo's size, so that it
// is drawn in the very rectangle the photo will take. None when the preview cannot be decoded,
// when its frame is not the size its header told when it was found, when its data are corrupt or
// cut off (see JpegDecoder), or when its bands are not black (then it is not the same picture).
// The memory the decode takes is reserved through reserve before it starts.
[[nodiscard]] std::optional<Picture>
previewPicture(const EmbeddedPreview &preview, const DecodeTarget &target, const ReserveMemory &reserve = {});

} // namespace kez

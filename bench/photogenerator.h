#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace bench {

// A photo-like picture: smooth light and colour gradients, soft blobs and hard-edged round
// objects, plus per-pixel noise, so that it compresses like a real photo (a 12 MP JPEG takes
// a few MB) rather than like a flat drawing. The same seed gives the same picture.
[[nodiscard]] QImage makePhoto(QSize size, quint32 seed);

// Writes a photo-like picture in the given format ("jpg", at quality 90, "png", with libheif
// "heic" or "avif", at quality 60 as phones save them, or "dng", a camera RAW file of a sensor
// of that size with a JPEG preview, see rawPreviewPath, and a thumbnail 256 pixels wide in 8-bit
// RGB); false when the file could not be written. Throws std::runtime_error when libheif cannot
// encode the picture or libtiff cannot write it.
// A JPEG may carry smaller pictures of itself, as camera JPEGs do: a 1620 × 1080 preview (for a
// 6000 × 4000 photo) in its Multi-Picture Format data and a 160 × 107 Exif thumbnail, or only a
// 160 × 120 Exif thumbnail with black bands above and below the photo. A HEIC or AVIF photo
// may carry a thumbnail of 320 pixels on its longer side, as phones give theirs. A DNG's JPEG
// preview may be as large as its sensor, as many cameras write theirs.
enum class Previews { None, LargeAndThumbnail, BandedThumbnail, Thumbnail, FullSize };
[[nodiscard]] bool writePhoto(const QString &path, QSize size, const QByteArray &format, quint32 seed,
                              Previews previews = Previews::None);

// The JPEG that writePhoto writes beside a DNG photo: the very bytes of the preview it embeds,
// at quality 90, 1620 × 1080 for a sensor of 6000 × 4000, as cameras make theirs, or the
// sensor's size.
[[nodiscard]] QString rawPreviewPath(const QString &photo);

} // namespace bench

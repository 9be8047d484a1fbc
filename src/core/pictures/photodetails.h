#pragma once

#include "decodingbudget.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kez {

// What a photo tells of itself in its Exif data, and its file's modification time.
struct PhotoDetails
{
    // When it was taken, as the camera's clock read (Exif keeps no time zone: the time is held as
    // UTC only so that no daylight saving change shifts it), to the millisecond where the camera
    // wrote the fractions of the second; none when the photo gives no valid date.
    std::optional<QDateTime> taken{};
    QString make{};       // the camera's maker, trimmed; empty when not given
    QString model{};      // the camera's model, trimmed
    QString lens{};       // the lens's model, trimmed
    QDateTime modified{}; // the file's modification time, in local time; invalid when not known

    friend bool operator==(const PhotoDetails &, const PhotoDetails &) = default;
};

// Files larger than a picture's decode may take are not handed to exiv2, which checks the lengths
// a file's metadata claim against the file's size: a lying length cannot take more than a decode.
inline constexpr qint64 detailsFileLimitBytes = pictureMemoryLimitBytes;

// The details of the photo file open at descriptor (JPEG, TIFF, PNG, WebP, HEIC, HEIF, AVIF and
// camera RAW files alike), read with exiv2. The file is untrusted: whatever is damaged, missing
// or lying in it is left out, never thrown. Safe to call from several workers at once; the
// details of the last files read are kept, by the file's identity, size and modification
// time, so that the hint and Return read a photo once.
[[nodiscard]] PhotoDetails readPhotoDetails(int descriptor);

} // namespace kez

#pragma once

#include <QImage>
#include <QString>

namespace kez {

// Pictures above this size in memory are refused with a message instead of being decoded, so
// that a damaged header claiming enormous dimensions cannot exhaust memory; 100-megapixel photos
// still fit.
inline constexpr int pictureMemoryLimitMiB = 1024;

// Reads the picture file at path. The format is chosen by the extension (any letter case), or
// by the content when the name has no extension. Throws Failure with the message the user sees:
// "Unable to open file "<path>"", "Unknown picture extension", "Unknown picture format", or
// the reader's own message for damaged content.
[[nodiscard]] QImage readPicture(const QString &path);

} // namespace kez

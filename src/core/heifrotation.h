#pragma once

#include "readbytes.h"

#include <optional>

namespace kez {

// The quarter turns anticlockwise (0 to 3) that the rotation (its irot box) of the primary
// picture of a HEIF or AVIF file of fileSize bytes asks for, read from the file's layout through
// read: 0 when it has none. None when the layout cannot be read. libheif 1.15 tells the rotation
// only by decoding the picture, and the way a photo stands tells whether its thumbnail is of it.
[[nodiscard]] std::optional<int> heifPrimaryRotation(qint64 fileSize, const ReadBytes &read);

} // namespace kez

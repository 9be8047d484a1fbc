#pragma once

#include <libheif/heif.h>

class QIODevice;

namespace kez {

// libheif's reader over an open QIODevice (the device is the reader's userdata), so that libheif
// reads the very file that was opened and looked at, never another that took its name since.
[[nodiscard]] const heif_reader &heifDeviceReader();

} // namespace kez

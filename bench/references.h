#pragma once

#include "measurements.h"

#include <QSize>
#include <QString>

namespace bench {

// What decoding alone costs, with Qt's reader (libheif for HEIF and AVIF, then Qt's scaling) on
// the file's bytes already in memory.
struct References
{
    bool libheif = false;
    QSize pictureSize;
    Timings full;
    Timings scaled;
};

// Times each decode runs times, the scaled one at decodeSize, after one untimed run that also
// checks the picture decodes. Throws std::runtime_error when it does not.
[[nodiscard]] References measureReferences(const QString &photo, QSize decodeSize, int runs);

} // namespace bench

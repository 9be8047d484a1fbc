#pragma once

#include "measurements.h"

#include <QDir>

#include <optional>

namespace bench {

// The photos at the front of a long list, photo-0.jpg and on in its folder.
inline constexpr int photosOnDisk = 6;

// Writes a list file of entries in folder, a piece at a time so that making it adds little to
// the peak: the photos on disk first, then paths of photos elsewhere, 70 bytes a line as in a
// real list of a million (70 MB, more than the 64 MiB list files were once held to).
[[nodiscard]] QString writeLongList(const QDir &folder, qsizetype entries);

// The window's steps on a long list, each beside the same step on a list of 100 entries:
// loading the list file through "Load list..." until the first photo is up, one Return with the
// next photo preloaded, and "Add images..." with 200 new photos.
struct ListSteps
{
    qsizetype entries = 0;
    double loadMs = 0;
    Timings returnMs;
    double addMs = 0;
    std::optional<double> peakMiB; // the whole process, from before the window until the end
};

struct LongListResult
{
    ListSteps shortList;
    ListSteps longList;
};

// A million entries (with quick, 20,000), the first few of them small photos that exist.
// Throws std::runtime_error when the run could not be made.
[[nodiscard]] LongListResult measureLongList(const QDir &work, bool quick);

} // namespace bench

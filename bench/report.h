#pragma once

#include "longlist.h"
#include "loopblocking.h"
#include "readingblocking.h"
#include "references.h"
#include "sharpness.h"
#include "windowrun.h"

#include <QString>

namespace bench {

// Everything measured for one kind of photo.
struct KindResult
{
    QString name; // such as "24MP-jpeg"
    References references;
    WindowRunResult window;
    Sharpness sharpness;
};

void printDetails(const KindResult &result);

// "24MP-jpeg: hit 4.1 ms = 1.3x floor; miss 214 ms = 1.05x scaled decode; peak 190 MiB; 41.2 dB
// to Lanczos (38.0 decoded for the screen first)"
[[nodiscard]] QString summaryLine(const KindResult &result);

// "64x48-png hit 4.3 ms = 0.92x 24MP-jpeg hit; target within 1.5x"
[[nodiscard]] QString enlargedLine(const KindResult &small, const KindResult &large);

// "event loop blocked: at most 3.2 ms stepping (n=22), 4.5 ms renaming (n=11); target under 50 ms"
[[nodiscard]] QString blockingLine(const LoopBlocking &blocking);
[[nodiscard]] QString stalledReturnLine(const StalledReturn &stalled);
[[nodiscard]] QString heldGroupLoadLine(const HeldGroupLoad &load);

// "event loop blocked while reading: at most 4.1 ms loading a list of 1000000 entries (all in 2310
// ms), 3.5 ms opening a folder of 100000 photos (all in 1920 ms); target under 50 ms"
[[nodiscard]] QString readingLine(const ReadingBlocking &reading);

// "1000000 entries: load 612 ms = 80x 100 entries (peak 150 MiB); Return 3.1 ms = 1.1x; add 200
// photos 4.2 ms = 1.3x"
[[nodiscard]] QString longListLine(const LongListResult &result);

} // namespace bench

#pragma once

#include "measurements.h"

#include <QDir>
#include <QString>

namespace bench {

// Ctrl+Space held in the name box on a photo on view: the time until its part at 100 % is on
// screen, against decoding the whole photo at full size beside it, and the longest time the
// event loop was held while the wheel zoomed to 400 % and back and the photo was dragged about.
struct CloserLookResult
{
    QString name;
    Timings toFullSize;  // from the key to the part at 100 % painted
    Timings wholeDecode; // readPicture of the whole photo at full size
    double blockedMs = 0;
};

// A 24 MP JPEG and a 12 MP HEIC in a folder of its own under work; with quick, small ones.
[[nodiscard]] QList<CloserLookResult> measureCloserLook(const QDir &work, bool quick);

[[nodiscard]] QString closerLookLine(const CloserLookResult &measured);

} // namespace bench

#pragma once

#include <QDir>
#include <QString>

namespace bench {

// Return on a photo renamed with three companion files (its RAW, its sidecar and the RAW's
// whole-name sidecar) against Return on a photo alone, through the real main window: the time
// from Return until the files are moved, in milliseconds (medians).
struct GroupReturn
{
    double groupMs = 0;
    double singleMs = 0;
    int renames = 0; // of each
};

// Makes the photos in folders of their own under work; with quick, fewer renames.
[[nodiscard]] GroupReturn measureGroupReturn(const QDir &work, bool quick);

[[nodiscard]] QString groupReturnLine(const GroupReturn &measured);

} // namespace bench

#pragma once

#include "measurements.h"

#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class ImageView;

namespace bench {

struct WindowRunSettings
{
    int copies = 9;   // photos renamed in turn; every Return but the last brings up a photo
    int waitMs = 600; // how long the user looks at a photo at least, before pressing Return
    int floorRuns = 9;
};

struct WindowRunResult
{
    QSize decodeSize; // the device pixels the view draws the photo on, which the window decodes it at
    QImage shown;     // the picture the view held after a Return that found the photo preloaded
    Timings hit;  // Return with the next photo decoded ahead and left as it was
    Timings miss; // Return right after the file of the next photo, decoded ahead, changed
    // The reference scaled decode (see decoding.h) from memory at decodeSize, timed just before each miss in the same state
    // of the process; a tight loop of decodes reuses warm memory that a real display does not find.
    Timings scaledBeside;
    Timings floor;
    std::optional<double> baselineMiB; // resident before the window was made
    std::optional<double> peakMiB;     // peak from then until the last Return
};

// Copies photo into folder as photo-01, photo-02… with its extension; gives their paths.
[[nodiscard]] QStringList copyPhoto(const QString &photo, const QDir &folder, int copies);

// Names a folder of copies of photo through the real main window, typing each name and pressing
// Return, then times the floor on the same window with the photo decoded for its view. shown is
// the picture file the window decodes of the photo: the photo itself, or the JPEG of a RAW
// file's preview; the decode beside each miss and the floor's picture are of it. Throws
// std::runtime_error when a photo did not get its new name.
[[nodiscard]] WindowRunResult runWindow(const QString &photo, const QString &shown, const QString &folder,
                                        const WindowRunSettings &settings);

} // namespace bench

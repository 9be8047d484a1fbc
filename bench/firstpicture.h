#pragma once

#include "measurements.h"

#include <QString>

namespace bench {

// A photo brought up that was not decoded ahead: how long until something of it is on screen
// (its embedded preview, when it carries one worth showing) and until its sharp picture is.
struct FirstPicture
{
    Timings first;
    Timings sharp;
};

// Opens the real main window on a list of copies of photo in folder and clicks, one after
// another, entries far enough down the list that none was decoded ahead, waiting waitMs at
// each photo as a user looking at it does, and until the photos decoded ahead for it are.
[[nodiscard]] FirstPicture measureFirstPicture(const QString &photo, const QString &folder, int jumps,
                                               int waitMs);

// "24MP-jpeg-mpf: first 6.8 ms = 0.076x miss 89 ms; sharp 95 ms (n=5) clicking a photo not
// decoded ahead", missMs being the kind's miss at Return.
[[nodiscard]] QString firstPictureLine(const QString &kind, const FirstPicture &result, double missMs);

} // namespace bench

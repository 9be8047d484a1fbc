#pragma once

#include <QDir>
#include <QString>

namespace bench {

// "Sort by date taken" on a long list of small JPEGs with dates (one in ten without), through the
// real main window: the time from the item to the list in its new order, and the longest the event
// loop was held meanwhile.
struct DateSorting
{
    qsizetype photos = 0;
    double sortMs = 0;
    double longestBlockMs = 0;
};

// 10,000 photos (with quick, 1,000), written into work. Throws std::runtime_error when the run
// could not be made.
[[nodiscard]] DateSorting measureDateSorting(const QDir &work, bool quick);
[[nodiscard]] QString dateSortingLine(const DateSorting &measured);

} // namespace bench

/*
 * Sums up timing samples and keeps Qt's event loop turning for a given time.
 */
#include "measurements.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace bench {

double Timings::median() const
{
    if (samples.isEmpty())
        return 0;
    // Sorts a copy, so that samples keeps the order in which it was filled.
    QList<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype middle = sorted.size() / 2;
    // With an even count the two middle samples are averaged: 1, 2, 4, 9 gives 3.
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Timings::min() const
{
    return samples.isEmpty() ? 0 : *std::min_element(samples.begin(), samples.end());
}

double Timings::max() const
{
    return samples.isEmpty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

void processEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench

#pragma once

#include <QElapsedTimer>
#include <QList>

namespace bench {

// A set of timings in milliseconds, summed up.
struct Timings
{
    QList<double> samples;

    void add(double ms) { samples.append(ms); }
    [[nodiscard]] double median() const;
    [[nodiscard]] double min() const;
    [[nodiscard]] double max() const;
};

// The time the call takes, in milliseconds.
template <typename Work> double timeMs(Work &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Work> Timings repeat(int runs, Work &&work)
{
    Timings timings;
    for (int i = 0; i < runs; ++i)
        timings.add(timeMs(work));
    return timings;
}

// Runs the event loop for that long, so that timers fire and results queued from worker
// threads arrive, as they would while the user looks at a photo.
void processEventsFor(int ms);

} // namespace bench

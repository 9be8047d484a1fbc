#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace bench {

// Measures the longest stretch between two turns of the event loop: a timer that asks to run
// every millisecond runs late by as long as anything held the loop.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceLast.nsecsElapsed());
            m_sinceLast.restart();
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_sinceLast.start();
        m_timer.start(1);
    }
    // The longest stretch since start, in milliseconds.
    [[nodiscard]] double stop()
    {
        m_timer.stop();
        return double(std::max(m_longestNs, m_sinceLast.nsecsElapsed())) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestNs = 0;
};

} // namespace bench

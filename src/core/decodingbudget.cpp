/*
 * Shares a fixed number of bytes among threads: reserve blocks until a request fits, and
 * destroying the Reservation gives its bytes back and wakes those waiting. The counters are
 * guarded by one mutex. A Reservation points at its budget, so the budget must outlive it.
 */
#include "decodingbudget.h"

#include <algorithm>
#include <utility>

namespace kez {

DecodingBudget::Reservation::Reservation(DecodingBudget *budget, qint64 bytes)
    : m_budget(budget)
    , m_bytes(bytes)
{
}

// The source is left with no budget, so its destructor gives nothing back and the bytes are
// returned once.
DecodingBudget::Reservation::Reservation(Reservation &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

DecodingBudget::Reservation &DecodingBudget::Reservation::operator=(Reservation &&other) noexcept
{
    if (this != &other) {
        if (m_budget)
            m_budget->giveBack(m_bytes);
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

DecodingBudget::Reservation::~Reservation()
{
    if (m_budget)
        m_budget->giveBack(m_bytes);
}

DecodingBudget::DecodingBudget(qint64 bytes)
    : m_total(bytes)
{
}

DecodingBudget::Reservation DecodingBudget::reserve(qint64 bytes, bool urgent)
{
    QMutexLocker lock(&m_mutex);
    if (urgent)
        ++m_urgentWaiting;
    const auto fits = [&] {
        // With a total of 100 and 70 reserved, a request for 40 waits, as 110 is too much; with
        // nothing reserved, even 150 goes ahead.
        return (urgent || m_urgentWaiting == 0) && (m_reservations == 0 || m_reserved + bytes <= m_total);
    };
    while (!fits())
        m_freed.wait(&m_mutex);
    if (urgent)
        --m_urgentWaiting;
    m_reserved += bytes;
    m_highWaterMark = std::max(m_highWaterMark, m_reserved);
    ++m_reservations;
    return {this, bytes};
}

qint64 DecodingBudget::highWaterMark() const
{
    QMutexLocker lock(&m_mutex);
    return m_highWaterMark;
}

void DecodingBudget::giveBack(qint64 bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        m_reserved -= bytes;
        --m_reservations;
    }
    // All are woken because requests differ in size and urgency: a single one woken might not fit
    // while another would.
    m_freed.wakeAll();
}

} // namespace kez

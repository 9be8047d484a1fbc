#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <QtGlobal>

#include <functional>

namespace kez {

// The memory that the decodes in flight share. Each decode reserves the most it will take before
// it starts and gives it back when it ends, so that several photos decoding at once never hold
// more than the budget together, whatever their number.
class DecodingBudget
{
public:
    // Bytes held from the budget until it is destroyed (or moved from).
    class Reservation
    {
    public:
        Reservation() = default;
        Reservation(Reservation &&other) noexcept;
        Reservation &operator=(Reservation &&other) noexcept;
        ~Reservation();

    private:
        friend class DecodingBudget;
        Reservation(DecodingBudget *budget, qint64 bytes);

        DecodingBudget *m_budget = nullptr;
        qint64 m_bytes = 0;
    };

    explicit DecodingBudget(qint64 bytes);

    // Takes bytes from the budget, waiting on the calling thread (a worker, never the UI one)
    // until they are free. A decode alone always goes ahead, so that one as large as the budget
    // does not wait forever. Urgent ones, for the photo the user waits for, get freed bytes
    // before the others waiting.
    [[nodiscard]] Reservation reserve(qint64 bytes, bool urgent);

    // The bytes it holds back for decodes, and the most it has had reserved at once since it was
    // made: past the budget only when a decode alone asked for more.
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] qint64 highWaterMark() const;

private:
    void giveBack(qint64 bytes);

    const qint64 m_total;
    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    qint64 m_reserved = 0;
    qint64 m_highWaterMark = 0;
    int m_reservations = 0;
    int m_urgentWaiting = 0;
};

// What a decode reserves its memory through once it knows how much it takes; an empty one
// reserves nothing.
using ReserveMemory = std::function<DecodingBudget::Reservation(qint64 bytes)>;

} // namespace kez

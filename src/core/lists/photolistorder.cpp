/*
 * Rebuilds the list in a new order, entries taken out included. Once the order is checked, the
 * slots are lined up and copied one by one into a second list. That list replaces this one only at
 * the end, as the copying still reads the old bytes, flags and keys.
 */
#include "photolist.h"

namespace kez {

bool PhotoList::reorder(const std::vector<qsizetype> &order)
{
    if (qsizetype(order.size()) != m_count)
        return false;
    std::vector<bool> taken(size_t(m_count), false);
    for (const qsizetype position : order) {
        if (position < 0 || position >= m_count || taken[size_t(position)])
            return false;
        taken[size_t(position)] = true;
    }
    // The newOrder in their new order. An entry taken out goes with the entry it followed, so that
    // undo puts it back after that one.
    std::vector<quint32> newOrder;
    newOrder.reserve(m_flags.size());
    const auto takeOutFrom = [&](quint32 from) {
        for (quint32 slot = from; slot < m_flags.size() && !isAlive(slot); ++slot)
            newOrder.push_back(slot);
    };
    // Entries taken out ahead of the first alive one follow none, so they stay in front.
    takeOutFrom(0);
    for (const qsizetype position : order) {
        const quint32 slot = slotAt(position);
        newOrder.push_back(slot);
        // With slots A, x (taken out), B, C, the order 2, 0, 1 gives C, A, x, B.
        takeOutFrom(slot + 1);
    }
    PhotoList sorted(m_letterCase);
    sorted.reserve(qsizetype(newOrder.size()), m_bytes.size());
    // Handles carry the list's id, so it must stay the same for them to go on naming entries.
    sorted.m_id = m_id;
    std::vector<quint32> slotOfKey(newOrder.size());
    std::vector<quint32> keyOfSlot(newOrder.size());
    for (const quint32 slot : newOrder) {
        const auto at = quint32(sorted.m_flags.size());
        sorted.appendBytes(bytesOf(slot), m_flags[slot] & NamesFile);
        if (!isAlive(slot))
            sorted.takeOut(at);
        // The key moves with the entry: if key 3 lands in slot 0, keyOfSlot[0] is 3 and
        // slotOfKey[3] is 0.
        const quint32 key = keyOf(slot);
        keyOfSlot[at] = key;
        slotOfKey[key] = at;
        if (slot == m_selected)
            sorted.m_selected = at;
    }
    sorted.m_slotOfKey = std::move(slotOfKey);
    sorted.m_keyOfSlot = std::move(keyOfSlot);
    *this = std::move(sorted);
    return true;
}

} // namespace kez

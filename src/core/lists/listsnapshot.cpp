#include "photolist.h"

#include "listfile.h"

namespace kez {

void ListSnapshot::save(const QString &fileName) const
{
    writeListFile(fileName, count(), [this](qsizetype i) { return bytes(i); });
}

QByteArrayView ListSnapshot::bytes(qsizetype i) const
{
    // Entry i sits in slot i + k, k being the slots taken out before it: those whose slot less
    // their rank among the slots taken out is at most i, a count that grows with the rank.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_out.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (qsizetype(m_out[size_t(middle)]) - middle <= i)
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype slot = i + low;
    const qsizetype start = m_starts[slot];
    const qsizetype end = slot + 1 < m_starts.size() ? m_starts[slot + 1] : m_bytes.size();
    return QByteArrayView(m_bytes.constData() + start, end - start);
}

} // namespace kez

#include "entrybatches.h"


namespace kez {

EntryBatches::EntryBatches(Deliver deliver, qsizetype expectedBytes)
    : m_deliver(std::move(deliver))
    , m_expectedBytes(expectedBytes)
{
    m_since.start();
}

void EntryBatches::add(QByteArrayView bytes, bool namesFile)
{
    m_batch.append(bytes, namesFile);
    m_bytes += bytes.size() + 2;
    added();
}

void EntryBatches::add(const QString &path)
{
    m_batch.append(ListEntry{path});
    added();
}

void EntryBatches::added()
{
    // The clock is looked at now and then only: it costs more than an entry.
    if (m_batch.count() >= batchEntries || (m_batch.count() % 256 == 0 && m_since.elapsed() >= batchMs))
        flush();
}

void EntryBatches::flush()
{
    if (m_batch.isEmpty())
        return;
    if (!m_delivered && m_bytes > 0 && m_expectedBytes > m_bytes) {
        // A tenth more, for lines shorter than the first ones.
        const qsizetype entries = m_batch.count() * m_expectedBytes / m_bytes;
        m_batch.reserve(entries + entries / 10, m_expectedBytes + m_expectedBytes / 10);
    }
    m_delivered = true;
    m_bytes = 0;
    m_deliver(std::exchange(m_batch, PhotoList()));
    m_since.restart();
}

} // namespace kez

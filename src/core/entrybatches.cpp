#include "entrybatches.h"


namespace kez {

EntryBatches::EntryBatches(Deliver deliver)
    : m_deliver(std::move(deliver))
{
    m_since.start();
}

void EntryBatches::add(QByteArrayView bytes, bool namesFile)
{
    m_batch.append(bytes, namesFile);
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
    m_delivered = true;
    m_deliver(std::exchange(m_batch, PhotoList()));
    m_since.restart();
}

} // namespace kez

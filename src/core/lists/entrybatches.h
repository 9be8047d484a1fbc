#pragma once

#include "photolist.h"

#include <QElapsedTimer>

#include <functional>

namespace kez {

// Entries read on a worker, gathered into batches for the window, which takes each in one go: a
// batch ends at batchEntries entries or after batchMs of reading, whichever comes first, so that
// the first photos show soon and no batch holds the window up for long.
class EntryBatches
{
public:
    using Deliver = std::function<void(PhotoList batch)>;
    // The window appends a batch in about a millisecond a thousand entries (debug build).
    static constexpr qsizetype batchEntries = 5'000;
    static constexpr qint64 batchMs = 20;

    // expectedBytes: the size of what is read, when known, such as a list file's: the first batch
    // makes room for as many entries as its own suggest, for the list it becomes.
    explicit EntryBatches(Deliver deliver, qsizetype expectedBytes = 0);

    void add(QByteArrayView bytes, bool namesFile);
    void add(const QString &path);
    // Hands over the entries gathered since the last batch, if any.
    void flush();
    // Whether a batch has been handed over.
    [[nodiscard]] bool delivered() const { return m_delivered; }

private:
    void added();

    Deliver m_deliver;
    PhotoList m_batch;
    QElapsedTimer m_since;
    qsizetype m_expectedBytes;
    qsizetype m_bytes = 0; // of the entries in the batch, with a line end each
    bool m_delivered = false;
};

} // namespace kez

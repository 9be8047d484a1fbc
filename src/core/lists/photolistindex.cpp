#include "photolist.h"

// The photo list's two indexes: the counts of alive entries by slot, which turn a position into
// a slot and back, and the hash table of paths, which finds an entry by its text.

#include <QHashSeed>

#include <bit>

namespace kez {

namespace {

constexpr quint32 lowestBit(quint32 i)
{
    return i & (~i + 1);
}

} // namespace

void PhotoList::AliveCounts::clear()
{
    m_tree = std::vector<qint32>(1, 0);
}

void PhotoList::AliveCounts::appendAlive()
{
    const auto i = quint32(m_tree.size());
    qint32 count = 1;
    for (quint32 j = i - 1; j > i - lowestBit(i); j -= lowestBit(j))
        count += m_tree[j];
    m_tree.push_back(count);
}

void PhotoList::AliveCounts::add(quint32 slot, qint32 change)
{
    for (quint32 i = slot + 1; i < m_tree.size(); i += lowestBit(i))
        m_tree[i] += change;
}

qsizetype PhotoList::AliveCounts::before(quint32 slot) const
{
    qsizetype count = 0;
    for (quint32 i = slot; i > 0; i -= lowestBit(i))
        count += m_tree[i];
    return count;
}

quint32 PhotoList::AliveCounts::slotOf(qsizetype rank) const
{
    // Down the tree from the widest span: take each span whose alive slots all come before the
    // one sought.
    const auto size = quint32(m_tree.size() - 1);
    quint32 at = 0;
    qsizetype remaining = rank + 1;
    for (quint32 span = std::bit_floor(size); span > 0; span >>= 1) {
        if (at + span <= size && m_tree[at + span] < remaining) {
            at += span;
            remaining -= m_tree[at];
        }
    }
    return at;
}

quint32 PhotoList::hashOf(QByteArrayView utf8) const
{
    // The seed differs from run to run (unless QT_HASH_SEED sets it), so that no list file can
    // be made to pile its paths into one run of buckets.
    const auto hash = quint64(pathHash(utf8, m_letterCase, QHashSeed::globalSeed()));
    return quint32(hash ^ (hash >> 32));
}

// The bucket of the path, or the empty bucket where it would go.
qsizetype PhotoList::bucketOf(QByteArrayView utf8, quint32 hash) const
{
    const qsizetype mask = qsizetype(m_buckets.size()) - 1;
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const Bucket &bucket = m_buckets[i];
        if (bucket.last == noSlot ||
            (bucket.hash == hash && samePathUtf8(bytesOf(bucket.last), utf8, m_letterCase)))
            return i;
    }
}

quint32 PhotoList::firstAlive(QStringView text) const
{
    const QByteArray utf8 = entryUtf8(text);
    const Bucket &bucket = m_buckets[bucketOf(utf8, hashOf(utf8))];
    return bucket.last == noSlot ? noSlot : bucket.firstAlive;
}

void PhotoList::growIndex()
{
    std::vector<Bucket> old(m_buckets.size() * 2, Bucket{0, noSlot, noSlot});
    old.swap(m_buckets);
    const qsizetype mask = qsizetype(m_buckets.size()) - 1;
    for (const Bucket &bucket : old) {
        if (bucket.last == noSlot)
            continue;
        // The paths differ from one another, so only an empty bucket is looked for.
        qsizetype i = bucket.hash & mask;
        while (m_buckets[i].last != noSlot)
            i = (i + 1) & mask;
        m_buckets[i] = bucket;
    }
}

} // namespace kez

#include "photolist.h"

#include <algorithm>
#include <atomic>

#include <string.h>

namespace kez {

namespace {

// Each list as loaded or cleared gets its own, so that an entry taken out of one is never put
// into another.
quint64 newListId()
{
    static std::atomic<quint64> last = 0;
    return ++last;
}

} // namespace

PhotoList::PhotoList(LetterCase letterCase)
    : m_letterCase(letterCase)
{
    clear();
}

PhotoList::PhotoList(const QList<ListEntry> &entries, LetterCase letterCase)
    : PhotoList(letterCase)
{
    for (const ListEntry &entry : entries)
        append(entry);
}

PhotoList PhotoList::fromListFile(const QString &fileName, std::stop_token stop, LetterCase letterCase)
{
    PhotoList list(letterCase);
    readListFile(
        fileName, [&list](QByteArrayView bytes, bool namesFile) { list.appendBytes(bytes, namesFile); },
        std::move(stop));
    return list;
}

ListSnapshot PhotoList::snapshot() const
{
    ListSnapshot entries;
    entries.m_bytes = m_bytes;
    entries.m_starts = m_starts;
    for (quint32 slot = 0; slot < m_flags.size(); ++slot) {
        if (!isAlive(slot))
            entries.m_out.push_back(slot);
    }
    return entries;
}

QString PhotoList::text(qsizetype position) const
{
    const quint32 slot = slotAt(position);
    Q_ASSERT(slot != noSlot);
    return slot == noSlot ? QString() : entryOf(slot).text;
}

bool PhotoList::namesFile(qsizetype position) const
{
    const quint32 slot = slotAt(position);
    return slot != noSlot && (m_flags[slot] & NamesFile);
}

qsizetype PhotoList::selection() const
{
    return m_selected == noSlot ? -1 : m_alive.before(m_selected);
}

void PhotoList::select(qsizetype position)
{
    m_selected = slotAt(position);
}

qsizetype PhotoList::findFirst(QStringView text) const
{
    const quint32 slot = firstAlive(text);
    return slot == noSlot ? -1 : m_alive.before(slot);
}

QStringList PhotoList::notListed(const QStringList &paths) const
{
    // The paths taken so far are a list of their own, so that a path chosen twice goes in once.
    PhotoList taken(m_letterCase);
    QStringList fresh;
    for (const QString &path : paths) {
        if (findFirst(path) < 0 && taken.findFirst(path) < 0) {
            taken.append({path});
            fresh.append(path);
        }
    }
    return fresh;
}

PhotoList PhotoList::notListed(const PhotoList &more) const
{
    PhotoList fresh(m_letterCase);
    const auto listed = [](const PhotoList &list, QByteArrayView utf8) {
        return list.m_buckets[list.bucketOf(utf8, list.hashOf(utf8))].firstAlive != noSlot;
    };
    for (quint32 slot = 0; slot < more.m_flags.size(); ++slot) {
        const QByteArrayView utf8 = more.bytesOf(slot);
        if (more.isAlive(slot) && !listed(*this, utf8) && !listed(fresh, utf8))
            fresh.appendBytes(utf8, more.m_flags[slot] & NamesFile);
    }
    return fresh;
}

void PhotoList::append(const PhotoList &more)
{
    for (quint32 slot = 0; slot < more.m_flags.size(); ++slot) {
        if (more.isAlive(slot))
            appendBytes(more.bytesOf(slot), more.m_flags[slot] & NamesFile);
    }
}

void PhotoList::append(const ListEntry &entry)
{
    appendBytes(entry.bytes(), entry.namesFile);
}

void PhotoList::reserve(qsizetype entries, qsizetype bytes)
{
    m_bytes.reserve(bytes);
    m_starts.reserve(entries);
    m_nextSame.reserve(entries);
    m_flags.reserve(entries);
    m_alive.reserve(entries);
    while (entries * 2 > qsizetype(m_buckets.size()))
        growIndex();
}

void PhotoList::clear()
{
    m_id = newListId();
    // Assigned afresh rather than emptied, so that the memory of a long list is given back.
    m_bytes = QByteArray();
    m_starts = QList<qsizetype>();
    m_nextSame = std::vector<quint32>();
    m_flags = std::vector<quint8>();
    m_alive.clear();
    m_buckets = std::vector<Bucket>(16, Bucket{0, noSlot, noSlot});
    m_slotOfKey = std::vector<quint32>();
    m_keyOfSlot = std::vector<quint32>();
    m_paths = 0;
    m_count = 0;
    m_selected = noSlot;
}

std::optional<PhotoList::Move> PhotoList::move(int step) const
{
    if (m_count == 0)
        return std::nullopt;
    const qsizetype from = selection();
    if (from == m_count - 1 && step > 0)
        return Move{0, true};
    if (from == 0 && step < 0)
        return Move{m_count - 1, false};
    const qsizetype to = from + step;
    return Move{to >= 0 && to < m_count ? to : -1, false};
}

EntryHandle PhotoList::firstEntry(QStringView text) const
{
    const quint32 slot = firstAlive(text);
    return slot == noSlot ? EntryHandle() : handleOf(slot);
}

QList<EntryHandle> PhotoList::entriesOf(QStringView text) const
{
    QList<EntryHandle> entries;
    for (quint32 slot = firstAlive(text); slot != noSlot; slot = m_nextSame[slot]) {
        if (isAlive(slot))
            entries.append(handleOf(slot));
    }
    return entries;
}

QList<PhotoList::Named> PhotoList::entriesNamedFrom(QStringView prefix) const
{
    QList<Named> found;
    const QByteArray name = entryUtf8(prefix);
    // Whether the slot's file name, after its last separator, begins with the name.
    const auto namedFrom = [&](quint32 slot) {
        const QByteArrayView bytes = bytesOf(slot);
        const qsizetype start = bytes.lastIndexOf('/') + 1;
        return start > 0 && bytes.size() - start >= name.size() &&
               samePathUtf8(bytes.sliced(start, name.size()), name, m_letterCase);
    };
    const auto take = [&](quint32 slot) {
        if (isAlive(slot) && (m_flags[slot] & NamesFile) && namedFrom(slot))
            found.append({handleOf(slot), entryOf(slot).text});
    };
    if (name.isEmpty() || m_count == 0)
        return found;
    if (m_letterCase != LetterCase::Exact) {
        for (quint32 slot = 0; slot < m_flags.size(); ++slot)
            take(slot);
        return found;
    }
    // One search of all the bytes for "/name" (the system's memmem, twice as fast here as the
    // standard searchers), much faster than a look at each entry: a list of a million entries
    // (50 MB) takes about 11 ms.
    const QByteArray needle = '/' + name;
    const char *const bytes = m_bytes.constData();
    const char *const end = bytes + m_bytes.size();
    for (const char *at = bytes; at < end;) {
        const auto *hit = static_cast<const char *>(
            ::memmem(at, size_t(end - at), needle.constData(), size_t(needle.size())));
        if (!hit)
            break;
        const auto slot = quint32(std::upper_bound(m_starts.cbegin(), m_starts.cend(), hit - bytes) -
                                  m_starts.cbegin() - 1);
        take(slot);
        // On from the next entry: its slot's own bytes were looked at whole.
        at = slot + 1 < m_starts.size() ? bytes + m_starts[slot + 1] : end;
    }
    return found;
}

EntryHandle PhotoList::entryAt(qsizetype position) const
{
    const quint32 slot = slotAt(position);
    return slot == noSlot ? EntryHandle() : handleOf(slot);
}

std::optional<qsizetype> PhotoList::positionOf(EntryHandle entry) const
{
    const quint32 slot = slotOf(entry);
    return slot == noSlot ? std::nullopt : std::optional(m_alive.before(slot));
}

PhotoList::AfterRename PhotoList::removeRenamed(EntryHandle entry)
{
    std::optional<RemovedEntry> removed = remove(entry);
    if (!removed)
        return {std::nullopt, isEmpty(), 0};
    if (isEmpty())
        return {std::move(removed), true, 0};
    const qsizetype position = removed->position();
    const bool lastWent = position == m_count;
    select(lastWent ? m_count - 1 : position);
    return {std::move(removed), false, lastWent ? 1 : 0};
}

std::optional<RemovedEntry> PhotoList::remove(EntryHandle entry)
{
    const quint32 slot = slotOf(entry);
    if (slot == noSlot)
        return std::nullopt;
    RemovedEntry removed(entryOf(slot), m_alive.before(slot), entry);
    takeOut(slot);
    return removed;
}

std::optional<qsizetype> PhotoList::restorePosition(const RemovedEntry &removed) const
{
    const EntryHandle entry = removed.m_handle;
    if (entry.m_listId != m_id || entry.m_slot >= m_flags.size() || isAlive(slotOfKey(entry.m_slot)))
        return std::nullopt;
    return m_alive.before(slotOfKey(entry.m_slot));
}

std::optional<qsizetype> PhotoList::restore(const RemovedEntry &removed)
{
    const std::optional<qsizetype> position = restorePosition(removed);
    if (position)
        putBack(slotOfKey(removed.m_handle.m_slot));
    return position;
}

QStringList PhotoList::neighbours() const
{
    const qsizetype selected = selection();
    if (selected < 0)
        return {};
    QStringList texts;
    // The order is the order of decoding: the next two come before the previous one.
    for (const int step : {0, 1, 2, -1})
        texts.append(text((selected + step + m_count) % m_count));
    texts.removeDuplicates();
    return texts;
}

void PhotoList::appendBytes(QByteArrayView bytes, bool namesFile)
{
    // Slots are numbered in 32 bits: four thousand million entries would take far more memory
    // than any machine has.
    const auto slot = quint32(m_flags.size());
    m_starts.push_back(m_bytes.size());
    m_nextSame.push_back(noSlot);
    m_bytes.append(bytes);
    m_flags.push_back(Alive | (namesFile ? NamesFile : 0));
    m_alive.appendAlive();
    ++m_count;
    // After a reorder, a new slot is its own key: as many keys as slots were handed out.
    if (!m_keyOfSlot.empty()) {
        m_keyOfSlot.push_back(slot);
        m_slotOfKey.push_back(slot);
    }

    // At most half full, so that a search meets an empty bucket soon.
    if ((m_paths + 1) * 2 > qsizetype(m_buckets.size()))
        growIndex();
    const QByteArrayView utf8 = bytesOf(slot);
    const quint32 hash = hashOf(utf8);
    Bucket &bucket = m_buckets[bucketOf(utf8, hash)];
    if (bucket.last == noSlot) {
        bucket = {hash, slot, slot};
        ++m_paths;
        return;
    }
    m_nextSame[bucket.last] = slot;
    bucket.last = slot;
    if (bucket.firstAlive == noSlot)
        bucket.firstAlive = slot;
}

QByteArrayView PhotoList::bytesOf(quint32 slot) const
{
    const qsizetype start = m_starts[slot];
    const qsizetype end = slot + 1 < m_starts.size() ? m_starts[slot + 1] : m_bytes.size();
    return QByteArrayView(m_bytes.constData() + start, end - start);
}

ListEntry PhotoList::entryOf(quint32 slot) const
{
    return ListEntry::of(bytesOf(slot), m_flags[slot] & NamesFile);
}

bool PhotoList::isAlive(quint32 slot) const
{
    return m_flags[slot] & Alive;
}

quint32 PhotoList::slotAt(qsizetype position) const
{
    return position >= 0 && position < m_count ? m_alive.slotOf(position) : noSlot;
}

// The entry's slot; noSlot when it is not alive in this list.
quint32 PhotoList::slotOf(EntryHandle entry) const
{
    if (entry.m_listId != m_id || entry.m_slot >= m_flags.size())
        return noSlot;
    const quint32 slot = slotOfKey(entry.m_slot);
    return isAlive(slot) ? slot : noSlot;
}

quint32 PhotoList::slotOfKey(quint32 key) const
{
    return m_slotOfKey.empty() ? key : m_slotOfKey[key];
}

quint32 PhotoList::keyOf(quint32 slot) const
{
    return m_keyOfSlot.empty() ? slot : m_keyOfSlot[slot];
}

EntryHandle PhotoList::handleOf(quint32 slot) const
{
    return EntryHandle(m_id, keyOf(slot));
}

void PhotoList::takeOut(quint32 slot)
{
    m_flags[slot] &= ~Alive;
    m_alive.add(slot, -1);
    --m_count;
    if (m_selected == slot)
        m_selected = noSlot;
    const QByteArrayView utf8 = bytesOf(slot);
    Bucket &bucket = m_buckets[bucketOf(utf8, hashOf(utf8))];
    if (bucket.firstAlive != slot)
        return;
    // The next of the path that is alive. Slots of the path before this one are all out (it
    // was the first alive), so only those after it are looked at.
    quint32 next = m_nextSame[slot];
    while (next != noSlot && !isAlive(next))
        next = m_nextSame[next];
    bucket.firstAlive = next;
}

void PhotoList::putBack(quint32 slot)
{
    m_flags[slot] |= Alive;
    m_alive.add(slot, 1);
    ++m_count;
    const QByteArrayView utf8 = bytesOf(slot);
    Bucket &bucket = m_buckets[bucketOf(utf8, hashOf(utf8))];
    if (bucket.firstAlive == noSlot || slot < bucket.firstAlive)
        bucket.firstAlive = slot;
}

} // namespace kez

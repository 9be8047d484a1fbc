#pragma once

#include "duplicaterule.h"
#include "listfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kez {

// One entry of one PhotoList, wherever it comes to stand as others come and go, so that an entry
// once found is never looked for again by its path. A handle made by default, or one of a list
// since cleared or replaced, names no entry.
class EntryHandle
{
public:
    EntryHandle() = default;

    friend bool operator==(const EntryHandle &, const EntryHandle &) = default;

private:
    friend class PhotoList;
    EntryHandle(quint64 listId, quint32 slot)
        : m_listId(listId)
        , m_slot(slot)
    {
    }

    quint64 m_listId = 0; // the list, as loaded or cleared; 0 is none
    quint32 m_slot = 0;   // the key of the entry's slot (see PhotoList::reorder)
};

// An entry taken out of a PhotoList, kept so that undo can put it back where it stood.
class RemovedEntry
{
public:
    [[nodiscard]] const ListEntry &entry() const { return m_entry; }
    // Its position when it was taken out.
    [[nodiscard]] qsizetype position() const { return m_position; }
    // The entry, once it is back.
    [[nodiscard]] EntryHandle handle() const { return m_handle; }

private:
    friend class PhotoList;
    RemovedEntry(ListEntry entry, qsizetype position, EntryHandle handle)
        : m_entry(std::move(entry))
        , m_position(position)
        , m_handle(handle)
    {
    }

    ListEntry m_entry;
    qsizetype m_position;
    EntryHandle m_handle;
};

// The entries of a PhotoList as they stood when it was taken, in order, for a worker to write
// while the list goes on changing. The list's bytes are shared, not copied, until the list
// changes them.
class ListSnapshot
{
public:
    [[nodiscard]] qsizetype count() const { return m_starts.size() - qsizetype(m_out.size()); }
    // Entry i's bytes (see ListEntry::bytes).
    [[nodiscard]] QByteArrayView bytes(qsizetype i) const;
    // Writes the entries in order to a list file, those that name no file with their line's own
    // bytes; throws as writeListFile does.
    void save(const QString &fileName) const;

private:
    friend class PhotoList;
    // The list's own bytes and slot starts, shared rather than copied: taking a snapshot of a
    // long list costs the UI thread no memory of its own, only the slots taken out, usually few.
    QByteArray m_bytes;
    QList<qsizetype> m_starts;
    std::vector<quint32> m_out; // in order
};

// The photo list: the photos in the order the user works through them, the selected one, and
// the rules for moving through them. Entries are only ever added at the end, and the same path
// may stand more than once. Lists of a million entries stay cheap: the entries are kept as UTF-8
// (one that names no file as its line's own bytes) side by side, each of them in a slot that
// never moves, so that an entry taken out can come back in its own slot; a count of the entries
// alive turns slots into positions and back in logarithmic time, and an index of the paths finds
// the first entry of a path without a search.
class PhotoList
{
public:
    // Paths are taken as one by the letter case rule (see samePath).
    explicit PhotoList(LetterCase letterCase = platformLetterCase());
    explicit PhotoList(const QList<ListEntry> &entries, LetterCase letterCase = platformLetterCase());
    // The entries of a list file, read straight into the list; throws as readListFile does, and
    // SilentCancel once stop is requested.
    [[nodiscard]] static PhotoList fromListFile(const QString &fileName, std::stop_token stop = {},
                                                LetterCase letterCase = platformLetterCase());

    // The entries as they stand now, to be saved (see ListSnapshot::save).
    [[nodiscard]] ListSnapshot snapshot() const;

    [[nodiscard]] qsizetype count() const { return m_count; }
    [[nodiscard]] bool isEmpty() const { return m_count == 0; }
    // The entry's text; for one that names no file, the text it is shown by (see lineText).
    // Callers ask only where an entry stands; elsewhere an empty text.
    [[nodiscard]] QString text(qsizetype position) const;
    // False for an entry whose text cannot name its file (see ListEntry), and where no entry
    // stands.
    [[nodiscard]] bool namesFile(qsizetype position) const;

    // -1 when no entry is selected. The selection stays with its entry as others come and go.
    [[nodiscard]] qsizetype selection() const;
    // A position that names no entry leaves none selected.
    void select(qsizetype position);

    // Every entry that is the same path as text, in order.
    [[nodiscard]] QList<EntryHandle> entriesOf(QStringView text) const;
    // The entries whose file name begins with prefix (by the letter case rule), in whatever
    // folder, each with its text: those that may be a photo's companions under another spelling
    // of their folder, which a worker is then to look at.
    struct Named
    {
        EntryHandle entry;
        QString text;
    };
    [[nodiscard]] QList<Named> entriesNamedFrom(QStringView prefix) const;
    // The position of the first entry that is the same path as text, or -1.
    [[nodiscard]] qsizetype findFirst(QStringView text) const;
    // The first entry that is the same path as text; a handle of no entry when there is none.
    [[nodiscard]] EntryHandle firstEntry(QStringView text) const;
    // The entry at the position; a handle of no entry when none stands there.
    [[nodiscard]] EntryHandle entryAt(qsizetype position) const;
    // Where the entry stands now; none when it is out of the list, or of another list.
    [[nodiscard]] std::optional<qsizetype> positionOf(EntryHandle entry) const;
    // The paths that "Add images..." adds: those not listed yet, in order, each once.
    [[nodiscard]] QStringList notListed(const QStringList &paths) const;
    // The same of the entries of another list, such as a batch read on a worker.
    [[nodiscard]] PhotoList notListed(const PhotoList &more) const;
    // At the end, even when the path is listed already, as a drop adds it.
    void append(const ListEntry &entry);
    // The same, the entry given by its bytes (see ListEntry::bytes), as a list file reader hands it.
    void append(QByteArrayView bytes, bool namesFile) { appendBytes(bytes, namesFile); }
    // The entries of another list, in order, as append adds each.
    void append(const PhotoList &more);
    // Makes room for this many entries of this many bytes in all, so that a list that grows to
    // them in batches never moves what it holds, which for a million entries holds up the list's
    // thread for a long moment.
    void reserve(qsizetype entries, qsizetype bytes);
    // Takes every entry out, for good: what was taken out before cannot be put back.
    void clear();

    // Where ">>" (step 1), "<<" (step -1) and showing the selected photo again (step 0) lead.
    // From the last entry on, the end is reached and the list starts again at the first entry;
    // from the first entry back, it goes to the last. None for an empty list.
    struct Move
    {
        qsizetype position; // -1 for no selection
        bool reachedEnd;    // the user is told the list is done
    };
    [[nodiscard]] std::optional<Move> move(int step) const;

    // Takes the renamed photo's entry out of the list (firstEntry gives the first that is the same
    // path as its former path) and selects the entry to move on from: the one that took its
    // place, or the last when it was the last. Moving by step from there (see move) shows the
    // next photo, unless the list is now empty. A handle that names no entry of the list takes
    // nothing out.
    struct AfterRename
    {
        std::optional<RemovedEntry> removed; // none when no entry was the photo: nothing changed
        bool emptied;                        // the list is empty: the user is told it is done
        int step;                            // 0, or 1 when the last entry went
    };
    [[nodiscard]] AfterRename removeRenamed(EntryHandle entry);

    // Takes the entry out, the selection staying with its own entry (none when it was this one);
    // none, and nothing changes, for a handle that names no entry of the list.
    std::optional<RemovedEntry> remove(EntryHandle entry);

    // Where an entry taken out would come back: the place it stood among the entries still
    // there. None when it is back already, or the list was cleared or replaced since.
    [[nodiscard]] std::optional<qsizetype> restorePosition(const RemovedEntry &removed) const;
    // Puts the entry back there and gives its position; none, and nothing changes, as above.
    std::optional<qsizetype> restore(const RemovedEntry &removed);

    // Puts the entries in a new order: order[i] is the position of the entry that is to stand at
    // i, each position once. Every handle goes on naming its entry, the selection stays with its
    // own, and an entry taken out comes back after the entry it followed. False, and nothing
    // changes, when order is not such a permutation of the positions.
    bool reorder(const std::vector<qsizetype> &order);

    // The photos worth decoding ahead for the selected one: it, the next two and the previous one,
    // around the ends of the list, each once; none when nothing is selected.
    [[nodiscard]] QStringList neighbours() const;

private:
    static constexpr quint32 noSlot = ~quint32(0);

    enum SlotFlag : quint8 { Alive = 1, NamesFile = 2 };

    // The slots of one path: the first that is alive (noSlot when none is) and the last, which
    // the next slot of the path follows. An empty bucket has no last slot.
    struct Bucket
    {
        quint32 hash;
        quint32 last;
        quint32 firstAlive;
    };

    // How many slots are alive before each slot, and which slot holds the nth alive one: a
    // binary indexed (Fenwick) tree over the slots, one for each alive.
    class AliveCounts
    {
    public:
        void clear();
        void appendAlive();
        void reserve(qsizetype slots) { m_tree.reserve(slots + 1); }
        void add(quint32 slot, qint32 change);
        [[nodiscard]] qsizetype before(quint32 slot) const;
        [[nodiscard]] quint32 slotOf(qsizetype rank) const;

    private:
        // From 1: m_tree[i] counts the alive slots i - (i & -i) to i - 1.
        std::vector<qint32> m_tree{0};
    };

    void appendBytes(QByteArrayView bytes, bool namesFile);
    [[nodiscard]] QByteArrayView bytesOf(quint32 slot) const;
    [[nodiscard]] ListEntry entryOf(quint32 slot) const;
    [[nodiscard]] bool isAlive(quint32 slot) const;
    [[nodiscard]] quint32 slotAt(qsizetype position) const;
    [[nodiscard]] quint32 slotOf(EntryHandle entry) const;
    [[nodiscard]] quint32 slotOfKey(quint32 key) const;
    [[nodiscard]] quint32 keyOf(quint32 slot) const;
    [[nodiscard]] EntryHandle handleOf(quint32 slot) const;
    [[nodiscard]] quint32 hashOf(QByteArrayView utf8) const;
    [[nodiscard]] qsizetype bucketOf(QByteArrayView utf8, quint32 hash) const;
    [[nodiscard]] quint32 firstAlive(QStringView text) const;
    void growIndex();
    void takeOut(quint32 slot);
    void putBack(quint32 slot);

    LetterCase m_letterCase;
    quint64 m_id;
    QByteArray m_bytes;
    // For each slot, where its entry's bytes begin in m_bytes (they end where the next slot's
    // begin), shared with the snapshots being saved, and the next slot, in order, of the same path.
    QList<qsizetype> m_starts;
    std::vector<quint32> m_nextSame;
    std::vector<quint8> m_flags;
    AliveCounts m_alive;
    std::vector<Bucket> m_buckets;
    qsizetype m_paths = 0;
    qsizetype m_count = 0;
    quint32 m_selected = noSlot;
    // A handle names its slot by a key that stays when a reorder moves the entry to another slot:
    // the slot of each key and the key of each slot, both empty (each slot its own key) until then.
    std::vector<quint32> m_slotOfKey;
    std::vector<quint32> m_keyOfSlot;
};

} // namespace kez

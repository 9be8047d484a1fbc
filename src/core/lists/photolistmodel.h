#pragma once

#include "photolist.h"

#include <QAbstractListModel>

namespace kez {

// The photo list as the list box shows it: one photo path a row. Every change goes through here,
// so that the rows the box shows follow the list.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PhotoListModel(QObject *parent = nullptr);

    [[nodiscard]] const PhotoList &list() const { return m_list; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    // The selection is the list's own; the box shows it (see PhotoListView).
    void select(qsizetype position) { m_list.select(position); }

    void append(const ListEntry &entry);
    // Appends the paths not listed yet, as "Add images..." does.
    void appendNotListed(const QStringList &paths);
    void replace(PhotoList list);
    // Appends the entries of a batch read on a worker, in one insertion.
    void appendBatch(const PhotoList &batch);
    void clear();
    // See PhotoList::removeRenamed, PhotoList::remove and PhotoList::restore.
    [[nodiscard]] PhotoList::AfterRename removeRenamed(EntryHandle entry);
    std::optional<RemovedEntry> remove(EntryHandle entry);
    std::optional<qsizetype> restore(const RemovedEntry &removed);

private:
    PhotoList m_list;
};

} // namespace kez

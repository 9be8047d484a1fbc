#pragma once

#include "photolist.h"

#include <QAbstractListModel>

namespace kez {

// The photo list as the list box shows it: one photo path a row. Every change goes through here,
// so that the rows the box shows follow the list, and its selection too (see selected).
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PhotoListModel(QObject *parent = nullptr);

    [[nodiscard]] const PhotoList &list() const { return m_list; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    // The selection is the list's own; the box shows it (see selected).
    void select(qsizetype position);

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
    // See PhotoList::reorder; the rows are laid out again.
    bool reorder(const std::vector<qsizetype> &order);

signals:
    // The list's selection, its row or -1 for none, after every change that may have moved it:
    // a selection, and rows taken out, put back, reordered or replaced. Rows added at the end move none.
    void selected(int row);

private:
    void announceSelection() { emit selected(int(m_list.selection())); }

    PhotoList m_list;
};

} // namespace kez

/*
 * Carries changes of the photo list to Qt views as row signals. Insertions and removals work out
 * their rows first, open the change, alter the list and then close it, because Qt must know the
 * range before the rows change. Replacing, clearing and reordering reset the rows instead. Where
 * the selection may have moved, it is announced last, when the views already see the new rows.
 */
#include "photolistmodel.h"

namespace kez {

PhotoListModel::PhotoListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_list.count());
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() ||
        index.row() >= m_list.count())
        return {};
    return m_list.text(index.row());
}

void PhotoListModel::select(qsizetype position)
{
    m_list.select(position);
    announceSelection();
}

void PhotoListModel::append(const ListEntry &entry)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_list.append(entry);
    endInsertRows();
}

void PhotoListModel::appendNotListed(const QStringList &paths)
{
    const QStringList added = m_list.notListed(paths);
    // With nothing to add, the last row would come before the first, a range beginInsertRows does
    // not accept.
    if (added.isEmpty())
        return;
    const int first = rowCount();
    // Both ends are included: 2 paths added to 3 rows become rows 3 to 4.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (const QString &path : added)
        m_list.append({path});
    endInsertRows();
}

void PhotoListModel::appendBatch(const PhotoList &batch)
{
    if (batch.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(batch.count()) - 1);
    m_list.append(batch);
    endInsertRows();
}

void PhotoListModel::replace(PhotoList list)
{
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
    announceSelection();
}

void PhotoListModel::clear()
{
    beginResetModel();
    m_list.clear();
    endResetModel();
    announceSelection();
}

PhotoList::AfterRename PhotoListModel::removeRenamed(EntryHandle entry)
{
    // Asked before the removal, since afterwards the handle no longer gives a position.
    const std::optional<qsizetype> position = m_list.positionOf(entry);
    // The list changes nothing here but still supplies the result, so no rows are signalled.
    if (!position)
        return m_list.removeRenamed(entry);
    beginRemoveRows({}, int(*position), int(*position));
    PhotoList::AfterRename after = m_list.removeRenamed(entry);
    endRemoveRows();
    announceSelection();
    return after;
}

std::optional<RemovedEntry> PhotoListModel::remove(EntryHandle entry)
{
    const std::optional<qsizetype> position = m_list.positionOf(entry);
    if (!position)
        return std::nullopt;
    beginRemoveRows({}, int(*position), int(*position));
    std::optional<RemovedEntry> removed = m_list.remove(entry);
    endRemoveRows();
    announceSelection();
    return removed;
}

std::optional<qsizetype> PhotoListModel::restore(const RemovedEntry &removed)
{
    // The row must be known before the entry is back, when restorePosition would give none.
    const std::optional<qsizetype> position = m_list.restorePosition(removed);
    if (!position)
        return std::nullopt;
    beginInsertRows({}, int(*position), int(*position));
    m_list.restore(removed);
    endInsertRows();
    announceSelection();
    return position;
}

bool PhotoListModel::reorder(const std::vector<qsizetype> &order)
{
    // The list box keeps no row of its own (it follows selected), so the rows are reset rather
    // than each of thousands of persistent indexes moved.
    beginResetModel();
    // A refused order leaves the list as it was, yet the reset and announcement still go out.
    const bool reordered = m_list.reorder(order);
    endResetModel();
    announceSelection();
    return reordered;
}

} // namespace kez

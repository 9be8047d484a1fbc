#pragma once

#include "photolist.h"

#include <QAbstractListModel>

// The photo list as the list box shows it: one photo path a row. Every change goes through here,
// so that the rows the box shows follow the list.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PhotoListModel(QObject *parent = nullptr);

    [[nodiscard]] const kez::PhotoList &list() const { return m_list; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    // The selection is the list's own; the box shows it (see PhotoListView).
    void select(qsizetype position) { m_list.select(position); }

    void append(const kez::ListEntry &entry);
    // Appends the paths not listed yet, as "Add images..." does.
    void appendNotListed(const QStringList &paths);
    void replace(kez::PhotoList list);
    void clear();
    // See PhotoList::removeRenamed and PhotoList::restore.
    [[nodiscard]] kez::PhotoList::AfterRename removeRenamed(QStringView formerPath);
    std::optional<qsizetype> restore(const kez::RemovedEntry &removed);

private:
    kez::PhotoList m_list;
};

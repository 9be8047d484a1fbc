#pragma once

#include "listfile.h"

#include <QListWidget>
#include <QStringList>

// The photo list: one photo path a row, in the order the user works through them.
// Only the user's own choice of an entry emits itemSelectionChanged; the program's changes
// through these operations do not, so that showing a photo stays the caller's decision.
// Single selection: an entry once selected stays selected until another one is.
class PhotoListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit PhotoListBox(QWidget *parent = nullptr);

    [[nodiscard]] QStringList entries() const;
    // Throws Failure "Out of bounds." when no entry stands at the position.
    [[nodiscard]] QString entryAt(int position) const;
    // False for an entry whose text cannot name its file (a list file's line that was not valid
    // UTF-8): it must not be opened or renamed, whatever file bears that text.
    [[nodiscard]] bool namesFile(int position) const;

    // -1 when no entry is selected.
    [[nodiscard]] int selectionIndex() const;
    // A negative index leaves no entry selected.
    void setSelectionIndex(int index);

    // The position of the first entry that names the same photo as text, or -1.
    [[nodiscard]] int findFirst(QStringView text) const;

    void append(const QString &entry);
    // A position that names no entry removes nothing.
    void removeAt(int position);
    void removeAll();
    // Replaces every entry, drawing the list once however long it is.
    void replaceAll(const QList<kez::ListEntry> &entries);

protected:
    void focusInEvent(QFocusEvent *event) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const override;
};

// True when the list already holds an entry that names the same photo as text.
[[nodiscard]] bool ListaContem(const PhotoListBox &lista, QStringView text);

#include "photolistbox.h"

#include "duplicaterule.h"
#include "failure.h"

#include <QSignalBlocker>

namespace {

// Marks the entries whose text does not name their file.
constexpr int namesNoFileRole = Qt::UserRole;

} // namespace

PhotoListBox::PhotoListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text, so Qt need not measure each of a long list.
    setUniformItemSizes(true);
}

QStringList PhotoListBox::entries() const
{
    QStringList all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(item(i)->text());
    return all;
}

QString PhotoListBox::entryAt(int position) const
{
    if (position < 0 || position >= count())
        throw kez::Failure(QStringLiteral("Out of bounds."));
    return item(position)->text();
}

bool PhotoListBox::namesFile(int position) const
{
    const QListWidgetItem *entry = item(position);
    return entry && !entry->data(namesNoFileRole).toBool();
}

int PhotoListBox::selectionIndex() const
{
    // The selected entry, not the current one: Qt makes the first entry current, unselected,
    // when the list takes the focus, and that is not the user's choice.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PhotoListBox::setSelectionIndex(int index)
{
    const QSignalBlocker programChange(this);
    setCurrentRow(index < 0 ? -1 : index);
}

int PhotoListBox::findFirst(QStringView text) const
{
    return int(kez::findFirst(entries(), text));
}

void PhotoListBox::append(const QString &entry)
{
    const QSignalBlocker programChange(this);
    addItem(entry);
}

void PhotoListBox::removeAt(int position)
{
    const QSignalBlocker programChange(this);
    if (position >= 0 && position < count())
        delete takeItem(position);
}

void PhotoListBox::removeAll()
{
    const QSignalBlocker programChange(this);
    clear();
}

void PhotoListBox::replaceAll(const QList<kez::ListEntry> &entries)
{
    const QSignalBlocker programChange(this);
    setUpdatesEnabled(false);
    clear();
    for (const kez::ListEntry &entry : entries) {
        auto *row = new QListWidgetItem(entry.text, this);
        if (!entry.namesFile)
            row->setData(namesNoFileRole, true);
    }
    setUpdatesEnabled(true);
}

void PhotoListBox::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    // Qt makes the first entry current when the list takes the focus with none, so that the
    // first Down would skip it. With nothing current, the arrow keys start at the first entry.
    if (!hadCurrent && selectionIndex() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags PhotoListBox::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const
{
    using Model = QItemSelectionModel;
    const Model::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // Ctrl+click on the selected entry, or a click beside the entries, would take the highlight
    // away while the rename still acts on the entry: only choosing another entry moves it.
    const bool selects = index.isValid() && (command.testFlag(Model::Select) ||
                                             (command.testFlag(Model::Toggle) && !selectionModel()->isSelected(index)));
    if (!selects && command.testAnyFlags(Model::Clear | Model::Deselect | Model::Toggle))
        return Model::NoUpdate;
    return command;
}

bool ListaContem(const PhotoListBox &lista, QStringView text)
{
    return lista.findFirst(text) >= 0;
}

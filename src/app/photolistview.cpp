#include "photolistview.h"

#include "photolistmodel.h"

#include <QPainter>
#include <QScopedValueRollback>

PhotoListView::PhotoListView(QWidget *parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of text, so Qt need not measure each of a long list. The rows are
    // still laid out one by one after every change, which takes 28 ms for a million of them:
    // in batches, that goes on between events instead of holding up Return.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(1000);
    // A path too long for the box loses its middle, not the file name at its end; the whole
    // path is the row's tool tip.
    setTextElideMode(Qt::ElideMiddle);
}

void PhotoListView::setNotice(const QString &notice)
{
    m_notice = notice;
    viewport()->update();
}

void PhotoListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_notice.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect viewportRect = viewport()->rect();
    const QRect line = viewportRect.adjusted(0, viewportRect.height() - fontMetrics().height() - 6, 0, 0);
    painter.fillRect(line, palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(line, Qt::AlignCenter, m_notice);
}

void PhotoListView::follow(const kez::PhotoListModel &photos)
{
    // Qt's views take a model they could change, but PhotoListModel takes no change through
    // QAbstractItemModel (it has no setData, insertRows nor removeRows): the box only reads it.
    setModel(const_cast<kez::PhotoListModel *>(&photos));
    connect(&photos, &kez::PhotoListModel::selected, this, &PhotoListView::selectRow);
}

int PhotoListView::selectedRow() const
{
    // The selected entry, not the current one: Qt makes the first entry current, unselected,
    // when the list takes the focus, and that is not the user's choice.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PhotoListView::selectRow(int row)
{
    const QScopedValueRollback programChange(m_programChange, true);
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void PhotoListView::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    // Qt makes the first entry current when the list takes the focus with none, so that the
    // first Down would skip it. With nothing current, the arrow keys start at the first entry.
    if (!hadCurrent && selectedRow() < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags PhotoListView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    using Model = QItemSelectionModel;
    const Model::SelectionFlags command = QListView::selectionCommand(index, event);
    // Ctrl+click on the selected entry, or a click beside the entries, would take the highlight
    // away while the rename still acts on the entry: only choosing another entry moves it.
    const bool selects = index.isValid() && (command.testFlag(Model::Select) ||
                                             (command.testFlag(Model::Toggle) && !selectionModel()->isSelected(index)));
    if (!selects && command.testAnyFlags(Model::Clear | Model::Deselect | Model::Toggle))
        return Model::NoUpdate;
    return command;
}

void PhotoListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Qt selects the next row itself when the selected one goes; that is no choice of the user's.
    const QScopedValueRollback programChange(m_programChange, true);
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void PhotoListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (!m_programChange && !selected.isEmpty())
        emit chosen();
}

#include "photolistbox.h"

#include "duplicaterule.h"
#include "failure.h"

#include <QSignalBlocker>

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

void PhotoListBox::replaceAll(const QStringList &entries)
{
    const QSignalBlocker programChange(this);
    setUpdatesEnabled(false);
    clear();
    addItems(entries);
    setUpdatesEnabled(true);
}

bool ListaContem(const PhotoListBox &lista, QStringView text)
{
    return lista.findFirst(text) >= 0;
}

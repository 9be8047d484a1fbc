#pragma once

#include "givennames.h"
#include "handlerguard.h"

#include <QObject>

class QKeyEvent;
class QLineEdit;
class QListView;
class QStringListModel;

// The names given before, at the tip of the fingers in the name box. While the user types, a list
// under the box offers the names given in this run that start with, then hold, what is typed:
// Down and Up move through it, each offer put in the box as it is reached (Up past the first
// brings back what was typed), Tab or a click takes one and closes the list, Escape closes it,
// Shift+Delete forgets the offer reached, and Return renames with what the box holds. The box
// keeps the focus and every typed key. With the list closed, Up brings back the name given last,
// again the one before, and Down comes nearer: a burst is named with Up, Return, Up, Return.
class NameCompletion : public QObject
{
    Q_OBJECT

public:
    NameCompletion(QLineEdit *box, HandlerGuard guard);

    // A photo was renamed with this base name.
    void give(const QString &name);
    // A key pressed in the box, before the box sees it; true when it was used up here.
    [[nodiscard]] bool keyPressed(const QKeyEvent &key);
    // Another photo's name is put in the box: the list closes and a walk with Up ends.
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The offers for what the user has typed, shown under the box, or the list closed for none.
    void offer();
    void close();
    // Reaches the offer at row, or the text typed for -1, and puts it in the box.
    void reach(int row);
    void take(int row);
    // Puts text in the box as an edit of its own, which Ctrl+Z takes back.
    void put(const QString &text);
    void place();

    QLineEdit *m_box;
    kez::GivenNames m_names;
    kez::NameRecall m_recall;
    QString m_typed;            // what the user typed, before an offer or a name recalled
    QListView *m_list;          // owned by the box
    QStringListModel *m_offers; // owned by the list
    bool m_putting = false;
};

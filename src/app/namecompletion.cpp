#include "namecompletion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStringListModel>

#include <algorithm>

namespace {

// Rows the list shows at most; it scrolls through the rest.
constexpr int shownRows = 8;

} // namespace

NameCompletion::NameCompletion(QLineEdit *box, HandlerGuard guard)
    : QObject(box)
    , m_box(box)
    , m_list(new QListView(box))
    , m_offers(new QStringListModel(m_list))
{
    m_list->setObjectName(QStringLiteral("nameOffers"));
    // A window of its own, so that it may reach past the window's bottom edge, and a tool tip's,
    // which takes neither the focus nor the keys from the box, where a popup would grab the
    // keyboard.
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_offers);
    m_list->setAccessibleName(tr("Names given before"));
    connect(m_list, &QListView::clicked, this,
            [this, guard](const QModelIndex &index) { guard([&] { take(index.row()); }); });
    // Only the user's edits offer names: a name put in by the program, or reached here, does not.
    connect(box, &QLineEdit::textEdited, this, [this, guard] {
        guard([this] {
            if (!m_putting)
                offer();
        });
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now != m_box)
            close();
    });
    box->window()->installEventFilter(this);
}

void NameCompletion::give(const QString &name)
{
    m_names.give(name);
}

bool NameCompletion::keyPressed(const QKeyEvent &key)
{
    const bool open = m_list->isVisible();
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int row = open ? m_list->currentIndex().row() : -1;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        // Return keeps its meaning: it renames with what the box holds.
        close();
        return false;
    }
    if (key.key() == Qt::Key_Delete && modifiers == Qt::ShiftModifier && row >= 0) {
        m_names.forget(m_offers->stringList().at(row));
        put(m_typed);
        offer();
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Down:
        if (open) {
            reach(std::min(row + 1, m_offers->rowCount() - 1));
            return true;
        }
        if (const std::optional<QString> nearer = m_recall.forward(m_names)) {
            put(*nearer);
            return true;
        }
        return false;
    case Qt::Key_Up:
        if (open) {
            reach(std::max(row - 1, -1));
            return true;
        }
        if (const std::optional<QString> older = m_recall.back(m_names, m_box->text())) {
            put(*older);
            return true;
        }
        return false;
    case Qt::Key_Tab:
        if (!open)
            return false;
        take(std::max(row, 0));
        return true;
    case Qt::Key_Escape:
        if (!open)
            return false;
        close();
        return true;
    default:
        return false;
    }
}

void NameCompletion::reset()
{
    close();
    m_recall.stop();
}

bool NameCompletion::eventFilter(QObject *watched, QEvent *event)
{
    // The list stands under the box on the screen: it would be left behind by the window.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Hide)
        close();
    return QObject::eventFilter(watched, event);
}

void NameCompletion::offer()
{
    m_typed = m_box->text();
    m_recall.stop();
    m_offers->setStringList(m_names.offers(m_typed));
    if (m_offers->rowCount() == 0) {
        close();
        return;
    }
    m_list->setCurrentIndex({});
    place();
}

void NameCompletion::close()
{
    m_list->hide();
}

void NameCompletion::reach(int row)
{
    const QModelIndex index = m_offers->index(row);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    put(row < 0 ? m_typed : index.data().toString());
}

void NameCompletion::take(int row)
{
    put(m_offers->index(row).data().toString());
    close();
}

void NameCompletion::put(const QString &text)
{
    if (text == m_box->text())
        return;
    m_putting = true;
    m_box->selectAll();
    m_box->insert(text);
    m_putting = false;
}

void NameCompletion::place()
{
    const int rows = std::min(m_offers->rowCount(), shownRows);
    const int height = rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth();
    QPoint at = m_box->mapToGlobal(QPoint(0, m_box->height()));
    // Above the box when the screen has no room below it.
    const QRect screen = m_box->screen()->availableGeometry();
    if (at.y() + height > screen.bottom())
        at.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - height);
    m_list->setGeometry(QRect(at, QSize(m_box->width(), height)));
    m_list->show();
}

#include "nameboxkeys.h"

#include "namecompletion.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

NameBoxKeys::NameBoxKeys(QLineEdit *box, QAction *undo, QAction *redo, NameCompletion &completion,
                         std::function<void(int key)> keyDown, std::function<QChar(QChar typed)> keyPress)
    : QObject(box)
    , m_box(box)
    , m_undo(undo)
    , m_redo(redo)
    , m_completion(completion)
    , m_keyDown(std::move(keyDown))
    , m_keyPress(std::move(keyPress))
{
    box->installEventFilter(this);
}

bool NameBoxKeys::closerKey(const QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut && m_closerHeld) {
        m_closerHeld = false;
        emit closerHeld(false);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (type == QEvent::KeyPress &&
        key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Space)) {
        if (!std::exchange(m_closerHeld, true))
            emit closerHeld(true);
        return true;
    }
    // Held, a key repeats as a release and a press again: only the last release lets go.
    if (type == QEvent::KeyRelease && m_closerHeld && !key->isAutoRepeat() &&
        (key->key() == Qt::Key_Space || key->key() == Qt::Key_Control)) {
        m_closerHeld = false;
        emit closerHeld(false);
        return key->key() == Qt::Key_Space;
    }
    return false;
}

bool NameBoxKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && closerKey(event))
        return true;
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (m_completion.keyPressed(*key))
        return true;
    // Ctrl+Z undoes the typing first, as in any edit box, and the last rename once there is no
    // typing left to undo (as right after Return, which filled the box afresh).
    const QKeySequence pressed(key->keyCombination());
    if (m_undo->shortcuts().contains(pressed) && !m_box->isUndoAvailable()) {
        m_undo->trigger();
        return true;
    }
    if (m_redo->shortcuts().contains(pressed) && !m_box->isRedoAvailable()) {
        m_redo->trigger();
        return true;
    }
    m_keyDown(key->key());
    // Only a single typed character can become another; pasted text never passes here.
    if (key->text().size() != 1)
        return false;
    const QChar typed = key->text().front();
    const QChar received = m_keyPress(typed);
    if (received == typed)
        return false;
    QKeyEvent replaced(QEvent::KeyPress, received.toUpper().unicode(), key->modifiers(), QString(received),
                       key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(m_box, &replaced);
    return true;
}

#include "nameboxkeys.h"

#include "namecompletion.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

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

bool NameBoxKeys::eventFilter(QObject *watched, QEvent *event)
{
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

#pragma once

#include <QObject>

#include <functional>

class NameCompletion;
class QAction;
class QLineEdit;

// The keys of the name box, watched before the box sees them: the keys of the names offered go to
// completion first, the undo and redo keys reach the rename items once the box has no typing of
// its own left to undo or redo, Ctrl+Space held shows the photo closer (see closerHeld), every
// other key goes to keyDown, and a typed character that keyPress turns into another is typed as
// that one.
class NameBoxKeys : public QObject
{
    Q_OBJECT

public:
    NameBoxKeys(QLineEdit *box, QAction *undo, QAction *redo, NameCompletion &completion,
                std::function<void(int key)> keyDown, std::function<QChar(QChar typed)> keyPress);

signals:
    // Ctrl+Space has been pressed in the box (held), or one of its keys let go or the box has
    // lost the focus since (not held); a key held repeats without a word.
    void closerHeld(bool held);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether event is one of Ctrl+Space's, which the box then does not see.
    bool closerKey(const QEvent *event);

    QLineEdit *m_box;
    QAction *m_undo;
    QAction *m_redo;
    NameCompletion &m_completion;
    std::function<void(int key)> m_keyDown;
    std::function<QChar(QChar typed)> m_keyPress;
    bool m_closerHeld = false;
};

#pragma once

#include "handlerguard.h"
#include "sessionmessages.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

class QMimeData;
class QWidget;

// Whether a drag brings at least one local file, which a drop would add to the list.
[[nodiscard]] bool hasLocalFiles(const QMimeData *data);

// The local files among the dropped addresses, or why they are refused: a file name that is not
// valid UTF-8 reaches Qt with U+FFFD in place of its bad bytes, a text that could name another
// file, so such a file is refused rather than added (Reason::NameNotUtf8), and none is added.
struct LocalFiles
{
    QStringList files;
    std::optional<kez::Problem> refused;
};
[[nodiscard]] LocalFiles localFiles(const QMimeData *data);

// Files dragged onto a window: a drag that brings local files is taken, and the local files
// dropped go to dropped. What a drop refuses goes to tell.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    using Tell = std::function<void(const kez::UserMessage &message)>;

    // A file dropped on one of the edit boxes goes to the window too, instead of putting its
    // path text into the box.
    FileDrops(QWidget *window, std::initializer_list<QWidget *> editBoxes,
              std::function<void(const QStringList &files)> dropped, HandlerGuard guard, Tell tell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QStringList &files)> m_dropped;
    HandlerGuard m_guard;
    Tell m_tell;
};

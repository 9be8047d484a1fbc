/*
 * Turns a drag onto a window into a list of local file paths. An event filter on the window
 * answers the drag from its addresses alone; the drop then goes through the guard, which leads
 * either to the paths or to the message for a refused name.
 */
#include "droppedfiles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <QWidget>

#include <algorithm>
#include <utility>

bool hasLocalFiles(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return std::ranges::any_of(urls, &QUrl::isLocalFile);
}

LocalFiles localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // A new decoder for each address, so that hasError() speaks of this name alone.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Decoded from the percent-encoded bytes, where a bad one still shows: %FF becomes the
        // byte 0xFF, which is never valid UTF-8.
        const QString path =
            utf8.decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (utf8.hasError())
            return {.files = {}, .refused = kez::Problem{.reason = kez::Reason::NameNotUtf8, .file = path}};
        files.append(url.toLocalFile());
    }
    return {.files = files, .refused = std::nullopt};
}

FileDrops::FileDrops(QWidget *window, std::initializer_list<QWidget *> editBoxes,
                     std::function<void(const QStringList &files)> dropped, HandlerGuard guard, Tell tell)
    : QObject(window)
    , m_dropped(std::move(dropped))
    , m_guard(std::move(guard))
    , m_tell(std::move(tell))
{
    for (QWidget *box : editBoxes)
        box->setAcceptDrops(false);
    window->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter) {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (hasLocalFiles(enter->mimeData()))
            enter->acceptProposedAction();
        // Handled here even when not accepted: the window's own handler does not see it.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        // The handler borrows the event, so the guard has to run it before this returns.
        m_guard([&] {
            const LocalFiles dropped = localFiles(drop->mimeData());
            if (dropped.refused)
                m_tell(kez::messageFor(*dropped.refused));
            else
                m_dropped(dropped.files);
        });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

#include "droppedfiles.h"

#include "failure.h"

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

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString path =
            utf8.decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (utf8.hasError())
            throw kez::Failure(QStringLiteral("Unable to add \"%1\": its name is not valid UTF-8").arg(path));
        files.append(url.toLocalFile());
    }
    return files;
}

FileDrops::FileDrops(QWidget *window, std::initializer_list<QWidget *> editBoxes,
                     std::function<void(const QStringList &files)> dropped, HandlerGuard guard)
    : QObject(window)
    , m_dropped(std::move(dropped))
    , m_guard(std::move(guard))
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
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        m_guard([&] { m_dropped(localFiles(drop->mimeData())); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

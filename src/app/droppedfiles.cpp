#include "droppedfiles.h"

#include "failure.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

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

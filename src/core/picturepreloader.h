#pragma once

#include "drawingrect.h"
#include "filestamp.h"
#include "picturereader.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <optional>

namespace kez {

// Decodes the photos the user is likely to see next on worker threads, so that showing one only
// has to check that its file has not changed since. The UI thread never waits for a worker: a
// picture that is not decoded yet, failed, or comes from a file that has changed since is not
// used, and the file is read afresh instead.
class PicturePreloader : public QObject
{
    Q_OBJECT

public:
    explicit PicturePreloader(QObject *parent = nullptr);
    // Drops what is queued and waits for the decodes already running.
    ~PicturePreloader() override;

    // Reads a picture for display: the preloaded one when it can be used, else the file, read
    // here and now with readPicture's failures. That is decoded only as large as a view of the
    // given size draws it, which is much quicker; the next keepOnly has it decoded for target
    // on a worker, ready for larger views.
    [[nodiscard]] LoadedPicture read(const QString &path, const DecodeTarget &target, QSize view);

    // The preloaded picture for path when it is decoded for target from the file as it is now.
    [[nodiscard]] std::optional<LoadedPicture> preloaded(const QString &path,
                                                         const DecodeTarget &target) const;

    // Keeps pictures for these paths alone, decoding those missing or out of date in the order
    // given, and scaled in advance for a view of the given size. The rest are dropped, those
    // still queued without being decoded.
    void keepOnly(const QStringList &paths, const DecodeTarget &target, QSize view);

signals:
    // A decode on a worker has ended, whether or not it succeeded.
    void decoded(const QString &path);

private:
    // A failed decode keeps the stamp of the file it failed on, so that a damaged photo is not
    // decoded again and again while it stays as it is.
    struct Decoded
    {
        std::optional<FileStamp> stamp;
        Picture picture; // a null image when decoding failed
    };
    struct Entry
    {
        DecodeTarget target;
        QFuture<Decoded> result;
        // Held as long as the result: Qt 6.4 reaches a continuation, when cancelling, through a
        // pointer that dies with the continuation's last QFuture.
        QFuture<void> announced;
    };

    [[nodiscard]] static Decoded decode(const QString &path, const DecodeTarget &target, QSize view);
    [[nodiscard]] Entry start(const QString &path, const DecodeTarget &target, QSize view);
    [[nodiscard]] static bool upToDate(const Entry &entry, const QString &path, const DecodeTarget &target);

    QThreadPool m_pool;
    QHash<QString, Entry> m_entries;
};

} // namespace kez

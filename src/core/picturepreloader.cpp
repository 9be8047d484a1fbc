#include "picturepreloader.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace kez {

PicturePreloader::PicturePreloader(QObject *parent)
    : QObject(parent)
{
    // One core stays free for the window, which decodes itself when a preload is not ready.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
}

PicturePreloader::~PicturePreloader()
{
    for (Entry &entry : m_entries)
        entry.result.cancel();
    m_pool.waitForDone();
}

LoadedPicture PicturePreloader::read(const QString &path, const DecodeTarget &target, QSize view)
{
    if (std::optional<LoadedPicture> ready = preloaded(path, target))
        return *std::move(ready);
    const DecodeTarget here = view.isEmpty() ? target : DecodeTarget{view, target.options};
    LoadedPicture loaded = readPicture(path, here);
    if (const auto old = m_entries.find(path); old != m_entries.end())
        old->result.cancel();
    m_entries.insert(path, {here, QtFuture::makeReadyFuture(Decoded{loaded.stamp, loaded.picture}), {}});
    return loaded;
}

std::optional<LoadedPicture> PicturePreloader::preloaded(const QString &path,
                                                         const DecodeTarget &target) const
{
    const auto entry = m_entries.constFind(path);
    if (entry == m_entries.constEnd() || !(entry->target == target) || !entry->result.isFinished())
        return std::nullopt;
    const Decoded decoded = entry->result.result();
    if (decoded.picture.image.isNull() || !decoded.stamp || decoded.stamp != fileStamp(path))
        return std::nullopt;
    return LoadedPicture{decoded.picture, *decoded.stamp};
}

void PicturePreloader::keepOnly(const QStringList &paths, const DecodeTarget &target, QSize view)
{
    QHash<QString, Entry> kept;
    for (const QString &path : paths) {
        if (kept.contains(path))
            continue;
        const auto entry = m_entries.find(path);
        if (entry != m_entries.end() && upToDate(*entry, path, target)) {
            kept.insert(path, std::move(*entry));
            m_entries.erase(entry);
        } else {
            kept.insert(path, start(path, target, view));
        }
    }
    // A decode already running cannot be stopped; its result is simply not kept.
    for (Entry &dropped : m_entries)
        dropped.result.cancel();
    m_entries = std::move(kept);
}

bool PicturePreloader::upToDate(const Entry &entry, const QString &path, const DecodeTarget &target)
{
    if (!(entry.target == target))
        return false;
    return !entry.result.isFinished() || entry.result.result().stamp == fileStamp(path);
}

PicturePreloader::Entry PicturePreloader::start(const QString &path, const DecodeTarget &target, QSize view)
{
    Entry entry{target, QtConcurrent::run(&m_pool, &PicturePreloader::decode, path, target, view), {}};
    entry.announced = entry.result.then(this, [this, path](const Decoded &) { emit decoded(path); });
    return entry;
}

PicturePreloader::Decoded PicturePreloader::decode(const QString &path, const DecodeTarget &target,
                                                   QSize view)
{
    // Nothing may escape into the pool: a failure is kept as a picture that is not there, and
    // the display step, reading the file itself, reports it as it always does.
    try {
        LoadedPicture loaded = readPicture(path, target);
        Picture &picture = loaded.picture;
        // Scaling for the view is as slow as everything else a display does together, so it
        // is done here, ahead of time, too.
        const QSize drawn = drawingRect(picture.size, view, target.options).size();
        if (!drawn.isEmpty() && drawn != picture.image.size())
            picture.fitted = picture.image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {loaded.stamp, std::move(picture)};
    } catch (...) {
        return {fileStamp(path), {}};
    }
}

} // namespace kez

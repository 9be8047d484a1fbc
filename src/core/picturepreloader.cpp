#include "picturepreloader.h"

#include "failure.h"

#include <QThread>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <new>
#include <utility>

namespace kez {

namespace {

// The photo the user asks for goes before the preloads queued for the ones they may ask for next.
constexpr int requestedPriority = 1;
constexpr int preloadPriority = 0;

} // namespace

PicturePreloader::PicturePreloader(QObject *parent)
    : QObject(parent)
{
    // Two workers at least: a photo that takes long to decode (a 100-megapixel PNG) does not
    // hold up the one the user asks for next.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 2, 3));
}

PicturePreloader::~PicturePreloader()
{
    for (Entry &entry : m_entries)
        entry.result.cancel();
    m_pool.waitForDone();
}

std::optional<Decoded> PicturePreloader::ready(const QString &path) const
{
    const auto entry = m_entries.constFind(path);
    if (entry == m_entries.constEnd() || !entry->result.isFinished())
        return std::nullopt;
    Decoded decoded = entry->result.result();
    if (decoded.stamp != fileStamp(path))
        return std::nullopt;
    return decoded;
}

void PicturePreloader::request(const QString &path, const DecodeTarget &target, QSize view)
{
    const auto entry = m_entries.constFind(path);
    if (entry != m_entries.constEnd() && (!entry->result.isFinished() || ready(path)))
        return;
    const DecodeTarget forView = view.isEmpty() ? target : DecodeTarget{view, target.options};
    m_entries.insert(path, start(path, forView, view, requestedPriority));
}

void PicturePreloader::keepOnly(const QStringList &paths, const DecodeTarget &target, QSize view)
{
    QHash<QString, Entry> kept;
    for (const QString &path : paths) {
        if (kept.contains(path))
            continue;
        const auto entry = m_entries.find(path);
        const bool onViewUnderWay = path == paths.first() && entry != m_entries.end() &&
                                    !entry->result.isFinished();
        if (entry != m_entries.end() && (onViewUnderWay || upToDate(*entry, path, target))) {
            kept.insert(path, std::move(*entry));
            m_entries.erase(entry);
        } else {
            kept.insert(path, start(path, target, view, preloadPriority));
        }
    }
    // A decode already running cannot be stopped; its result is simply not kept.
    for (Entry &dropped : m_entries)
        dropped.result.cancel();
    m_entries = std::move(kept);
}

bool PicturePreloader::upToDate(const Entry &entry, const QString &path, const DecodeTarget &target)
{
    if (!entry.result.isFinished())
        return entry.target == target;
    const Decoded &decoded = entry.result.result();
    // A failure does not depend on what it was decoded for: it is not tried again for another
    // target while the file stays as it is.
    return (entry.target == target || !decoded.shows()) && decoded.stamp == fileStamp(path);
}

PicturePreloader::Entry PicturePreloader::start(const QString &path, const DecodeTarget &target, QSize view,
                                                int priority)
{
    Entry entry{target,
                QtConcurrent::task(&PicturePreloader::decode)
                    .withArguments(path, target, view)
                    .onThreadPool(m_pool)
                    .withPriority(priority)
                    .spawn(),
                {}};
    entry.announced =
        entry.result.then(this, [this, path](const Decoded &result) { emit decoded(path, result); });
    return entry;
}

Decoded PicturePreloader::decode(const QString &path, const DecodeTarget &target, QSize view)
{
    // Nothing may escape into the pool: a failure is kept with its message, for the window to
    // show when this photo is on view.
    try {
        LoadedPicture loaded = readPicture(path, target);
        Picture &picture = loaded.picture;
        // Scaling for the view is as slow as everything else a display does together, so it
        // is done here, ahead of time, too.
        const QSize drawn = drawingRect(picture.size, view, target.options).size();
        if (!drawn.isEmpty() && drawn != picture.image.size())
            picture.fitted = picture.image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {target, loaded.stamp, std::move(picture), {}};
    } catch (const Failure &failure) {
        return {target, fileStamp(path), {}, failure.message()};
    } catch (const std::bad_alloc &) {
        return {target, fileStamp(path), {}, QStringLiteral("There is not enough memory to show the picture")};
    }
}

} // namespace kez

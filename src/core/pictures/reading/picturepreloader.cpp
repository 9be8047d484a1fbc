#include "picturepreloader.h"

#include "failure.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace kez {

PicturePreloader::PicturePreloader(QObject *parent, Reader read)
    : QObject(parent)
    , m_read(std::move(read))
    , m_budget(qint64(pictureMemoryLimitMiB) * 1024 * 1024)
{
    // Two workers at least: a photo that takes long to decode (a 100-megapixel PNG) does not
    // hold up the one after it.
    m_preloads.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 2, 3));
    // Workers of their own for the photos the user waits for, which never queue behind preloads
    // already decoding; a second in case the user moves on while the first still decodes.
    m_requests.setMaxThreadCount(2);
    m_checks.setMaxThreadCount(4);
}

PicturePreloader::~PicturePreloader()
{
    for (Entry &entry : m_entries)
        drop(entry);
    // The workers post their results to this object: it must outlive them.
    m_checks.waitForDone();
    m_requests.waitForDone();
    m_preloads.waitForDone();
}

std::optional<Decoded> PicturePreloader::ready(const QString &path) const
{
    const auto entry = m_entries.constFind(path);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    return entry->result;
}

void PicturePreloader::checkFresh(const QString &path)
{
    const auto entry = m_entries.constFind(path);
    if (entry != m_entries.constEnd() && entry->result)
        check(path, *entry, false);
}

void PicturePreloader::check(const QString &path, const Entry &entry, bool answer)
{
    m_checking.insert(path);
    m_jobs.run(
        m_checks, [path, stamp = entry.result->stamp] { return fileStamp(path) == stamp; },
        [this, path, answer](const Outcome<bool> &fresh) {
            checked(path, fresh.ok() && fresh.value(), answer);
        },
        {.stop = entry.dropped.get_token()});
}

void PicturePreloader::checked(const QString &path, bool fresh, bool answer)
{
    m_checking.remove(path);
    const auto entry = m_entries.find(path);
    if (entry == m_entries.end() || !entry->result) {
        startWaiting();
        return;
    }
    if (fresh) {
        startWaiting();
        if (answer)
            emit decoded(path, *entry->result);
        return;
    }
    const DecodeTarget target = entry->target;
    drop(*entry);
    *entry = make(path, target, Asked::Request);
    m_checking.insert(path);
}

void PicturePreloader::request(const QString &path, const DecodeTarget &target)
{
    const auto entry = m_entries.find(path);
    if (entry != m_entries.end()) {
        if (!entry->started) {
            entry->requested = true;
            start(path, *entry);
            return;
        }
        if (entry->result)
            check(path, *entry, true);
        return;
    }
    m_entries.insert(path, make(path, target, Asked::RequestWithPreview));
}

void PicturePreloader::keepOnly(const QStringList &paths, const DecodeTarget &target)
{
    QHash<QString, Entry> kept;
    for (const QString &path : paths) {
        if (kept.contains(path))
            continue;
        const auto entry = m_entries.find(path);
        const bool onViewUnderWay =
            path == paths.first() && entry != m_entries.end() && entry->requested && !entry->result;
        if (entry != m_entries.end() && (onViewUnderWay || upToDate(*entry, target))) {
            kept.insert(path, std::move(*entry));
            m_entries.erase(entry);
        } else {
            kept.insert(path, make(path, target, Asked::Preload));
        }
    }
    // A decode already running cannot be stopped; its result is simply not kept.
    for (auto dropped = m_entries.begin(); dropped != m_entries.end(); ++dropped) {
        drop(*dropped);
        m_checking.remove(dropped.key());
    }
    m_entries = std::move(kept);
    m_order = paths;
    startWaiting();
}

void PicturePreloader::startWaiting()
{
    // A look at a file on view may find it changed, and its decode is then the one the user
    // waits for: the preloads wait for the look too.
    if (!m_checking.isEmpty())
        return;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.requested && !entry.result)
            return;
    }
    for (const QString &path : std::as_const(m_order)) {
        const auto entry = m_entries.find(path);
        if (entry != m_entries.end() && !entry->started)
            start(path, *entry);
    }
}

bool PicturePreloader::upToDate(const Entry &entry, const DecodeTarget &target)
{
    // A failure does not depend on what it was decoded for: it is not tried again for another
    // target. Whether the file changed since is checkFresh's to find out, off this thread.
    return entry.target == target || (entry.result && !entry.result->shows());
}

PicturePreloader::Entry PicturePreloader::make(const QString &path, const DecodeTarget &target, Asked asked)
{
    Entry entry{.target = target,
                .requested = asked != Asked::Preload,
                .dropped = {},
                .result = std::nullopt,
                .preview = asked == Asked::RequestWithPreview};
    if (entry.requested)
        start(path, entry);
    return entry;
}

void PicturePreloader::start(const QString &path, Entry &entry)
{
    entry.started = true;
    const std::stop_token dropped = entry.dropped.get_token();
    const auto work = [this, path, target = entry.target, dropped, urgent = entry.requested,
                       preview = entry.preview] {
        const ReserveMemory reserve = [this, urgent, dropped](qint64 bytes) {
            DecodingBudget::Reservation reservation = m_budget.reserve(bytes, urgent);
            // Dropped while it waited for room: not decoded, its result would not be kept.
            if (dropped.stop_requested())
                throw SilentCancel();
            return reservation;
        };
        ShowPreview showPreview;
        if (preview) {
            showPreview = [this, path, target, dropped](const LoadedPicture &preview) {
                Decoded shown{.target = target,
                              .stamp = preview.stamp,
                              .picture = preview.picture,
                              .failure = std::nullopt,
                              .preview = true};
                m_jobs.post(dropped, [this, path, shown = std::move(shown)] { previewReady(path, shown); });
            };
        }
        return decode(m_read, path, target, reserve, showPreview);
    };
    m_jobs.run(entry.requested ? m_requests : m_preloads, work,
               [this, path](const Outcome<Decoded> &result) {
                   // decode() keeps every failure in the result it gives.
                   if (result.ok())
                       finished(path, result.value());
               },
               {.stop = dropped});
}

void PicturePreloader::finished(const QString &path, const Decoded &result)
{
    const auto entry = m_entries.find(path);
    if (entry == m_entries.end())
        return;
    entry->result = result;
    m_checking.remove(path);
    startWaiting();
    emit decoded(path, result);
}

void PicturePreloader::previewReady(const QString &path, const Decoded &preview)
{
    const auto entry = m_entries.constFind(path);
    if (entry == m_entries.constEnd() || entry->result)
        return;
    emit previewed(path, preview);
}

Decoded PicturePreloader::decode(const Reader &read, const QString &path, const DecodeTarget &target,
                                 const ReserveMemory &reserve, const ShowPreview &showPreview)
{
    // The readers' boundary: what they threw becomes the problem kept with the result, for the
    // window to show when this photo is on view; the file's stamp is taken here, on the worker.
    try {
        LoadedPicture loaded = read(path, target, reserve, showPreview);
        return {target, loaded.stamp, std::move(loaded.picture), {}};
    } catch (const SilentCancel &) {
        throw;
    } catch (...) {
        return {
            target, fileStamp(path), {}, problemOf(std::current_exception(), Reason::NotEnoughMemoryToShow)};
    }
}

} // namespace kez

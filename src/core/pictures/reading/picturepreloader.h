#pragma once

#include "decodingbudget.h"
#include "drawingrect.h"
#include "filestamp.h"
#include "picturereader.h"
#include "picturesource.h"
#include "workerjobs.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace kez {

// Decodes photos on worker threads, so that the window never waits on a file: the photo asked
// for, then the photos the user is likely to see next. The UI thread never waits for a worker,
// nor looks at a file: it takes a result as it is when it is there, and otherwise is told when
// the decode ends. Whether a file changed since it was decoded is looked at on a worker too:
// checkFresh() for a result taken, and request() for one there already. The decodes in flight
// share one memory budget, the cap of one picture: one that does not fit waits on its worker
// until others end, the photo asked for ahead of preloads.
//
// For the window: a picture put up from ready() may be stale; checkFresh() then has it decoded
// again, and decoded() brings the new one, which takes the place of the picture on view.
class PicturePreloader : public QObject, public PictureSource
{
    Q_OBJECT

public:
    // How a photo is read: readPicture, or in tests a stand-in that takes its time. It reserves
    // the memory its decode takes through reserve, which waits until the budget has room, and
    // may hand a preview to showPreview first; that is given only for photos asked for through
    // request(), which the user waits for.
    using Reader = std::function<LoadedPicture(const QString &path, const DecodeTarget &target,
                                               const ReserveMemory &reserve, const ShowPreview &showPreview)>;

    explicit PicturePreloader(QObject *parent = nullptr, Reader read = readPicture);
    // Drops what is queued and waits for the decodes already running.
    ~PicturePreloader() override;

    // The decode of path, whatever it was decoded for, once it has ended: the picture, or why it
    // cannot be shown. Never looks at the file: the file may have changed since (see checkFresh).
    [[nodiscard]] std::optional<Decoded> ready(const QString &path) const override;

    // Has a worker look whether path's file is still as its decode read it; when it is not, path
    // is decoded again at once, as request() does, and decoded() announces it. Nothing happens
    // for a file unchanged, nor for a path with no decode ended.
    void checkFresh(const QString &path);
    // From checkFresh() or request() of a decode there already until the file is found unchanged,
    // or its decode again has ended; for tests to wait on.
    [[nodiscard]] bool checking() const { return !m_checking.isEmpty(); }

    // The budget the decodes share, for tests to read its high-water mark, and for other decodes
    // of the photos on view to share.
    [[nodiscard]] const DecodingBudget &budget() const { return m_budget; }
    [[nodiscard]] DecodingBudget &budget() { return m_budget; }

    // Has path decoded at once, ahead of everything else, unless a decode of it is under way; a
    // photo with no decode at all hands on its preview first (see previewed).
    // Until it ends, no other decode starts: beside it, one would slow the decode that the user
    // is waiting for. A decode of it there already is announced again once a worker has found
    // its file unchanged, and is decoded again otherwise: the answer is never a stale one.
    void request(const QString &path, const DecodeTarget &target);

    // Keeps decodes for these paths alone, starting those missing or decoded for another target
    // in the order given, once no decode asked for through request() is under way. The rest are
    // dropped, those still waiting without being decoded. The first path is the photo on view:
    // a decode of it asked for through request() and still under way is kept, whatever it was
    // asked for, since the view waits for it.
    void keepOnly(const QStringList &paths, const DecodeTarget &target);

signals:
    // A decode has ended, whether or not it succeeded; dropped decodes are not announced.
    void decoded(const QString &path, const kez::Decoded &result);
    // A photo asked for through request() shows a preview until its decode ends (result.preview);
    // never once it has ended, nor for a decode dropped.
    void previewed(const QString &path, const kez::Decoded &result);

private:
    struct Entry
    {
        DecodeTarget target;
        bool requested = false; // asked for through request()
        bool started = false;   // handed to the workers
        // Stopped when the entry is dropped: a decode still queued does not run, and nothing
        // of one running is taken.
        std::stop_source dropped;
        std::optional<Decoded> result; // once the decode has ended
        // Hands on a preview first: a photo asked for through request() that had no decode.
        bool preview = false;
    };

    [[nodiscard]] static Decoded decode(const Reader &read, const QString &path, const DecodeTarget &target,
                                        const ReserveMemory &reserve, const ShowPreview &showPreview);
    // How a new entry is asked for: preloaded, or through request(), and then whether a preview
    // the file carries is handed on first.
    enum class Asked { Preload, Request, RequestWithPreview };
    // A new entry; one asked for through request() is started at once, the others wait.
    [[nodiscard]] Entry make(const QString &path, const DecodeTarget &target, Asked asked);
    void start(const QString &path, Entry &entry);
    // Starts the waiting decodes in the order keepOnly was given them, unless a decode asked
    // for through request() or a look at a file (see checking()) is under way.
    void startWaiting();
    // Takes a decode's result on the UI thread; its entry has not been dropped.
    void finished(const QString &path, const Decoded &result);
    // Takes a preview on the UI thread while its decode is still under way.
    void previewReady(const QString &path, const Decoded &preview);
    [[nodiscard]] static bool upToDate(const Entry &entry, const DecodeTarget &target);
    // Has a worker compare path's file with its decode's stamp; answer: the decode is announced
    // again when it is still fresh.
    void check(const QString &path, const Entry &entry, bool answer);
    // Takes the comparison on the UI thread, unless the entry has been dropped since: a decode of
    // a changed file is replaced by a new one.
    void checked(const QString &path, bool fresh, bool answer);
    static void drop(Entry &entry) { entry.dropped.request_stop(); }

    Reader m_read;
    DecodingBudget m_budget;
    QThreadPool m_requests;
    QThreadPool m_preloads;
    // Looks at files, each of which may take seconds on a stalled share.
    QThreadPool m_checks;
    QHash<QString, Entry> m_entries;
    QStringList m_order;      // the paths keepOnly was last given
    QSet<QString> m_checking; // see checking()
    WorkerJobs m_jobs{this};
};

} // namespace kez

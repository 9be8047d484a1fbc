/*
 * Measures how long the window's event loop is held while a long list is loaded and saved and a
 * large folder is opened. Each part makes its own files under the work folder, shows a window, and
 * has watchUntil start the action and turn the event loop until the window's state says it is
 * over. Every action gives two figures, the longest hold and the whole time, and its files are
 * removed afterwards.
 */
#include "readingblocking.h"

#include "longlist.h"
#include "loopwatch.h"
#include "measurements.h"
#include "photogenerator.h"
#include "shownwindow.h"

#include <QElapsedTimer>
#include <QFile>

namespace bench {
namespace {

// Runs the event loop until done says the window holds the whole list; gives the longest stretch
// the loop was held meanwhile, and the time it all took.
template <typename Start, typename Done> std::pair<double, double> watchUntil(Start &&start, Done &&done)
{
    LoopWatch watch;
    QElapsedTimer timer;
    timer.start();
    watch.start();
    // The watch already runs here, so work that start does before it returns counts as well.
    start();
    // The state is looked at about every 5 ms, so the whole time can come out a few ms long.
    // Nothing else ends this loop: done has to turn true.
    while (!done())
        processEventsFor(5);
    return {watch.stop(), double(timer.nsecsElapsed()) / 1e6};
}

void measureList(const QDir &work, qsizetype entries, ReadingBlocking &result)
{
    QDir folder(work.filePath(QStringLiteral("reading-list")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    for (int i = 0; i < photosOnDisk; ++i) {
        if (!writePhoto(folder.filePath(QStringLiteral("photo-%1.jpg").arg(i)), {600, 400}, "jpg", 300 + i))
            fail(QStringLiteral("cannot write the photos in %1").arg(folder.path()));
    }
    const QString listFile = writeLongList(folder, entries);
    {
        // The block ends the window's life before its folder is removed.
        ShownWindow shown(listFile);
        TfrmKezRenomeia &window = shown.window;
        result.listEntries = entries;
        // The load counts as over only when the list is read and no picture is awaited, so the
        // whole time includes showing the first photo.
        std::tie(result.listBlockedMs, result.listLoadMs) = watchUntil(
            [&] { window.MenuItem16Click(); },
            [&] { return !window.listLoading() && !window.pictureAwaited(); });
        // A load that stopped early would end the wait too; the count tells it from a complete
        // one.
        if (window.photos().count() != entries)
            fail(QStringLiteral("the list holds %1 entries instead of %2; the window said: %3")
                     .arg(window.photos().count())
                     .arg(entries)
                     .arg(shown.dialogs.errors.join(u' ')));
        // "Save list..." writes it back over the same file.
        std::tie(result.saveBlockedMs, result.saveMs) =
            watchUntil([&] { window.MenuItem17Click(); }, [&] { return !window.savingList(); });
        // The wait ends once saving stops, whether or not it worked, so the errors collected by
        // the dialogs decide.
        if (!shown.dialogs.errors.isEmpty())
            fail(QStringLiteral("saving the list failed: %1").arg(shown.dialogs.errors.join(u' ')));
    }
    folder.removeRecursively();
}

void measureFolder(const QDir &work, qsizetype photos, ReadingBlocking &result)
{
    QDir folder(work.filePath(QStringLiteral("reading-folder")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    // Empty files: what is measured is reading the folder, not decoding its photos.
    for (qsizetype i = 0; i < photos; ++i) {
        QFile file(folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
    {
        ShownWindow shown(QString{});
        TfrmKezRenomeia &window = shown.window;
        result.folderPhotos = photos;
        // The count alone ends this wait; unlike the list's load, it does not wait for a picture,
        // as the files hold none.
        std::tie(result.folderBlockedMs, result.folderLoadMs) = watchUntil(
            [&] {
                // As main does once the window is shown.
                window.openFromCommandLine({}, {QFile::encodeName(folder.path())});
            },
            [&] { return window.photos().count() == photos; });
    }
    folder.removeRecursively();
}

} // namespace

ReadingBlocking measureReadingBlocking(const QDir &work, bool quick)
{
    ReadingBlocking result;
    measureList(work, quick ? 20'000 : 1'000'000, result);
    measureFolder(work, quick ? 5'000 : 100'000, result);
    return result;
}

} // namespace bench

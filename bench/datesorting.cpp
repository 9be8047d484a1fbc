/*
 * Times the main window's sort by date taken on a folder of small copied JPEGs and formats the
 * result as one line. The photos come first, then a list file naming them, then a window opened on
 * that list, whose own menu action starts the sort while a LoopWatch runs beside the timer. The
 * time ends when the photo expected first reaches the top of the list. A wrong count, a timeout or
 * a lost selection goes to fail.
 */
#include "datesorting.h"

#include "exifwriter.h"
#include "listfile.h"
#include "loopwatch.h"
#include "photogenerator.h"
#include "shownwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>

namespace bench {

DateSorting measureDateSorting(const QDir &work, bool quick)
{
    const qsizetype count = quick ? 1000 : 10000;
    const QDir folder(work.filePath(QStringLiteral("by-date")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make %1").arg(folder.path()));
    const QString plain = folder.filePath(QStringLiteral("plain.jpg"));
    if (!writePhoto(plain, {64, 48}, "jpg", 11))
        fail(QStringLiteral("cannot write %1").arg(plain));
    // Each photo a minute earlier than the one before, so that the sort turns the list around.
    const QDateTime latest(QDate(2024, 7, 3), QTime(14, 5, 33));
    QStringList paths;
    for (qsizetype i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        // Files left by an earlier run are taken as they are: a change to the dates below shows
        // only once the folder is emptied.
        if (!QFile::exists(path)) {
            if (!QFile::copy(plain, path))
                fail(QStringLiteral("cannot write %1").arg(path));
            // Numbers ending in 9 stay undated: 9, 19 and so on up to 999, which is 100 of 1,000.
            if (i % 10 != 9) {
                const QByteArray taken =
                    latest.addSecs(-60 * i).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
                fixtures::writeExif(path, {{"Exif.Photo.DateTimeOriginal", taken.constData()}});
            }
        }
        paths.append(path);
    }
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, paths);

    ShownWindow shown(listFile);
    TfrmKezRenomeia &window = shown.window;
    window.MenuItem16Click();
    shown.waitForPicture();
    if (window.photos().count() != count)
        fail(QStringLiteral("the list holds %1 entries instead of %2")
                 .arg(window.photos().count())
                 .arg(count));

    // The earliest dated photo comes first once the list is sorted.
    const qsizetype earliest = count % 10 == 0 ? count - 2 : count - 1;
    // Of 1,000 photos number 999 is undated, so 998 has the earliest date.
    const QString first = paths[earliest];
    LoopWatch watch;
    QElapsedTimer timer;
    watch.start();
    timer.start();
    window.findChild<QAction *>(QStringLiteral("menuSortByDate"))->trigger();
    while (window.photos().text(0) != first) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (timer.elapsed() > 120'000)
            fail(QStringLiteral("the list was not sorted within two minutes"));
    }
    // Read before the watch is stopped, so that stopping it is not counted.
    const double sortMs = double(timer.nsecsElapsed()) / 1e6;
    const double longest = watch.stop();
    // Photo 0 has the latest date, so it ends as the last dated one, with the undated after it: of
    // 1,000 photos, at index 1000 - 100 - 1 = 899.
    if (window.currentPhotoPath() != paths[0] || window.photos().selection() != count - count / 10 - 1)
        fail(QStringLiteral("the photo on view did not stay on view and selected"));
    return {count, sortMs, longest};
}

QString dateSortingLine(const DateSorting &measured)
{
    return QStringLiteral("Sort by date taken of %1 photos: %2 ms, the event loop held at most %3 ms; "
                          "target under 50 ms")
        .arg(measured.photos)
        .arg(measured.sortMs, 0, 'f', 0)
        .arg(measured.longestBlockMs, 0, 'g', 3);
}

} // namespace bench

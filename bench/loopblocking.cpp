/*
 * Measures how long the window's event loop is kept from running under three strains: a list with
 * awkward files, a folder where file operations stall, and a list loaded while moves are held.
 * Each measurement writes its files and list into a folder of its own, opens a window on the list,
 * drives it with clicks and keys while a LoopWatch runs, and deletes the folder at the end. The
 * loop is turned between the steps, since the watch's timer fires only then. The renames and the
 * load are checked too, so that a run in which they did not happen gives no figure.
 */
#include "loopblocking.h"

#include "fixtures.h"
#include "heldfiles.h"
#include "listfile.h"
#include "loopwatch.h"
#include "measurements.h"
#include "photogenerator.h"
#include "shownwindow.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

namespace bench {
namespace {

// Returns the paths in list order, with an odd file after the first, third and fifth photo:
// photo-1, enormous, photo-2, photo-3, fifo, photo-4, photo-5, damaged, then photo-6 to photo-8,
// 11 entries in all.
QStringList makeOddList(const QDir &folder, bool quick)
{
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, so a full disk cannot leave a truncated file in
        // the list unnoticed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write %1").arg(path));
        return path;
    };
    const QString fifo = folder.filePath(QStringLiteral("fifo.jpg"));
    // mkfifo fails when the path exists, so a folder left behind by a run that broke off makes
    // this one stop here. Opening a FIFO for reading normally blocks until something opens it for
    // writing, which is what makes it a trial for the loop.
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        fail(QStringLiteral("cannot make the FIFO %1").arg(fifo));
    // A 16000 × 16000 PNG of a few megabytes, a JPEG cut off after its header, and a FIFO
    // named like a photo, among photos.
    const QStringList odd{write(QStringLiteral("enormous.png"), fixtures::blackPng({16000, 16000})), fifo,
                          write(QStringLiteral("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(64, '\x11'))};
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i + 1));
        if (!writePhoto(path, quick ? QSize(900, 600) : QSize(6000, 4000), "jpg", 100 + i))
            fail(QStringLiteral("cannot write %1").arg(path));
        paths.append(path);
        // Even i picks the odd file i / 2: 0, 2 and 4 take the three of them, and at 6 the index 3
        // is past the end.
        if (i % 2 == 0 && i / 2 < odd.size())
            paths.append(odd[i / 2]);
    }
    return paths;
}

// The system's file operations, each held up first as on a share that stalls.
class StallingFiles : public kez::SystemFileOperations
{
public:
    explicit StallingFiles(int stallMs)
        : m_stallMs(stallMs)
    {
    }

    [[nodiscard]] kez::EntryKind entryKind(const QString &path, kez::PathForm form) const override
    {
        stall();
        return SystemFileOperations::entryKind(path, form);
    }
    [[nodiscard]] qsizetype longestName(const QString &folder, kez::PathForm form) const override
    {
        stall();
        return SystemFileOperations::longestName(folder, form);
    }
    [[nodiscard]] std::optional<kez::FileIdentity> identity(const QString &path,
                                                            kez::Links links) const override
    {
        stall();
        return SystemFileOperations::identity(path, links);
    }
    [[nodiscard]] std::optional<QList<kez::FolderEntry>> folderEntries(const QString &folder) const override
    {
        stall();
        return SystemFileOperations::folderEntries(folder);
    }
    // The stall comes before the move, so the file keeps its old name until the wait is over.
    [[nodiscard]] kez::RenameStatus renameNoReplace(const QString &from, const QString &to,
                                                    kez::PathForm form) override
    {
        stall();
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    // Sleeps on whichever thread makes the call. A call made on the window's own thread therefore
    // holds the event loop for the full stall and shows in the blocked time, while one made on a
    // worker does not.
    void stall() const { QThread::msleep(m_stallMs); }

    int m_stallMs;
};

// Runs the event loop until done() holds.
template <typename Done> void processEventsUntil(Done done)
{
    // Like the other waits on the window, this has no time limit, so a condition that never comes
    // true hangs the run.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

LoopBlocking measureLoopBlocking(const QDir &work, bool quick)
{
    QDir folder(work.filePath(QStringLiteral("odd-list")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    const QStringList paths = makeOddList(folder, quick);
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, paths);

    ShownWindow shown(listFile);
    TfrmKezRenomeia &window = shown.window;
    window.MenuItem16Click();
    // Gives the window a fixed second to settle before the watch starts, so that opening the list
    // is not counted in the stepping time.
    processEventsFor(1000);

    auto *next = window.findChild<QPushButton *>(QStringLiteral("btNext"));
    auto *nome = window.findChild<QLineEdit *>(QStringLiteral("nome"));
    LoopBlocking result;
    LoopWatch watch;

    // Through the list twice, a step every 40 ms: quicker than most of it can be decoded.
    watch.start();
    // With 11 entries this makes 22 clicks, each followed by 40 ms of event loop.
    for (qsizetype i = 0; i < 2 * paths.size(); ++i, ++result.steps) {
        next->click();
        processEventsFor(40);
    }
    result.steppingMs = watch.stop();

    // Every photo file renamed, one Return every 20 ms; Return refuses the FIFO, which ">>" passes
    // over, and it is left alone in the list.
    const QString fifo = folder.filePath(QStringLiteral("fifo.jpg"));
    watch.start();
    // Ends when a single entry is left and it is the FIFO. Both parts are needed: the count alone
    // would not show that the entry left is the right one.
    while (window.photos().count() > 1 || window.currentPhotoPath() != fifo) {
        if (window.currentPhotoPath() == fifo) {
            next->click();
        } else {
            // The number goes up with every attempt, whether or not the rename succeeds, so no
            // name is offered twice.
            nome->setText(QStringLiteral("fast-%1").arg(++result.renames));
            QTest::keyClick(nome, Qt::Key_Return);
        }
        processEventsFor(20);
        // Gives up once there have been more than two attempts for each entry, 23 with a list of
        // 11, so that a photo that keeps being refused cannot keep the loop going.
        if (result.renames > 2 * paths.size())
            fail(QStringLiteral("the list was not worked through: %1").arg(shown.dialogs.errors.join(u' ')));
    }
    result.renamingMs = watch.stop();
    folder.removeRecursively();
    return result;
}

StalledReturn measureStalledReturn(const QDir &work, bool quick)
{
    QDir folder(work.filePath(QStringLiteral("stalled-folder")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i + 1));
        if (!writePhoto(path, QSize(900, 600), "jpg", 200 + i))
            fail(QStringLiteral("cannot write %1").arg(path));
        paths.append(path);
    }
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, paths);

    StalledReturn result;
    result.stallMs = quick ? 30 : 300;
    // Declared before the window, which is handed its address, so that it is destroyed after the
    // window.
    StallingFiles files(result.stallMs);
    ShownWindow shown(listFile, &files);
    shown.window.MenuItem16Click();
    shown.waitForPicture();
    auto *nome = shown.window.findChild<QLineEdit *>(QStringLiteral("nome"));

    // Every photo but the last renamed, each Return timed until the next photo is up.
    LoopWatch watch;
    watch.start();
    // The last photo is left out because no next photo would come up after it: three photos give
    // two timed renames.
    for (; result.renames + 1 < paths.size(); ++result.renames) {
        const QString name = QStringLiteral("stalled-%1").arg(result.renames + 1);
        nome->setText(name);
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        QTest::keyClick(nome, Qt::Key_Return);
        shown.waitForPicture();
        // Keeps the slowest Return, not an average, and takes the time before the checks below so
        // that they are not part of it.
        result.nextUpMs = std::max(result.nextUpMs, double(sinceReturn.nsecsElapsed()) / 1e6);
        // The new name must be on disk and the next photo current: after the first Return,
        // stalled-1.jpg exists and photo-2.jpg is on view. QFile looks directly, without the
        // stall.
        if (!QFile::exists(folder.filePath(name + QStringLiteral(".jpg"))) ||
            shown.window.currentPhotoPath() != paths[result.renames + 1])
            fail(QStringLiteral("Return in the stalled folder did not rename %1: %2")
                     .arg(paths[result.renames], shown.dialogs.errors.join(u' ')));
    }
    result.blockedMs = watch.stop();
    folder.removeRecursively();
    return result;
}

HeldGroupLoad measureHeldGroupLoad(const QDir &work, bool quick)
{
    QDir folder(work.filePath(QStringLiteral("held-group")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    QStringList photos;
    for (int i = 0; i < 2; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i + 1));
        if (!writePhoto(path, QSize(900, 600), "jpg", 300 + i))
            fail(QStringLiteral("cannot write %1").arg(path));
        photos.append(path);
    }
    // The first photo's RAW and its sidecar, which move with it.
    for (const QString &name : {QStringLiteral("photo-1.cr3"), QStringLiteral("photo-1.jpg.xmp")}) {
        QFile companion(folder.filePath(name));
        // 9 is the length of "companion", so a partial write fails.
        if (!companion.open(QIODevice::WriteOnly) || companion.write("companion") != 9)
            fail(QStringLiteral("cannot write %1").arg(companion.fileName()));
    }
    const QString first = folder.filePath(QStringLiteral("first.txt"));
    kez::writeListFile(first, photos);
    // The list loaded meanwhile: the second photo, then photos elsewhere.
    HeldGroupLoad result;
    // The list starts with a photo that exists and is not being renamed, so there is a picture to
    // wait for. Counting from 1 makes room for it: one photo and 99,999 paths elsewhere give
    // 100,000 entries, or 1,000 with quick.
    QStringList other{photos[1]};
    for (int i = 1; i < (quick ? 1000 : 100'000); ++i)
        other.append(folder.filePath(QStringLiteral("elsewhere/IMG_%1.jpg").arg(i)));
    result.entries = other.size();
    const QString second = folder.filePath(QStringLiteral("second.txt"));
    kez::writeListFile(second, other);

    HeldFiles files;
    ShownWindow shown(first, &files);
    TfrmKezRenomeia &window = shown.window;
    window.MenuItem16Click();
    shown.waitForPicture();
    // Comes before the Return, whose rename is expected to take the companions along; the checks
    // at the end look for all three files.
    window.menuRenomearCompanheirosClick();
    auto *nome = window.findChild<QLineEdit *>(QStringLiteral("nome"));
    const auto *pictures = window.findChild<kez::PicturePreloader *>();

    bool heldAllTheWhile = false;
    {
        // The hold lasts as long as this block, so everything measured inside it happens while the
        // moves are stopped.
        const HeldFiles::Hold hold = files.hold();
        nome->setText(QStringLiteral("held"));
        QTest::keyClick(nome, Qt::Key_Return);
        // The load must not start before a file operation is really held, or it might run with
        // nothing in its way.
        processEventsUntil([&] { return files.held() > 0; });
        LoopWatch watch;
        QElapsedTimer sinceLoad;
        watch.start();
        sinceLoad.start();
        window.loadList(second);
        // Loaded means three things together: the list has been read, its picture is no longer
        // awaited and the preloader has finished its checking.
        processEventsUntil(
            [&] { return !window.listLoading() && !window.pictureAwaited() && !pictures->checking(); });
        result.loadedMs = double(sinceLoad.nsecsElapsed()) / 1e6;
        result.blockedMs = watch.stop();
        // Read before the block ends and lets the moves go. A rename still under way with exactly
        // one operation held shows that the load did not wait for it.
        heldAllTheWhile = window.renaming() && files.held() == 1;
    }
    // With the hold gone the moves can finish, and the files may be looked for only after that.
    processEventsUntil([&] { return !window.renaming(); });

    // The new list must be complete and stand at its own first photo, photo-2.jpg, so the rename
    // of photo-1 must not have disturbed either.
    if (!heldAllTheWhile || window.photos().count() != result.entries ||
        window.currentPhotoPath() != photos[1])
        fail(QStringLiteral("the list did not load while the moves were held: %1")
                 .arg(shown.dialogs.errors.join(u' ')));
    // Every file of the group keeps its own ending: photo-1.jpg becomes held.jpg, photo-1.cr3
    // becomes held.cr3 and photo-1.jpg.xmp becomes held.jpg.xmp.
    for (const QString &name :
         {QStringLiteral("held.jpg"), QStringLiteral("held.cr3"), QStringLiteral("held.jpg.xmp")}) {
        if (!QFile::exists(folder.filePath(name)))
            fail(QStringLiteral("the held moves were not made: %1").arg(shown.dialogs.errors.join(u' ')));
    }
    folder.removeRecursively();
    return result;
}

} // namespace bench

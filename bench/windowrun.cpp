#include "windowrun.h"

#include "decoding.h"
#include "drawingrect.h"
#include "imageview.h"
#include "listfile.h"
#include "memory.h"
#include "photorename.h"
#include "shownwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace bench {
namespace {

template <typename T> T *control(const TfrmKezRenomeia &window, const char *name)
{
    T *child = window.findChild<T *>(QLatin1String(name));
    if (!child)
        fail(QStringLiteral("the main window has no control %1").arg(QLatin1String(name)));
    return child;
}

QString newName(int index)
{
    return QStringLiteral("renamed-%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Moves the file's modification time two seconds on, as saving it from an editor would, so that
// a copy decoded before no longer stands for the file.
void makeStale(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(2),
                          QFileDevice::FileModificationTime))
        fail(QStringLiteral("cannot change the modification time of %1").arg(path));
}

} // namespace

QStringList copyPhoto(const QString &photo, const QDir &folder, int copies)
{
    const QString suffix = QFileInfo(photo).suffix();
    QStringList paths;
    for (int i = 0; i < copies; ++i) {
        const QString path =
            folder.filePath(QStringLiteral("photo-%1.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(suffix));
        if (!QFile::copy(photo, path))
            fail(QStringLiteral("cannot copy %1 to %2").arg(photo, path));
        paths.append(path);
    }
    return paths;
}

namespace {

void checkRenamed(const QDir &folder, const QString &suffix, int copies, const QStringList &errors)
{
    QStringList expected;
    for (int i = 0; i < copies; ++i)
        expected.append(newName(i) + u'.' + suffix);
    const QStringList found = folder.entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name);
    if (found != expected)
        fail(QStringLiteral("the photos in %1 are %2 instead of %3%4")
                 .arg(folder.path(), found.join(u' '), expected.join(u' '),
                      errors.isEmpty() ? QString()
                                       : QStringLiteral("; the window said: ") + errors.join(u' ')));
}

// Rename plus paint of a picture decoded beforehand: what a display costs once decoding is out
// of the way, and so the least any display can take.
Timings measureFloor(kez::FileOperations &files, ImageView &view, QString photo, const kez::Picture &picture,
                     int runs)
{
    const QString extension = u'.' + QFileInfo(photo).suffix();
    Timings floor;
    for (int i = 0; i < runs; ++i) {
        const kez::NewName name{{}, QStringLiteral("floor-%1").arg(i), {}, extension};
        kez::MovesResult renamed;
        floor.add(timeMs([&] {
            renamed = kez::renamePhoto(files, photo, name);
            view.setPicture(picture);
            view.repaint();
        }));
        if (!renamed.done())
            fail(QStringLiteral("the floor's rename to %1 failed: %2")
                     .arg(name.name, kez::problemText(*renamed.problem)));
        photo = renamed.newPath();
    }
    return floor;
}

} // namespace

WindowRunResult runWindow(const QString &photo, const QString &shownFile, const QString &folderPath,
                          const WindowRunSettings &settings)
{
    const QDir folder(folderPath);
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folderPath));
    const QStringList copies = copyPhoto(photo, folder, settings.copies);
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, copies);

    // Read before the baseline, so that the memory figures show the window's own use (the size
    // of a HEIF or AVIF photo takes a whole decode).
    const QByteArray bytes = readFile(shownFile);
    const QSize photoSize = pictureSize(bytes);
    WindowRunResult result;
    result.baselineMiB = residentMiB();
    const bool peakReset = resetPeakMemory();

    ShownWindow shown(listFile);
    TfrmKezRenomeia &window = shown.window;
    kez::SystemFileOperations &files = shown.files;
    auto *nome = control<QLineEdit>(window, "nome");
    auto *img = control<ImageView>(window, "img");
    result.decodeSize = kez::decodeSize(photoSize, {img->viewSize(), {img->stretch(), img->proportional()}});

    window.MenuItem16Click();
    img->repaint();
    for (int i = 0; i < copies.size(); ++i) {
        // A hit is a Return whose next photo was decoded ahead, and a miss one whose next photo
        // changed after it was: a decode ahead still under way would be waited for at a hit, and
        // at a miss be waited for too or read the changed file already, while it took the cores
        // from the reference decode timed beside the miss.
        processEventsFor(settings.waitMs);
        shown.waitForDecodesAhead();
        const bool last = i + 1 == copies.size();
        const bool miss = i % 2 == 1;
        if (miss && !last) {
            result.scaledBeside.add(timeMs([&] { (void)decode(bytes, result.decodeSize); }));
            makeStale(copies[i + 1]);
        }
        QTest::keyClick(nome, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nome, newName(i));
        const double ms = timeMs([&] {
            QTest::keyClick(nome, Qt::Key_Return);
            shown.waitForPicture();
            img->repaint();
        });
        // The last Return leaves the list empty and brings up no photo, so it is not timed.
        if (!last)
            (miss ? result.miss : result.hit).add(ms);
        if (!last && !miss && result.shown.isNull())
            result.shown = img->image();
    }
    if (peakReset)
        result.peakMiB = peakResidentMiB();

    const QString suffix = QFileInfo(photo).suffix();
    checkRenamed(folder, suffix, settings.copies, shown.dialogs.errors);
    const kez::Picture decoded{decode(bytes, result.decodeSize), photoSize};
    result.floor =
        measureFloor(files, *img, folder.filePath(newName(0) + u'.' + suffix), decoded, settings.floorRuns);
    return result;
}

} // namespace bench

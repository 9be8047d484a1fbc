#include "firstpicture.h"

#include "imageview.h"
#include "listfile.h"
#include "shownwindow.h"
#include "windowrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace bench {

namespace {

// The entries decoded ahead are the photo on view, the next two and the one before: a click
// this far on meets a photo that was not.
constexpr int stride = 4;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

FirstPicture measureFirstPicture(const QString &photo, const QString &folderPath, int jumps, int waitMs)
{
    const QDir folder(folderPath);
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folderPath));
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, copyPhoto(photo, folder, jumps * stride + 1));

    ShownWindow shown(listFile);
    TfrmKezRenomeia &window = shown.window;
    auto *img = window.findChild<ImageView *>(QStringLiteral("img"));
    const auto *pictures = window.findChild<kez::PicturePreloader *>();
    window.MenuItem16Click();
    shown.waitForPicture();
    FirstPicture result;
    for (int jump = 1; jump <= jumps; ++jump) {
        // As at Return: decodes ahead still under way would share the cores with the photo clicked.
        processEventsFor(waitMs);
        shown.waitForDecodesAhead();
        QElapsedTimer timer;
        timer.start();
        window.setSelectionIndex(jump * stride);
        window.listaClick();
        while (window.pictureAwaited())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        img->repaint();
        result.first.add(elapsedMs(timer));
        // The decode's result is kept before it is announced, and the view takes it at once.
        while (!pictures->ready(window.currentPhotoPath()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        img->repaint();
        result.sharp.add(elapsedMs(timer));
        if (!img->hasPicture())
            fail(QStringLiteral("%1 did not show").arg(window.currentPhotoPath()));
    }
    return result;
}

QString firstPictureLine(const QString &kind, const FirstPicture &result, double missMs)
{
    const double first = result.first.median();
    return QStringLiteral("%1: first %2 ms = %3x miss %4 ms; sharp %5 ms (n=%6) clicking a photo not decoded ahead")
        .arg(kind, QString::number(first, 'g', 3), QString::number(first / missMs, 'g', 2),
             QString::number(missMs, 'g', 3), QString::number(result.sharp.median(), 'g', 3))
        .arg(result.first.samples.size());
}

} // namespace bench

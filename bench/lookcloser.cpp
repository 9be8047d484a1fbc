/*
 * Drives a real window with key, wheel and mouse events to time how soon a held Ctrl+Space shows a
 * photo at full size, and how long the event loop is held during zooming and dragging. Each photo
 * is written to disk, decoded whole as the yardstick, then opened from a one-entry list file.
 * Decoding alone is timed before the window exists, so the two never run at once. The figures end
 * up in one line of text.
 */
#include "lookcloser.h"

#include "imageview.h"
#include "listfile.h"
#include "loopwatch.h"
#include "photogenerator.h"
#include "picturereader.h"
#include "shownwindow.h"
#include "zoomgeometry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace bench {
namespace {

// Runs the event loop until the view holds at full size all it shows closer.
void waitForFullSize(const ImageView &view)
{
    // Sharp means that the region already decoded at full size contains the whole source rectangle
    // now drawn. Without a zoom the answer is false, so the key must be down before anyone waits
    // on this.
    const auto sharp = [&view] {
        if (!view.zoom())
            return false;
        const QRectF shown = kez::zoomDrawing(view.zoomFrame(), *view.zoom()).source;
        return QRectF(view.fullSizeRegion()).contains(shown);
    };
    // There is no time limit: a view that never gets its full-size part keeps the run here.
    while (!sharp())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void turnWheel(ImageView &view, QPointF at, int notches)
{
    // One notch is 120 units of angle, positive for zooming in, so -1 sends -120. The event is
    // sent, not posted, so the view has handled it on return.
    QWheelEvent wheel(at, view.mapToGlobal(at), {}, {0, notches * QWheelEvent::DefaultDeltasPerStep},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
}

CloserLookResult measureOne(const QDir &folder, const char *name, QSize size, const char *format, bool quick)
{
    const QString path =
        folder.filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(format)));
    if (!writePhoto(path, size, format, 300))
        fail(QStringLiteral("cannot write %1").arg(path));
    const QString listFile = folder.filePath(QStringLiteral("%1.txt").arg(QLatin1String(name)));
    kez::writeListFile(listFile, {path});

    CloserLookResult result{QLatin1String(name), {}, {}, 0};
    const int runs = quick ? 2 : 5;
    result.wholeDecode = repeat(runs, [&path] { (void)kez::readPicture(path); });

    ShownWindow shown(listFile);
    shown.window.MenuItem16Click();
    shown.waitForPicture();
    // The timed presses start only after these waits, so that work left over from opening the
    // photo does not add to them.
    shown.waitForDecodesAhead();
    auto *nome = shown.window.findChild<QLineEdit *>(QStringLiteral("nome"));
    auto *view = shown.window.findChild<ImageView *>(QStringLiteral("img"));
    for (int i = 0; i < runs; ++i) {
        result.toFullSize.add(timeMs([&] {
            QTest::keyPress(nome, Qt::Key_Space, Qt::ControlModifier);
            waitForFullSize(*view);
            // Paints at once, so that the time includes the painting and not just a request for
            // it.
            view->repaint();
        }));
        // The key goes up outside the timed part, and the loop runs a while before the next press.
        QTest::keyRelease(nome, Qt::Key_Space, Qt::ControlModifier);
        processEventsFor(100);
    }

    // Held again: the wheel in to 400 % and out, and drags across the photo, a step every 16 ms
    // as a hand gives them, each past the part decoded so far now and then.
    LoopWatch watch;
    watch.start();
    QTest::keyPress(nome, Qt::Key_Space, Qt::ControlModifier);
    const QPointF centre = QRectF(view->rect()).center();
    for (int notch = 0; notch < 8; ++notch) {
        // The pointer moves 10 pixels right with each notch, from 0 to 70 off the centre, so the
        // zoom is not always about the same point.
        turnWheel(*view, centre + QPointF(notch * 10, 0), 1);
        processEventsFor(16);
    }
    for (int notch = 0; notch < 6; ++notch) {
        turnWheel(*view, centre, -1);
        processEventsFor(16);
    }
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, centre.toPoint());
    for (int step = 0; step < 60; ++step) {
        // Out and back: x grows to 360 at step 30 and falls to 12 at step 59, with y half of it.
        const int x = step < 30 ? step * 12 : (60 - step) * 12;
        QTest::mouseMove(view, (centre - QPointF(x, x / 2)).toPoint());
        processEventsFor(16);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, centre.toPoint());
    // Waiting before the watch stops lets the last full-size decode count towards the time held.
    waitForFullSize(*view);
    QTest::keyRelease(nome, Qt::Key_Space, Qt::ControlModifier);
    processEventsFor(50);
    result.blockedMs = watch.stop();
    return result;
}

} // namespace

QList<CloserLookResult> measureCloserLook(const QDir &work, bool quick)
{
    QDir folder(work.filePath(QStringLiteral("closer-look")));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    QList<CloserLookResult> results{
        measureOne(folder, "24MP-jpeg", quick ? QSize(1800, 1200) : QSize(6000, 4000), "jpg", quick),
        measureOne(folder, "12MP-heic", quick ? QSize(1600, 1200) : QSize(4000, 3000), "heic", quick)};
    folder.removeRecursively();
    return results;
}

QString closerLookLine(const CloserLookResult &measured)
{
    // A ratio below 1 means the part was up sooner than a whole decode: 30 ms against 120 ms
    // prints 0.25x.
    return QStringLiteral("closer %1: Ctrl+Space to the part at 100 % on screen %2 ms (median of %3) against "
                          "%4 ms to decode the whole photo at full size beside it (%5x); event loop held at "
                          "most %6 ms while zooming and panning, target under 50 ms")
        .arg(measured.name)
        .arg(measured.toFullSize.median(), 0, 'g', 3)
        .arg(measured.toFullSize.samples.size())
        .arg(measured.wholeDecode.median(), 0, 'g', 3)
        .arg(measured.toFullSize.median() / measured.wholeDecode.median(), 0, 'g', 2)
        .arg(measured.blockedMs, 0, 'g', 3);
}

} // namespace bench

#include "zoomgeometry.h"

#include <QTest>

using namespace kez;

namespace {

// A 24-megapixel photo in a view of 1000 × 700 logical pixels, fitted as the view draws it.
ZoomFrame frameOf(QSize photo, QSize view, qreal ratio, DrawingOptions options = {})
{
    return {{view, ratio}, photo, drawingRect(photo, view, options)};
}

// The point of the photo under a point of the view (logical pixels) as the zoom draws it.
QPointF photoUnder(const ZoomFrame &frame, const Zoom &zoom, QPointF at)
{
    return (at * frame.view.devicePixelRatio - zoom.offset) / zoom.scale;
}

// The point of the photo under a point of the fitted view.
QPointF photoUnderFitted(const ZoomFrame &frame, QPointF at)
{
    return {at.x() * frame.photo.width() / frame.fitted.width(),
            at.y() * frame.photo.height() / frame.fitted.height()};
}

// Whether two photo points lie within a device pixel of each other at scale.
bool samePoint(QPointF a, QPointF b, qreal scale)
{
    return std::abs(a.x() - b.x()) * scale <= 1 && std::abs(a.y() - b.y()) * scale <= 1;
}

const QSize photo24(6000, 4000);
const QSize view(1000, 700);

} // namespace

class TestZoomGeometry : public QObject
{
    Q_OBJECT

private slots:
    void closerKeepsThePointUnderThePointer_data();
    void closerKeepsThePointUnderThePointer();
    void wheelKeepsThePointUnderThePointer_data();
    void wheelKeepsThePointUnderThePointer();
    void panningStaysWithinThePhoto_data();
    void panningStaysWithinThePhoto();
    void wheelStepsAreBounded();
    void drawingIsPixelForPixelAtFullSize_data();
    void drawingIsPixelForPixelAtFullSize();
    void regionCoversWhatIsShownWithinThePhoto();
};

void TestZoomGeometry::closerKeepsThePointUnderThePointer_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QPointF>("at");

    QTest::newRow("centre, ratio 1") << photo24 << 1.0 << true << QPointF(500, 333);
    QTest::newRow("centre, ratio 2") << photo24 << 2.0 << true << QPointF(500, 333);
    QTest::newRow("off centre, ratio 2") << photo24 << 2.0 << true << QPointF(123.5, 401);
    QTest::newRow("stretched both ways") << photo24 << 1.0 << false << QPointF(700, 350);
    QTest::newRow("tall photo") << QSize(3000, 4500) << 2.0 << true << QPointF(200, 300);
}

void TestZoomGeometry::closerKeepsThePointUnderThePointer()
{
    QFETCH(QSize, photo);
    QFETCH(qreal, ratio);
    QFETCH(bool, proportional);
    QFETCH(QPointF, at);

    const ZoomFrame frame = frameOf(photo, view, ratio, {true, proportional});
    const Zoom zoom = closerAt(frame, at);
    QCOMPARE(zoom.scale, 1.0);
    QVERIFY2(samePoint(photoUnder(frame, zoom, at), photoUnderFitted(frame, at), 1),
             qPrintable(QStringLiteral("offset %1,%2").arg(zoom.offset.x()).arg(zoom.offset.y())));
    QCOMPARE(heldInView(frame, zoom), zoom);
}

void TestZoomGeometry::wheelKeepsThePointUnderThePointer_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QList<int>>("notches");

    QTest::newRow("in to 400 %, ratio 1") << 1.0 << QPointF(400, 300) << QList<int>{1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("in and out, ratio 2") << 2.0 << QPointF(610, 222) << QList<int>{2, 3, -1, -2, 1};
    QTest::newRow("out below 100 %, ratio 1") << 1.0 << QPointF(480, 330) << QList<int>{-1, -2};
}

void TestZoomGeometry::wheelKeepsThePointUnderThePointer()
{
    QFETCH(qreal, ratio);
    QFETCH(QPointF, at);
    QFETCH(QList<int>, notches);

    // Started at the view's centre so that no step runs into an edge.
    const ZoomFrame frame = frameOf(photo24, view, ratio);
    Zoom zoom = closerAt(frame, QPointF(500, 333));
    const QPointF under = photoUnder(frame, zoom, at);
    for (const int turned : notches) {
        zoom = zoomedAround(frame, zoom, steppedScale(frame, zoom.scale, turned), at);
        QVERIFY(zoom.scale >= smallestScale(frame) && zoom.scale <= 4);
        QVERIFY2(samePoint(photoUnder(frame, zoom, at), under, zoom.scale),
                 qPrintable(QStringLiteral("at scale %1").arg(zoom.scale)));
    }
}

void TestZoomGeometry::panningStaysWithinThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QPointF>("drag");
    QTest::addColumn<QPointF>("offset");

    // The view is 1000 × 700 logical pixels: 2000 × 1400 device pixels at ratio 2.
    QTest::newRow("past the left edge")
        << photo24 << 1.0 << QPointF(500, 333) << QPointF(9000, 0) << QPointF(0, -1667);
    QTest::newRow("past the bottom right")
        << photo24 << 1.0 << QPointF(500, 333) << QPointF(-9000, -9000) << QPointF(1000 - 6000, 700 - 4000);
    QTest::newRow("past the bottom right, ratio 2")
        << photo24 << 2.0 << QPointF(500, 333) << QPointF(-9000, -9000) << QPointF(2000 - 6000, 1400 - 4000);
    QTest::newRow("a short drag, ratio 2") << photo24 << 2.0 << QPointF(500, 333) << QPointF(10.5, -20)
                                           << QPointF(-3000 + 1000 + 21, -2000 + 666 - 40);
    // Not larger than the view along a side: against its edge there, as the fitted view has it.
    QTest::newRow("narrower than the view")
        << QSize(800, 3000) << 1.0 << QPointF(100, 350) << QPointF(300, 50) << QPointF(0, -1500 + 350 + 50);
    QTest::newRow("smaller than the view")
        << QSize(640, 480) << 1.0 << QPointF(600, 300) << QPointF(-50, 80) << QPointF(0, 0);
    QTest::newRow("at 100 % just fits, ratio 2")
        << QSize(2000, 1400) << 2.0 << QPointF(400, 300) << QPointF(-30, 30) << QPointF(0, 0);
}

void TestZoomGeometry::panningStaysWithinThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(qreal, ratio);
    QFETCH(QPointF, at);
    QFETCH(QPointF, drag);
    QFETCH(QPointF, offset);

    const ZoomFrame frame = frameOf(photo, view, ratio);
    const Zoom zoom = panned(frame, closerAt(frame, at), drag);
    QCOMPARE(zoom.offset, offset);
    QCOMPARE(zoom.scale, 1.0);
}

void TestZoomGeometry::wheelStepsAreBounded()
{
    const ZoomFrame large = frameOf(photo24, view, 1);
    const qreal fitted = fittedScale(large);
    // 1000 × 666 of the view: the height bounds it.
    QCOMPARE(fitted, 666.0 / 4000);
    QCOMPARE(steppedScale(large, 1, 20), 4.0);
    QCOMPARE(steppedScale(large, 1, -20), fitted);
    // A step across 100 % stops on it, from either side.
    QCOMPARE(steppedScale(large, 0.9, 1), 1.0);
    QCOMPARE(steppedScale(large, 1.1, -1), 1.0);
    QCOMPARE(steppedScale(large, 1, 1), 1.25);
    // A zoom out all the way ends on the fitted view: its rectangle, to the pixel the fitted
    // view's rounding stretches it by.
    const Zoom out = zoomedAround(large, closerAt(large, {300, 300}), 0.01, {300, 300});
    const QRectF drawn = zoomDrawing(large, out).target;
    QCOMPARE(drawn.topLeft(), QPointF(0, 0));
    QVERIFY2(std::abs(drawn.width() - large.fitted.width()) <= 1 && drawn.height() == large.fitted.height(),
             qPrintable(QStringLiteral("%1 × %2").arg(drawn.width()).arg(drawn.height())));

    // A small photo enlarged by the fitted view zooms between 100 % and that.
    const ZoomFrame small = frameOf(QSize(200, 140), view, 2);
    QCOMPARE(fittedScale(small), 10.0);
    QCOMPARE(steppedScale(small, 1, -3), 1.0);
    QCOMPARE(steppedScale(small, 1, 30), 10.0);
}

void TestZoomGeometry::drawingIsPixelForPixelAtFullSize_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

void TestZoomGeometry::drawingIsPixelForPixelAtFullSize()
{
    QFETCH(qreal, ratio);
    const ZoomFrame frame = frameOf(photo24, view, ratio);
    const ZoomDrawing drawing = zoomDrawing(frame, closerAt(frame, {321, 123}));
    // The whole view, drawn from as many photo pixels as it has device pixels, from whole ones.
    QCOMPARE(drawing.target, QRectF(QPointF(0, 0), QSizeF(view)));
    QCOMPARE(drawing.source.size(), QSizeF(view) * ratio);
    QCOMPARE(drawing.source.topLeft(), QPointF(drawing.source.topLeft().toPoint()));
}

void TestZoomGeometry::regionCoversWhatIsShownWithinThePhoto()
{
    const ZoomFrame frame = frameOf(photo24, view, 1);
    const Zoom middle = closerAt(frame, {500, 333});
    const QRectF shown = zoomDrawing(frame, middle).source;
    const QRect region = regionAround(frame, middle, 0.5);
    QVERIFY(QRectF(region).contains(shown));
    QCOMPARE(region.size(), QSize(2000, 1400));
    // At a corner the margin stops at the photo's edges.
    const Zoom corner = closerAt(frame, {0, 0});
    QCOMPARE(regionAround(frame, corner, 0.5), QRect(0, 0, 1500, 1050));
    // Zoomed in, less of the photo is needed.
    const Zoom in = zoomedAround(frame, middle, 4, {500, 333});
    const QRect inRegion = regionAround(frame, in, 0);
    QVERIFY(QRectF(inRegion).contains(zoomDrawing(frame, in).source));
    QVERIFY(inRegion.width() <= 251 && inRegion.height() <= 176);
}

QTEST_GUILESS_MAIN(TestZoomGeometry)
#include "tst_zoomgeometry.moc"

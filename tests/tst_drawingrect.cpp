/*
 * Checks where a picture is drawn in a view and how many pixels it should be decoded to. Two
 * tables of rows feed the first two tests: one compares the rectangle in logical pixels, the other
 * the size to decode, which also depends on the screen's pixel ratio. The last test ties the two
 * together, showing that the logical rectangle is settled first and its device size follows from
 * it. Expected sizes are fixed numbers, so a change in rounding shows as a failing row.
 */
#include "drawingrect.h"

#include <QTest>

using namespace kez;

class TestDrawingRect : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first, then runs its namesake once for each row
    // added there, so the two names must stay paired.
    void rect_data();
    void rect();
    void decodeSize_data();
    void decodeSize();
    void deviceSizesFollowTheRatio();
};

void TestDrawingRect::rect_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("drawn");

    // clang-format off
    const QSize view(650, 468);
    // The height is the tighter limit, 468 / 1260 being less than 650 / 1680, so the width becomes
    // 468 × 1680 / 1260 = 624.
    QTest::newRow("both on, large") << true << true << QSize(1680, 1260) << view << QSize(624, 468);
    QTest::newRow("both on, small is enlarged") << true << true << QSize(320, 240) << view << QSize(624, 468);
    // 650 × 500 / 2000 is 162.5, and the half pixel is dropped rather than rounded up.
    QTest::newRow("both on, wide drops remainder") << true << true << QSize(2000, 500) << view << QSize(650, 162);
    QTest::newRow("both on, tall") << true << true << QSize(1000, 1400) << view << QSize(334, 468);
    QTest::newRow("both on, widened view") << true << true << QSize(2000, 500) << QSize(850, 468) << QSize(850, 212);
    QTest::newRow("fit off, small keeps size") << false << true << QSize(320, 240) << view << QSize(320, 240);
    // With stretch off, a picture is still reduced when just one side is too long: 640 fits in
    // 650, but 480 exceeds 468.
    QTest::newRow("fit off, a little too high") << false << true << QSize(640, 480) << view << QSize(624, 468);
    QTest::newRow("fit off, exactly the view") << false << true << view << view << view;
    QTest::newRow("aspect off, small stretched") << true << false << QSize(320, 240) << view << view;
    QTest::newRow("aspect off, large stretched") << true << false << QSize(2000, 500) << view << view;
    QTest::newRow("both off, own size cut") << false << false << QSize(1680, 1260) << view << QSize(1680, 1260);
    QTest::newRow("both off, small") << false << false << QSize(320, 240) << view << QSize(320, 240);
    // Without a width and height there is no aspect to keep, and the whole view is expected.
    QTest::newRow("empty picture fills") << true << true << QSize(0, 0) << view << view;
    // The area, 10,000,000,000 pixels, is beyond a 32-bit int.
    QTest::newRow("huge picture no overflow") << true << true << QSize(100000, 100000) << view << QSize(468, 468);
    // clang-format on
}

void TestDrawingRect::rect()
{
    QFETCH(bool, stretch);
    QFETCH(bool, proportional);
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(QSize, drawn);

    // Both options are bool, so swapping them here would still compile and test the wrong case.
    const QRect r = drawingRect(picture, view, {stretch, proportional});
    QCOMPARE(r.topLeft(), QPoint(0, 0));
    QCOMPARE(r.size(), drawn);
}

void TestDrawingRect::decodeSize_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("view");
    // Rows must give 1.0 rather than 1: Qt Test checks the type of each value against its column.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("decoded");

    // The device pixels the view draws the picture on, enlarged as well as reduced, but never
    // beyond the view's device pixels where the picture is not already larger.
    // clang-format off
    const QSize view(1620, 1080);
    QTest::newRow("landscape photo") << true << true << QSize(6000, 4000) << view << 1.0 << QSize(1620, 1080);
    QTest::newRow("portrait photo") << true << true << QSize(4000, 6000) << view << 1.0 << QSize(720, 1080);
    // 650 × 4000 / 6000 is 433.3, cut to 433 logical pixels; twice that is 866.
    QTest::newRow("dense screen") << true << true << QSize(6000, 4000) << QSize(650, 468) << 2.0 << QSize(1300, 866);
    QTest::newRow("dense, small picture enlarged") << true << true << QSize(1000, 600) << QSize(650, 468) << 2.0 << QSize(1300, 780);
    QTest::newRow("small picture enlarged") << true << true << QSize(800, 600) << view << 1.0 << QSize(1440, 1080);
    QTest::newRow("tiny picture enlarged") << true << true << QSize(64, 48) << QSize(650, 468) << 1.0 << QSize(624, 468);
    QTest::newRow("aspect off covers the view") << true << false << QSize(6000, 4000) << view << 1.0 << view;
    QTest::newRow("aspect off stretches both ways") << true << false << QSize(2500, 800) << view << 1.0 << view;
    QTest::newRow("fit off, too large shrinks") << false << true << QSize(6000, 4000) << view << 1.0 << QSize(1620, 1080);
    QTest::newRow("fit off, fits keeps size") << false << true << QSize(1600, 1000) << view << 1.0 << QSize(1600, 1000);
    QTest::newRow("fit off, dense, own size") << false << true << QSize(320, 240) << QSize(650, 468) << 2.0 << QSize(640, 480);
    QTest::newRow("both off whole") << false << false << QSize(6000, 4000) << view << 1.0 << QSize(6000, 4000);
    // Drawn at its own size on a dense screen, a large picture would be decoded at twice its
    // size; it stays whole, and the view scales it.
    QTest::newRow("both off, dense, whole") << false << false << QSize(6000, 4000) << QSize(650, 468) << 2.0 << QSize(6000, 4000);
    // Each side is capped by itself. Drawn at 800 × 4000 device pixels, the width stays within the
    // view's 1300, while the height exceeds its 936 and falls back to the picture's own 2000.
    QTest::newRow("both off, dense, partly larger") << false << false << QSize(400, 2000) << QSize(650, 468) << 2.0 << QSize(800, 2000);
    // A default QSize is invalid, -1 each way, so there is nothing to fit the picture to.
    QTest::newRow("no view whole") << true << true << QSize(6000, 4000) << QSize() << 1.0 << QSize(6000, 4000);
    // The minimum of one pixel does not apply here: an empty picture stays empty, although its
    // rectangle would fill the view.
    QTest::newRow("empty picture") << true << true << QSize(0, 0) << view << 1.0 << QSize(0, 0);
    // Drawn less than a pixel across, but never decoded so.
    QTest::newRow("one pixel wide, tall") << true << true << QSize(1, 10000) << view << 1.0 << QSize(1, 1080);
    QTest::newRow("one pixel high, wide") << true << true << QSize(10000, 1) << view << 1.0 << QSize(1620, 1);
    // 1080 × 3 / 4000 is 0.81, which would be cut to 0; the width is held at 1.
    QTest::newRow("three wide, very tall") << true << true << QSize(3, 4000) << view << 1.0 << QSize(1, 1080);
    QTest::newRow("thin, fit off") << false << true << QSize(2, 50000) << view << 1.0 << QSize(1, 1080);
    // clang-format on
}

void TestDrawingRect::decodeSize()
{
    QFETCH(bool, stretch);
    QFETCH(bool, proportional);
    QFETCH(QSize, picture);
    QFETCH(QSize, view);
    QFETCH(qreal, ratio);
    QFETCH(QSize, decoded);

    // The qualifier is needed: inside this class the plain name finds the test function of the
    // same name.
    QCOMPARE(kez::decodeSize(picture, {{view, ratio}, {stretch, proportional}}), decoded);
}

void TestDrawingRect::deviceSizesFollowTheRatio()
{
    // The rectangle stays in logical pixels; the device pixels it covers follow the screen.
    const ViewSize dense{{650, 468}, 2};
    QCOMPARE(dense.device(), QSize(1300, 936));
    QCOMPARE(drawingRect({2000, 500}, dense.logical, {}), QRect(0, 0, 650, 162));
    // Doubling the cut height of 162 gives 324. Fitting straight into 1300 device pixels would
    // give 325, so this line fixes the order of the two steps.
    QCOMPARE(drawnDeviceSize({2000, 500}, dense, {}), QSize(1300, 324));
    QCOMPARE(drawnDeviceSize({2000, 500}, {{650, 468}, 1.5}, {}), QSize(975, 243));
    QCOMPARE(drawnDeviceSize({2000, 500}, {{650, 468}, 1}, {}), QSize(650, 162));
}

QTEST_APPLESS_MAIN(TestDrawingRect)
#include "tst_drawingrect.moc"

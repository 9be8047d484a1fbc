#include "drawingrect.h"

#include <QTest>

using namespace kez;

class TestDrawingRect : public QObject
{
    Q_OBJECT

private slots:
    void rect_data();
    void rect();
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
    QTest::newRow("both on, large") << true << true << QSize(1680, 1260) << view << QSize(624, 468);
    QTest::newRow("both on, small is enlarged") << true << true << QSize(320, 240) << view << QSize(624, 468);
    QTest::newRow("both on, wide drops remainder") << true << true << QSize(2000, 500) << view << QSize(650, 162);
    QTest::newRow("both on, tall") << true << true << QSize(1000, 1400) << view << QSize(334, 468);
    QTest::newRow("both on, widened view") << true << true << QSize(2000, 500) << QSize(850, 468) << QSize(850, 212);
    QTest::newRow("fit off, small keeps size") << false << true << QSize(320, 240) << view << QSize(320, 240);
    QTest::newRow("fit off, a little too high") << false << true << QSize(640, 480) << view << QSize(624, 468);
    QTest::newRow("fit off, exactly the view") << false << true << view << view << view;
    QTest::newRow("aspect off, small stretched") << true << false << QSize(320, 240) << view << view;
    QTest::newRow("aspect off, large stretched") << true << false << QSize(2000, 500) << view << view;
    QTest::newRow("both off, own size cut") << false << false << QSize(1680, 1260) << view << QSize(1680, 1260);
    QTest::newRow("both off, small") << false << false << QSize(320, 240) << view << QSize(320, 240);
    QTest::newRow("empty picture fills") << true << true << QSize(0, 0) << view << view;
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

    const QRect r = drawingRect(picture, view, {stretch, proportional});
    QCOMPARE(r.topLeft(), QPoint(0, 0));
    QCOMPARE(r.size(), drawn);
}

QTEST_APPLESS_MAIN(TestDrawingRect)
#include "tst_drawingrect.moc"

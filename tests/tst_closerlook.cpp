#include "dngwriter.h"
#include "picturepreloader.h"
#include "windowtest.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>

namespace {

// A photo of one colour but for a small chequer of single pixels near its bottom-right corner,
// which no enlarged or reduced picture shows as it is.
QImage chequeredAtCorner(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i)
            image.setPixel(size.width() - 16 + i, size.height() - 16 + j,
                           (i + j) % 2 ? qRgb(255, 255, 255) : 0);
    }
    return image;
}

// Whether the picture shows that chequer pixel for pixel somewhere, within what a JPEG at
// quality 100 changes of it.
bool showsTheChequer(const QImage &shown)
{
    const auto chequerAt = [&shown](int x, int y) {
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const int expected = (i + j) % 2 ? 255 : 0;
                const QRgb pixel = shown.pixel(x + i, y + j);
                for (const int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                    if (std::abs(channel - expected) > 48)
                        return false;
                }
            }
        }
        return true;
    };
    for (int y = 0; y + 8 <= shown.height(); ++y) {
        for (int x = 0; x + 8 <= shown.width(); ++x) {
            if (chequerAt(x, y))
                return true;
        }
    }
    return false;
}

} // namespace

// Looking closer at the photo on view: the mouse held on the view, or Ctrl+Space held in the name
// box. This binary runs on the offscreen screens of test-screens.json: "small" has one device
// pixel to a logical one, "dense" two.
class TestCloserLook : public WindowTest
{
    Q_OBJECT

private slots:
    void theButtonHeldShowsEveryPixelUnderIt_data();
    void theButtonHeldShowsEveryPixelUnderIt();
    void ctrlSpaceHeldKeepsTheNameAndItsFocus();
    void anotherFileInThePhotosPlaceIsNotShownCloser();
    void aCameraRawPreviewSmallerThanItsSensorIsSaidSo_data();
    void aCameraRawPreviewSmallerThanItsSensorIsSaidSo();

private:
    void showOn(const QString &screen, const QString &path)
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (QScreen *each : QGuiApplication::screens()) {
            if (each->name() == screen)
                m_window->windowHandle()->setScreen(each);
        }
        QTRY_COMPARE(img()->screen()->name(), screen);
        m_dialogs->fileAnswers.enqueue({path});
        m_window->MenuItem13Click();
        waitForPicture();
        QTRY_VERIFY(m_window->findChild<kez::PicturePreloader *>()->ready(path));
    }
};

void TestCloserLook::theButtonHeldShowsEveryPixelUnderIt_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("middle, ratio 1, PNG") << "small"
                                          << "png" << int(Qt::MiddleButton) << 0;
    QTest::newRow("Ctrl+left, ratio 1, PNG") << "small"
                                             << "png" << int(Qt::LeftButton) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+left, ratio 2, PNG") << "dense"
                                             << "png" << int(Qt::LeftButton) << int(Qt::ControlModifier);
    // A JPEG read by its part alone; lossless enough at quality 100 for a chequer of black and white.
    QTest::newRow("middle, ratio 2, JPEG") << "dense"
                                           << "jpg" << int(Qt::MiddleButton) << 0;
}

void TestCloserLook::theButtonHeldShowsEveryPixelUnderIt()
{
    QFETCH(QString, screen);
    QFETCH(QString, format);
    QFETCH(int, button);
    QFETCH(int, modifiers);

    const QString path = file(QStringLiteral("corner.") + format);
    QVERIFY(chequeredAtCorner({3000, 2000}).save(path, nullptr, 100));
    showOn(screen, path);
    nome()->setFocus();
    nome()->setText(QStringLiteral("typed"));
    QVERIFY(!showsTheChequer(img()->grab().toImage()));

    // Held at the fitted picture's bottom-right corner: the photo's corner comes under it, as
    // every pixel it has.
    const QPoint corner = img()->drawingRect().bottomRight();
    QTest::mousePress(img(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), corner);
    QVERIFY(img()->zoom());
    QCOMPARE(img()->zoom()->scale, 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(showsTheChequer(img()->grab().toImage()), 10000);
    QCOMPARE(img()->grab().toImage().size(), img()->size() * img()->devicePixelRatioF());
    QCOMPARE(QApplication::focusWidget(), nome());
    QCOMPARE(nome()->text(), QStringLiteral("typed"));

    // Dragged, it moves with the pointer, but never past its corner; let go, the fitted view is
    // back.
    const qreal ratio = img()->devicePixelRatioF();
    const QPointF bound = QPointF(img()->width() * ratio, img()->height() * ratio) - QPointF(3000, 2000);
    QTest::mouseMove(img(), corner - QPoint(100, 40));
    QCOMPARE(img()->zoom()->offset, bound);
    QTest::mouseMove(img(), corner - QPoint(50, 30));
    QCOMPARE(img()->zoom()->offset, bound + QPointF(50, 10) * ratio);
    QTest::mouseRelease(img(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                        corner - QPoint(50, 30));
    QVERIFY(!img()->zoom());
    QVERIFY(!showsTheChequer(img()->grab().toImage()));
    QCOMPARE(QApplication::focusWidget(), nome());
    QCOMPARE(nome()->text(), QStringLiteral("typed"));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestCloserLook::ctrlSpaceHeldKeepsTheNameAndItsFocus()
{
    const QString path = file(QStringLiteral("centre.png"));
    QVERIFY(chequeredAtCorner({3000, 2000}).save(path));
    showOn(QStringLiteral("small"), path);
    nome()->setFocus();
    nome()->setText(QStringLiteral("beach"));

    QTest::keyPress(nome(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(img()->zoom());
    QCOMPARE(img()->zoom()->scale, 1.0);
    // A key held repeats as releases and presses: the view stays closer.
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "),
                              true);
    QApplication::sendEvent(nome(), &repeatedRelease);
    QTest::keyPress(nome(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(img()->zoom());

    // The wheel zooms around the pointer, a notch at a time; dragging pans.
    const QPointF at(200, 150);
    QWheelEvent wheel(at, img()->mapToGlobal(at), {}, {0, QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(img(), &wheel);
    QCOMPARE(img()->zoom()->scale, 1.25);
    const QPointF offset = img()->zoom()->offset;
    QTest::mousePress(img(), Qt::LeftButton, Qt::ControlModifier, {300, 200});
    QTest::mouseMove(img(), {290, 190});
    QTest::mouseRelease(img(), Qt::LeftButton, Qt::ControlModifier, {290, 190});
    QCOMPARE(img()->zoom()->offset, offset - QPointF(10, 10));

    QTest::keyRelease(nome(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!img()->zoom());
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
    QCOMPARE(QApplication::focusWidget(), nome());

    // Letting go of Ctrl first ends it too.
    QTest::keyPress(nome(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(img()->zoom());
    QTest::keyRelease(nome(), Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(!img()->zoom());
    QCOMPARE(nome()->text(), QStringLiteral("beach"));
}

void TestCloserLook::anotherFileInThePhotosPlaceIsNotShownCloser()
{
    const QString path = file(QStringLiteral("replaced.png"));
    QVERIFY(chequeredAtCorner({3000, 2000}).save(path));
    showOn(QStringLiteral("small"), path);
    // Another photo of the same size takes its place behind the program's back.
    const QString other = file(QStringLiteral("other.png"));
    QVERIFY(fixtures::solid({3000, 2000}).save(other));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(other, path));

    QTest::mousePress(img(), Qt::MiddleButton, {}, img()->drawingRect().bottomRight());
    QVERIFY(img()->zoom());
    // The other file is read and refused: what stays is the picture on view, enlarged.
    QTest::qWait(1500);
    const QImage shown = img()->grab().toImage();
    QVERIFY(!showsTheChequer(shown));
    QVERIFY(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)) != QColor(Qt::red));
    QTest::mouseRelease(img(), Qt::MiddleButton, {}, img()->drawingRect().bottomRight());
}

void TestCloserLook::aCameraRawPreviewSmallerThanItsSensorIsSaidSo_data()
{
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<bool>("said");
    QTest::newRow("a fifth of the sensor") << QSize(48, 32) << true;
    QTest::newRow("as large as the sensor") << QSize(240, 160) << false;
}

void TestCloserLook::aCameraRawPreviewSmallerThanItsSensorIsSaidSo()
{
    QFETCH(QSize, preview);
    QFETCH(bool, said);
    const QString path = file(QStringLiteral("IMG_1.dng"));
    QImage sensor(240, 160, QImage::Format_RGB32);
    sensor.fill(Qt::darkCyan);
    fixtures::writeDng(path, sensor, {fixtures::jpegOf(sensor.scaled(preview)), 1});
    showOn(QStringLiteral("small"), path);
    // 100 % is the preview's: its pixels are all there is to show.
    QCOMPARE(img()->pictureSize(), preview);
    nome()->setText(QStringLiteral("beach"));
    QTRY_VERIFY2(nome()->accessibleDescription().startsWith(QStringLiteral("→ beach.dng")),
                 qPrintable(nome()->accessibleDescription()));
    QCOMPARE(nome()->accessibleDescription().endsWith(QStringLiteral(" · largest preview")), said);
}

QTEST_MAIN(TestCloserLook)
#include "tst_closerlook.moc"

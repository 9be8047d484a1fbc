#include "firstphotodecode.h"
#include "foreseenview.h"
#include "heifencoder.h"
#include "listfile.h"
#include "picturepreloader.h"
#include "previewjpegs.h"
#include "windowtest.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QWindow>

// Showing photos fast: pictures decoded for the view and preloaded on workers, and all of it
// invisible but for the speed and the sharpness. This binary runs on the offscreen screens of
// test-screens.json: the window opens on the 800 × 600 one; "dense" has two device pixels to a
// logical one.
class TestDisplay : public WindowTest
{
    Q_OBJECT

private slots:
    void aPhotoChangedAfterItsPreloadShowsAsItIsNow();
    void aPhotoDeletedAfterItsPreloadFailsUntilItIsBack();
    void clearingOrLoadingWhilePreloadsRunShowsTheRightPhoto();
    void aTurnedPhotoIsShownUpright();
    void a45MegapixelPhotoShows();
    void anEnormousHeaderFailsWithAMessage();
    void aSlowDecodeSaysSoForThePhotoOnViewOnly();
    void aPreviewStandsInForThePhotoOnViewOnly();
    void theCommandLinePhotoIsDecodedOnceForTheViewForeseen_data();
    void theCommandLinePhotoIsDecodedOnceForTheViewForeseen();
    void theCommandLinePhotoShowsItsPreviewFirst();
    void aResizedViewOrAnotherScreenDecodesAgain();
    void aDenseScreenShowsEveryPixel();
    void aSmallPhotoComesEnlargedToTheView();
    void veryThinPicturesShow();
    void phonePhotosShowUprightAndRenameLikeOthers();

private:
    kez::PicturePreloader *preloader() const { return m_window->findChild<kez::PicturePreloader *>(); }
    // Adds the photos through "Add images...", shows the first, and waits for it and its
    // neighbours to be decoded.
    void addAndPreload(const QStringList &photos)
    {
        m_dialogs->fileAnswers.enqueue(photos);
        m_window->MenuItem13Click();
        waitForPicture();
        for (const QString &path : photos)
            QTRY_VERIFY(preloader()->ready(path));
    }
    QColor shownColour() const { return img()->image().pixelColor(0, 0); }
    static QScreen *screenNamed(const QString &name)
    {
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() == name)
                return screen;
        }
        qFatal("no screen %s", qPrintable(name));
    }
    void clickNext() const
    {
        find<QPushButton>("btNext")->click();
        waitForPicture();
    }
};

void TestDisplay::aPhotoChangedAfterItsPreloadShowsAsItIsNow()
{
    const QString a = photo("a.png", {40, 30}, Qt::red);
    const QString b = photo("b.png", {40, 30}, Qt::green);
    addAndPreload({a, b, photo("c.png", {40, 30}, Qt::blue)});

    photo("b.png", {60, 20}, Qt::yellow);
    clickNext();
    QCOMPARE(shownColour(), QColor(Qt::yellow));
    QCOMPARE(img()->pictureSize(), QSize(60, 20));
    QCOMPARE(m_window->currentPhotoPath(), b);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDisplay::aPhotoDeletedAfterItsPreloadFailsUntilItIsBack()
{
    const QString b = photo("b.png", {40, 30}, Qt::green);
    addAndPreload({photo("a.png", {40, 30}, Qt::red), b, photo("c.png", {40, 30}, Qt::blue)});

    QVERIFY(QFile::remove(b));
    clickNext();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, QString("Unable to open file \"%1\"").arg(b));
    QCOMPARE(m_dialogs->messages[0].caption, "Ops...");
    // The boxes name the selected photo, and the view shows no picture of another one.
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QCOMPARE(nome()->text(), "b");
    QCOMPARE(m_window->currentPhotoPath(), b);

    // Back in its folder (an undo elsewhere, a copy ended), it shows when next brought up, and the
    // failure found while it was away is not told again.
    find<QPushButton>("btPrev")->click();
    waitForPicture();
    photo("b.png", {40, 30}, Qt::yellow);
    clickNext();
    QCOMPARE(shownColour(), QColor(Qt::yellow));
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void TestDisplay::clearingOrLoadingWhilePreloadsRunShowsTheRightPhoto()
{
    const QString a = photo("a.png", {800, 600}, Qt::red);
    const QString b = photo("b.png", {800, 600}, Qt::green);
    const QString c = photo("c.png", {800, 600}, Qt::blue);
    m_dialogs->fileAnswers.enqueue({a, b, c});
    m_window->MenuItem13Click();
    // No waiting: the preloads of b and c are queued or running.
    m_window->MenuItem8Click();
    QVERIFY(!img()->hasPicture());
    QVERIFY(nome()->text().isEmpty());

    photo("b.png", {800, 600}, Qt::yellow);
    const QString list = file("list.txt");
    kez::writeListFile(list, {c, b});
    m_dialogs->fileAnswers.enqueue({list});
    m_window->MenuItem16Click();
    waitForPicture();
    QCOMPARE(shownColour(), QColor(Qt::blue));
    clickNext();
    QCOMPARE(shownColour(), QColor(Qt::yellow));
    QCOMPARE(nome()->text(), "b");
    QTest::qWait(200);
    clickNext();
    QCOMPARE(shownColour(), QColor(Qt::blue));
    QVERIFY(m_dialogs->messages.size() == 1 && m_dialogs->messages[0].text == "Done:)");
}

void TestDisplay::aTurnedPhotoIsShownUpright()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString turned =
        fixtures::writeBytes(file("turned.jpg"), fixtures::jpegTurnedClockwise({400, 200}));
    m_dialogs->fileAnswers.enqueue({turned});
    m_window->MenuItem13Click();
    waitForPicture();
    QCOMPARE(img()->pictureSize(), QSize(200, 400));
    // The rule works from the upright size: 200 × 400 in the 650 × 468 view.
    QCOMPARE(img()->size(), QSize(650, 468));
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 234, 468));
    const QImage &image = img()->image();
    QVERIFY(image.pixelColor(100, 20).red() > 200);
    QVERIFY(image.pixelColor(100, 380).blue() > 200);
}

void TestDisplay::a45MegapixelPhotoShows()
{
    const QSize camera(7744, 5808);
    const QString big = fixtures::writePicture(file("camera.jpg"), "jpeg", camera, Qt::darkCyan);
    m_dialogs->fileAnswers.enqueue({big});
    m_window->MenuItem13Click();
    waitForPicture();
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(img()->pictureSize(), camera);
    QCOMPARE(img()->drawingRect(), kez::drawingRect(camera, img()->size(), {}));
    // The window is not shown, so its view has no size yet: decoded no larger than the 800 × 600
    // screen lets it be drawn.
    QTRY_COMPARE(img()->image().size(), QSize(800, 600));
}

void TestDisplay::anEnormousHeaderFailsWithAMessage()
{
    const QString a = photo("a.png", {40, 30}, Qt::red);
    const QString huge = fixtures::writeBytes(file("huge.png"), fixtures::pngHeaderClaiming(100000, 100000));
    addAndPreload({a, huge});
    clickNext();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, "The picture is too large to show (100000 × 100000 pixels)");
    QVERIFY(!img()->hasPicture());
}

void TestDisplay::aSlowDecodeSaysSoForThePhotoOnViewOnly()
{
    // Photos whose names start with "slow" decode only when the test lets them go.
    QSemaphore letGo;
    const auto read = [&letGo](const QString &path, const kez::DecodeTarget &target,
                               const kez::ReserveMemory &reserve, const kez::ShowPreview &showPreview) {
        if (QFileInfo(path).fileName().startsWith("slow"))
            letGo.acquire();
        return kez::readPicture(path, target, reserve, showPreview);
    };
    TfrmKezRenomeia window(*m_dialogs, m_files, nullptr, read);
    const auto unblock = qScopeGuard([&letGo] { letGo.release(100); });
    auto *view = window.findChild<ImageView *>("img");
    const QString slow = photo("slow.png", {40, 30}, Qt::red);
    const QString quick = photo("quick.png", {40, 30}, Qt::green);
    const QString stillDecoding = "Still decoding this photo…";

    m_dialogs->fileAnswers.enqueue({slow, quick});
    window.MenuItem13Click();
    QVERIFY(window.pictureAwaited());
    QVERIFY(!view->hasPicture());
    QVERIFY(view->notice().isEmpty());
    QTRY_COMPARE(view->notice(), stillDecoding);

    // On to the next photo, the notice goes at once and its picture comes; back to the slow
    // one, which still decodes, the view waits afresh before it says so.
    window.btNextClick();
    QCOMPARE(window.currentPhotoPath(), quick);
    QVERIFY(view->notice().isEmpty());
    QTRY_VERIFY(view->hasPicture());
    QCOMPARE(view->image().pixelColor(0, 0), QColor(Qt::green));
    QVERIFY(view->notice().isEmpty());
    window.btPrevClick();
    QCOMPARE(window.currentPhotoPath(), slow);
    QVERIFY(!view->hasPicture());
    QVERIFY(view->notice().isEmpty());
    QTRY_COMPARE(view->notice(), stillDecoding);

    // Its picture takes the notice's place.
    letGo.release();
    QTRY_VERIFY(view->hasPicture());
    QCOMPARE(view->image().pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(view->notice().isEmpty());
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

void TestDisplay::aPreviewStandsInForThePhotoOnViewOnly()
{
    // A decode asked for hands its preview on, then waits for the test; that of a photo named
    // "late" hands its preview on only once the test lets it go.
    QSemaphore letGo;
    const auto read = [&letGo](const QString &path, const kez::DecodeTarget &target,
                               const kez::ReserveMemory &reserve, const kez::ShowPreview &showPreview) {
        if (!showPreview)
            return kez::readPicture(path, target, reserve);
        const bool late = QFileInfo(path).fileName().startsWith("late");
        return kez::readPicture(path, target, reserve, [&](const kez::LoadedPicture &preview) {
            if (late)
                letGo.acquire();
            showPreview(preview);
            if (!late)
                letGo.acquire();
        });
    };
    const auto unblock = qScopeGuard([&letGo] { letGo.release(100); });
    // 8.6 megapixels, large enough for a preview to be worth it: red, its preview blue.
    const QByteArray camera = fixtures::jpegWithPreviews(fixtures::solid({3600, 2400}, Qt::red), 0, {},
                                                         fixtures::solid({540, 360}, Qt::blue));
    const QString held = fixtures::writeBytes(file("held.jpg"), camera);
    const QString late = fixtures::writeBytes(file("late.jpg"), camera);
    const QString quick = photo("quick.png", {40, 30}, Qt::green);
    const auto isBlue = [](QColor colour) { return colour.blue() > 200 && colour.red() < 60; };
    const auto isRed = [](QColor colour) { return colour.red() > 200 && colour.blue() < 60; };

    {
        TfrmKezRenomeia window(*m_dialogs, m_files, nullptr, read);
        auto *view = window.findChild<ImageView *>("img");
        m_dialogs->fileAnswers.enqueue({held, quick});
        window.MenuItem13Click();
        // The preview, where the photo will be and at the size it will have.
        QTRY_VERIFY(view->hasPicture());
        QVERIFY(isBlue(view->image().pixelColor(0, 0)));
        QVERIFY(!window.pictureAwaited());
        const QRect where = view->drawingRect();
        const QSize size = view->image().size();
        // Then the photo, in its place.
        letGo.release();
        QTRY_VERIFY(isRed(view->image().pixelColor(0, 0)));
        QCOMPARE(view->drawingRect(), where);
        QCOMPARE(view->image().size(), size);
        QVERIFY(view->notice().isEmpty());
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    }
    {
        TfrmKezRenomeia window(*m_dialogs, m_files, nullptr, read);
        auto *view = window.findChild<ImageView *>("img");
        auto *pictures = window.findChild<kez::PicturePreloader *>();
        m_dialogs->fileAnswers.enqueue({late, quick});
        window.MenuItem13Click();
        QVERIFY(window.pictureAwaited());
        // On to the next photo before the preview of the first comes: it never shows.
        window.btNextClick();
        QTRY_VERIFY(view->hasPicture());
        QCOMPARE(view->image().pixelColor(0, 0), QColor(Qt::green));
        letGo.release();
        QTRY_VERIFY(pictures->ready(late));
        QCOMPARE(window.currentPhotoPath(), quick);
        QCOMPARE(view->image().pixelColor(0, 0), QColor(Qt::green));
    }
}

void TestDisplay::theCommandLinePhotoIsDecodedOnceForTheViewForeseen_data()
{
    QTest::addColumn<QSize>("unforeseen"); // what the view turned out larger by
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<int>("decodes");
    QTest::newRow("the view as foreseen") << QSize(0, 0) << false << 1;
    QTest::newRow("a view of another size") << QSize(0, 40) << false << 2;
    // Its failure is the window's to tell, as that of a photo it decoded itself.
    QTest::newRow("a damaged photo") << QSize(0, 0) << true << 1;
}

void TestDisplay::theCommandLinePhotoIsDecodedOnceForTheViewForeseen()
{
    QFETCH(QSize, unforeseen);
    QFETCH(bool, damaged);
    QFETCH(int, decodes);
    // Enlarged to the view, so that the picture shown tells which view it was decoded for.
    const QString shown = damaged ? fixtures::writeBytes(file("first.png"), "no PNG at all")
                                  : photo("first.png", {300, 200}, Qt::red);
    QAtomicInt decoded;
    const auto read = [&decoded, shown](const QString &path, const kez::DecodeTarget &target,
                                        const kez::ReserveMemory &reserve,
                                        const kez::ShowPreview &showPreview) {
        if (path == shown)
            decoded.ref();
        return kez::readPicture(path, target, reserve, showPreview);
    };
    kez::FirstPhotoDecode first([shown] { return shown; }, read);
    kez::DecodeTarget foreseen = foreseenDecodeTarget();
    foreseen.view.logical -= unforeseen;
    first.decodeFor(foreseen);

    TfrmKezRenomeia window(*m_dialogs, m_files, nullptr, first.reader());
    auto *view = window.findChild<ImageView *>("img");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFromCommandLine({}, {shown.toUtf8()});
    QTRY_VERIFY(!window.listLoading() && !window.pictureAwaited());
    // Past the wait for a view's new size to settle, which would decode it again if it had to.
    QTest::qWait(300);
    QCOMPARE(decoded.loadRelaxed(), decodes);
    if (damaged) {
        QCOMPARE(view->notice(), "This photo cannot be shown");
        QCOMPARE(m_dialogs->messages.size(), 1);
        return;
    }
    QCOMPARE(view->image().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(view->image().size(), kez::drawnDeviceSize({300, 200}, view->viewSize(), {}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDisplay::theCommandLinePhotoShowsItsPreviewFirst()
{
    // The decode hands its preview on, then waits for the test.
    QSemaphore letGo;
    const auto read = [&letGo](const QString &path, const kez::DecodeTarget &target,
                               const kez::ReserveMemory &reserve, const kez::ShowPreview &showPreview) {
        return kez::readPicture(path, target, reserve, [&](const kez::LoadedPicture &preview) {
            showPreview(preview);
            letGo.acquire();
        });
    };
    // Red, its preview blue.
    const QString camera = fixtures::writeBytes(
        file("camera.jpg"), fixtures::jpegWithPreviews(fixtures::solid({3600, 2400}, Qt::red), 0, {},
                                                       fixtures::solid({540, 360}, Qt::blue)));
    kez::FirstPhotoDecode first([camera] { return camera; }, read);
    first.decodeFor(foreseenDecodeTarget());
    TfrmKezRenomeia window(*m_dialogs, m_files, nullptr, first.reader());
    // The decode is let go before the window goes, which waits for it.
    const auto unblock = qScopeGuard([&letGo] { letGo.release(100); });
    auto *view = window.findChild<ImageView *>("img");
    window.show();
    window.openFromCommandLine({}, {camera.toUtf8()});
    QTRY_VERIFY(view->hasPicture() && view->image().pixelColor(0, 0).blue() > 200);
    letGo.release();
    QTRY_VERIFY(view->image().pixelColor(0, 0).red() > 200);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDisplay::aResizedViewOrAnotherScreenDecodesAgain()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString wide = photo("wide.png", {4000, 2000}, Qt::darkGreen);
    m_dialogs->fileAnswers.enqueue({wide});
    m_window->MenuItem13Click();
    // Decoded just as large as the view draws it, so it is drawn as it is.
    waitForPicture();
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 650, 325));
    QCOMPARE(img()->image().size(), QSize(650, 325));

    // A larger window draws it larger, and has it decoded again at the new size.
    m_window->resize(m_window->width() + 200, m_window->height() + 100);
    QTRY_COMPARE(img()->drawingRect(), QRect(0, 0, 850, 425));
    QTRY_COMPARE(img()->image().size(), QSize(850, 425));

    // On a screen with two device pixels to a logical one, at the device pixels it covers.
    m_window->windowHandle()->setScreen(screenNamed("dense"));
    QTRY_COMPARE(img()->devicePixelRatioF(), 2.0);
    QTRY_COMPARE(img()->image().size(), img()->drawingRect().size() * 2);
    QCOMPARE(img()->pictureSize(), QSize(4000, 2000));

    // With both options off, pictures are drawn at their own size, so they are decoded whole.
    m_window->menuManterProporcaoClick();
    m_window->menuAjustarImagemClick();
    QTRY_COMPARE(img()->image().size(), QSize(4000, 2000));
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 4000, 2000));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDisplay::aDenseScreenShowsEveryPixel()
{
    // Stripes one device pixel wide, on a screen with two device pixels to a logical one: the
    // view is 650 logical pixels wide, so a picture 1300 wide is drawn pixel for pixel.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->windowHandle()->setScreen(screenNamed("dense"));
    QTRY_COMPARE(img()->devicePixelRatioF(), 2.0);
    QImage stripes(1300, 936, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    QVERIFY(stripes.save(file("stripes.png")));
    m_dialogs->fileAnswers.enqueue({file("stripes.png")});
    m_window->MenuItem13Click();
    waitForPicture();
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 650, 468));

    const QImage shown = img()->grab().toImage();
    QCOMPARE(shown.size(), QSize(1300, 936));
    for (const int x : {0, 1, 2, 3, 640, 641, 1298, 1299})
        QCOMPARE(QColor(shown.pixel(x, 400)), QColor(x % 2 ? Qt::white : Qt::black));
}

void TestDisplay::aSmallPhotoComesEnlargedToTheView()
{
    // Decoded at the size it is drawn, so that painting it is a copy, as for a large photo.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_dialogs->fileAnswers.enqueue({photo("small.png", {64, 48}, Qt::darkBlue)});
    m_window->MenuItem13Click();
    waitForPicture();
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 624, 468));
    QCOMPARE(img()->image().size(), QSize(624, 468));
    QCOMPARE(img()->pictureSize(), QSize(64, 48));
    QCOMPARE(img()->image().pixelColor(300, 200), QColor(Qt::darkBlue));
}

void TestDisplay::veryThinPicturesShow()
{
    const QStringList thin{photo("tall.png", {1, 10000}), photo("wide.png", {10000, 1}),
                           photo("three.png", {3, 4000})};
    m_dialogs->fileAnswers.enqueue(thin);
    m_window->MenuItem13Click();
    for (qsizetype i = 0; i < thin.size(); ++i) {
        if (i > 0)
            clickNext();
        waitForPicture();
        QCOMPARE(m_window->currentPhotoPath(), thin[i]);
        QVERIFY(img()->hasPicture());
    }
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

void TestDisplay::phonePhotosShowUprightAndRenameLikeOthers()
{
    // Phone photos stored turned, with the file's own rotation and the same turn in Exif, which
    // must not turn them once more; the WebP is stored upright.
    const QSize upright(300, 600);
    const QImage picture = fixtures::redThenBlue(upright, Qt::Vertical);
    const QImage stored = picture.transformed(QTransform().rotate(-90));
    const fixtures::HeifOptions turned{80, heif_orientation_rotate_90_cw, fixtures::exifOrientation(6)};
    const QString heic = fixtures::writeBytes(file("IMG_0001.HEIC"),
                                              fixtures::encodeHeif(stored, heif_compression_HEVC, turned));
    const QString avif = fixtures::writeBytes(file("IMG_0002.avif"),
                                              fixtures::encodeHeif(stored, heif_compression_AV1, turned));
    const QString webp = file("IMG_0003.webp");
    QVERIFY(picture.save(webp, "webp"));
    const auto showsUpright = [&](const QString &path) {
        return m_window->currentPhotoPath() == path && img()->pictureSize() == upright &&
               fixtures::redAboveBlue(img()->image());
    };

    addAndPreload({heic, avif, webp});
    QVERIFY(showsUpright(heic));
    QCOMPARE(extensao()->text(), ".HEIC");
    nome()->setText("beach");
    QTest::keyClick(nome(), Qt::Key_Return);
    waitForRename();
    // Preloaded: on view as soon as the rename is done.
    QVERIFY(!m_window->pictureAwaited());
    QVERIFY(showsUpright(avif));
    QVERIFY(QFile::exists(file("beach.HEIC")));
    QVERIFY(!QFile::exists(heic));
    QCOMPARE(entries(), (QStringList{avif, webp}));

    clickNext();
    QVERIFY(showsUpright(webp));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"

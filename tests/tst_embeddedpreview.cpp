#include "embeddedpreview.h"
#include "fixtures.h"
#include "previewjpegs.h"

#include <QTest>

#include <cstdlib>

using namespace kez;

Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

const QColor green(0, 160, 0), blue(0, 0, 255), grey(128, 128, 128);

// The photo 600 × 400 (its own pixels grey) unless said otherwise.
QByteArray photoWith(int orientation, const QImage &thumbnail, const QImage &large, QSize photo = {600, 400})
{
    return fixtures::jpegWithPreviews(fixtures::solid(photo, grey), orientation, thumbnail, large);
}

// A 4:3 thumbnail of a 3:2 photo: the photo green between black bands above and below.
QImage banded(QColor colour)
{
    QImage image = fixtures::solid({160, 120}, Qt::black);
    for (int y = 7; y < 113; ++y) {
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, colour);
    }
    return image;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

class TestEmbeddedPreview : public QObject
{
    Q_OBJECT

private slots:
    void choosesThePreviewOfTheSamePicture_data();
    void choosesThePreviewOfTheSamePicture();
};

void TestEmbeddedPreview::choosesThePreviewOfTheSamePicture_data()
{
    using fixtures::solid;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("minimumPhotoPixels");
    // The colour of the whole preview shown, none for no preview, or red above blue (grey here).
    QTest::addColumn<std::optional<QColor>>("shows");
    QTest::addColumn<QSize>("photo");

    const QImage thumbnail = solid({150, 100}, green);
    const QImage large = solid({300, 200}, blue);
    const std::optional<QColor> none;
    QTest::newRow("large preview before the thumbnail")
        << photoWith(0, thumbnail, large) << qint64(0) << std::optional(blue) << QSize(600, 400);
    QTest::newRow("thumbnail alone") << photoWith(1, thumbnail, {}) << qint64(0) << std::optional(green)
                                     << QSize(600, 400);
    QTest::newRow("no preview") << photoWith(0, {}, {}) << qint64(0) << none << QSize(600, 400);
    QTest::newRow("orientation alone") << photoWith(6, {}, {}) << qint64(0) << none << QSize(400, 600);
    QTest::newRow("large preview square, thumbnail the photo's aspect")
        << photoWith(0, thumbnail, solid({300, 300}, blue)) << qint64(0) << std::optional(green)
        << QSize(600, 400);
    QTest::newRow("thumbnail of another aspect without bands")
        << photoWith(0, solid({160, 120}, green), {}) << qint64(0) << none << QSize(600, 400);
    QTest::newRow("black bands cut off")
        << photoWith(0, banded(green), {}) << qint64(0) << std::optional(green) << QSize(600, 400);
    QTest::newRow("turned photo, its thumbnail turned with it")
        << photoWith(6, fixtures::redThenBlue({150, 100}, Qt::Horizontal), {}) << qint64(0)
        << std::optional(grey) << QSize(400, 600);
    QTest::newRow("photo turned in its pixels, its thumbnail not")
        << photoWith(1, thumbnail, {}, {400, 600}) << qint64(0) << none << QSize(400, 600);
    QTest::newRow("thumbnail turned the other way")
        << photoWith(0, solid({100, 150}, green), {}) << qint64(0) << none << QSize(600, 400);
    const QByteArray both = photoWith(0, thumbnail, large);
    QTest::newRow("file cut off in its large preview")
        << both.left(both.size() - 100) << qint64(0) << std::optional(green) << QSize(600, 400);
    // A large preview that is not what it claims: the thumbnail is shown instead.
    const qsizetype largeAt = both.lastIndexOf("\xFF\xD8");
    QTest::newRow("large preview's frame claiming more than its data")
        << fixtures::claimingFrame(both, largeAt, {9000, 6000}) << qint64(0) << std::optional(green)
        << QSize(600, 400);
    QTest::newRow("large preview's data corrupt")
        << fixtures::corruptScan(both, largeAt) << qint64(0) << std::optional(green) << QSize(600, 400);
    QTest::newRow("photo small enough to decode at once")
        << both << previewWorthPixels << none << QSize(600, 400);
}

void TestEmbeddedPreview::choosesThePreviewOfTheSamePicture()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, minimumPhotoPixels);
    QFETCH(std::optional<QColor>, shows);
    QFETCH(QSize, photo);

    const auto read = [&file](qint64 offset, qint64 count) { return file.mid(offset, count); };
    // The first that decodes, as the program shows it.
    const DecodeTarget target{{{300, 300}, 1}, {}};
    std::optional<Picture> picture;
    for (const EmbeddedPreview &preview : findJpegPreviews(file.size(), read, minimumPhotoPixels)) {
        if ((picture = previewPicture(preview, target)))
            break;
    }
    QCOMPARE(picture.has_value(), shows.has_value());
    if (!picture)
        return;
    // Drawn where the photo will be, at the size the photo is decoded at.
    QCOMPARE(picture->size, photo);
    QCOMPARE(picture->image.size(), decodeSize(photo, target));
    const QImage &image = picture->image;
    if (*shows == grey) {
        QVERIFY(fixtures::redAboveBlue(image));
        return;
    }
    // Its colour to the edges: no band is left.
    for (const QPoint at : {QPoint(image.width() / 2, 0), QPoint(image.width() / 2, image.height() - 1),
                            QPoint(0, image.height() / 2), QPoint(image.width() / 2, image.height() / 2)})
        QVERIFY2(near(image.pixelColor(at), *shows), qPrintable(image.pixelColor(at).name()));
}

QTEST_GUILESS_MAIN(TestEmbeddedPreview)
#include "tst_embeddedpreview.moc"

/*
 * Checks which preview embedded in a JPEG is shown in place of the photo, and that a damaged
 * preview is refused rather than shown in part. The first test builds photos with a thumbnail, a
 * large preview, both or neither, takes the candidates in the order they are found and keeps the
 * first that decodes. The second drives the decoder directly with whole, cut and corrupt data.
 * Solid colours tell the previews apart, and red above blue shows that a picture is the right way
 * up.
 */
#include "embeddedpreview.h"
#include "fixtures.h"
#include "jpegdecoder.h"
#include "previewjpegs.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

#include <cstdlib>

using namespace kez;

// Lets the optional colour travel through a test table. The macro specialises a Qt template, so it
// has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

const QColor green(0, 160, 0), blue(0, 0, 255), grey(128, 128, 128);

// The photo 600 × 400 (its own pixels grey) unless said otherwise.
QByteArray photoWith(int orientation, const QImage &thumbnail, const QImage &large, QSize photo = {600, 400})
{
    // A null image for either preview leaves that preview out, as the rows with {} do.
    return fixtures::jpegWithPreviews(fixtures::solid(photo, grey), orientation, thumbnail, large);
}

// A 4:3 thumbnail of a 3:2 photo: the photo green between black bands above and below.
QImage banded(QColor colour)
{
    QImage image = fixtures::solid({160, 120}, Qt::black);
    // A 3:2 picture 160 wide is about 106 high. Rows 7 to 112 are those 106, which leaves 7 black
    // rows above and 7 below.
    for (int y = 7; y < 113; ++y) {
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, colour);
    }
    return image;
}

bool near(QColor a, QColor b)
{
    // JPEG and scaling shift colours a little, so each channel may be off by up to 39. Green,
    // blue, grey and black lie much further apart than that.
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
    void decodesPreviewsWholeOrNotAtAll_data();
    void decodesPreviewsWholeOrNotAtAll();
};

void TestEmbeddedPreview::choosesThePreviewOfTheSamePicture_data()
{
    using fixtures::solid;
    QTest::addColumn<QByteArray>("file");
    // The least number of pixels a photo must have for its previews to be looked for; 0 sets no
    // limit.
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
    // The large preview comes first in order but is 1:1, unlike the 3:2 photo, so it is passed
    // over for the 150 × 100 thumbnail.
    QTest::newRow("large preview square, thumbnail the photo's aspect")
        << photoWith(0, thumbnail, solid({300, 300}, blue)) << qint64(0) << std::optional(green)
        << QSize(600, 400);
    // The same 4:3 shape as the banded thumbnail, but green to its edges: with no bands to cut
    // off, it cannot be brought to 3:2.
    QTest::newRow("thumbnail of another aspect without bands")
        << photoWith(0, solid({160, 120}, green), {}) << qint64(0) << none << QSize(600, 400);
    QTest::newRow("black bands cut off")
        << photoWith(0, banded(green), {}) << qint64(0) << std::optional(green) << QSize(600, 400);
    // Orientation 6 turns the picture a quarter clockwise, so the red left half ends up on top.
    QTest::newRow("turned photo, its thumbnail turned with it")
        << photoWith(6, fixtures::redThenBlue({150, 100}, Qt::Horizontal), {}) << qint64(0)
        << std::optional(grey) << QSize(400, 600);
    // The photo is upright as stored, so orientation 1 turns nothing and the landscape thumbnail
    // contradicts the portrait photo.
    QTest::newRow("photo turned in its pixels, its thumbnail not")
        << photoWith(1, thumbnail, {}, {400, 600}) << qint64(0) << none << QSize(400, 600);
    QTest::newRow("thumbnail turned the other way")
        << photoWith(0, solid({100, 150}, green), {}) << qint64(0) << none << QSize(600, 400);
    const QByteArray both = photoWith(0, thumbnail, large);
    // The missing 100 bytes belong to the large preview; the thumbnail lies before them and is
    // still complete.
    QTest::newRow("file cut off in its large preview")
        << both.left(both.size() - 100) << qint64(0) << std::optional(green) << QSize(600, 400);
    // A large preview that is not what it claims: the thumbnail is shown instead.
    const qsizetype largeAt = both.lastIndexOf("\xFF\xD8");
    // Its frame 450 × 300 over the data of 300 × 200: still smaller than the photo, and of its aspect.
    QTest::newRow("large preview's frame claiming more than its data")
        << fixtures::claimingFrame(both, largeAt, {450, 300}) << qint64(0) << std::optional(green)
        << QSize(600, 400);
    QTest::newRow("large preview's data corrupt")
        << fixtures::corruptScan(both, largeAt) << qint64(0) << std::optional(green) << QSize(600, 400);
    // The photo has 600 × 400 = 240,000 pixels, below the threshold, so even two good previews go
    // unused.
    QTest::newRow("photo small enough to decode at once")
        << both << previewWorthPixels << none << QSize(600, 400);
}

void TestEmbeddedPreview::choosesThePreviewOfTheSamePicture()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, minimumPhotoPixels);
    QFETCH(std::optional<QColor>, shows);
    QFETCH(QSize, photo);

    // Stands in for reading from disk: mid() returns fewer bytes than asked, or none, at the end
    // of the data.
    const auto read = [&file](qint64 offset, qint64 count) { return file.mid(offset, count); };
    // The first that decodes, as the program shows it.
    const DecodeTarget target{{{300, 300}, 1}, {}};
    std::optional<Picture> picture;
    for (const EmbeddedPreview &preview : findJpegPreviews(file.size(), read, minimumPhotoPixels)) {
        // The assignment is intended. Each try overwrites the last, so when no candidate decodes
        // the result is left empty.
        if ((picture = previewPicture(preview, target)))
            break;
    }
    // Compared before either optional is dereferenced below.
    QCOMPARE(picture.has_value(), shows.has_value());
    if (!picture)
        return;
    // Drawn where the photo will be, at the size the photo is decoded at.
    QCOMPARE(picture->size, photo);
    // For the 600 × 400 photo in the 300 × 300 view this is 300 × 200, whichever preview was used;
    // the 150 × 100 thumbnail is enlarged to it.
    QCOMPARE(picture->image.size(), decodeSize(photo, target));
    const QImage &image = picture->image;
    // Grey is a marker here, not an expected colour: it asks for the check of direction instead.
    if (*shows == grey) {
        QVERIFY(fixtures::redAboveBlue(image));
        return;
    }
    // Its colour to the edges: no band is left.
    for (const QPoint at : {QPoint(image.width() / 2, 0), QPoint(image.width() / 2, image.height() - 1),
                            QPoint(0, image.height() / 2), QPoint(image.width() / 2, image.height() / 2)})
        QVERIFY2(near(image.pixelColor(at), *shows), qPrintable(image.pixelColor(at).name()));
}

void TestEmbeddedPreview::decodesPreviewsWholeOrNotAtAll_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("scaledTo");
    QTest::addColumn<bool>("decoded");

    const QImage picture = fixtures::redThenBlue({480, 320}, Qt::Vertical);
    // Inside this lambda, grey is the flag and hides the colour of that name.
    const auto written = [&picture](bool progressive, bool grey) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        if (!writer.write(grey ? picture.convertToFormat(QImage::Format_Grayscale8) : picture))
            qFatal("cannot write a JPEG");
        return jpeg;
    };
    const QByteArray baseline = written(false, false);
    // Reduced by libjpeg as far as it goes (to 3/8 here), then resampled; or whole, or enlarged.
    QTest::newRow("reduced") << baseline << QSize(150, 100) << true;
    // For the row above, 3/8 gives 180 × 120, still enough for 150 × 100, while 2/8 would give
    // just 120 × 80.
    QTest::newRow("whole") << baseline << QSize(480, 320) << true;
    QTest::newRow("enlarged") << baseline << QSize(960, 640) << true;
    // Its coefficients kept whole until its last scan, within the memory reserved.
    QTest::newRow("progressive") << written(true, false) << QSize(150, 100) << true;
    QTest::newRow("progressive, whole") << written(true, false) << QSize(480, 320) << true;
    QTest::newRow("grey") << written(false, true) << QSize(150, 100) << true;
    QTest::newRow("cut off") << baseline.first(baseline.size() * 2 / 3) << QSize(150, 100) << false;
    // The cut is measured on the baseline file, so the progressive one must be at least half as
    // long as that for first() to be valid.
    QTest::newRow("progressive, cut off")
        << written(true, false).first(baseline.size() / 2) << QSize(150, 100) << false;
    QTest::newRow("corrupt") << fixtures::corruptScan(baseline, 0) << QSize(150, 100) << false;
    // The data hold 320 rows, a tenth of those claimed. The target of 15 × 100 keeps the claimed
    // 480:3200 shape, so the shape gives no reason to refuse.
    QTest::newRow("frame claiming more rows")
        << fixtures::claimingFrame(baseline, 0, {480, 3200}) << QSize(15, 100) << false;
    QTest::newRow("not a JPEG") << QByteArray("\xFF\xD8 no more") << QSize(150, 100) << false;
}

void TestEmbeddedPreview::decodesPreviewsWholeOrNotAtAll()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, scaledTo);
    QFETCH(bool, decoded);

    JpegDecoder decoder(jpeg);
    const QImage image = decoder.decode(scaledTo);
    // A null image is how the decoder reports failure; the cut and corrupt rows expect that
    // instead of a partly filled picture.
    QCOMPARE(!image.isNull(), decoded);
    if (!decoded)
        return;
    QCOMPARE(image.size(), scaledTo);
    // The check is chosen by the row's name, so a renamed grey row would be tested for red and
    // blue.
    if (!QByteArrayView(QTest::currentDataTag()).startsWith("grey")) {
        QVERIFY(fixtures::redAboveBlue(image));
        return;
    }
    // In grey, red is the lighter.
    const QColor top = image.pixelColor(image.width() / 2, image.height() / 8);
    // Samples at 1/8 and 7/8 of the height stay clear of the border in the middle, where scaling
    // mixes the halves.
    const QColor bottom = image.pixelColor(image.width() / 2, image.height() * 7 / 8);
    QVERIFY2(top.red() > bottom.red() + 30 && top.red() == top.blue() && bottom.red() == bottom.blue(),
             qPrintable(top.name() + bottom.name()));
}

QTEST_GUILESS_MAIN(TestEmbeddedPreview)
#include "tst_embeddedpreview.moc"

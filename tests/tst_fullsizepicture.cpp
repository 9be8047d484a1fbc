/*
 * Checks reading part of a picture at full size. A region is given in upright coordinates, mapped
 * back to the pixels as stored, cut out and turned; the result must equal the same region of the
 * whole upright picture. JPEGs are compared within a small tolerance, while a PNG comes back
 * whole. A stamp taken when the picture was first read guards the request: if another file has
 * taken its place, nothing is returned.
 */
#include "filestamp.h"
#include "fixtures.h"
#include "fullsizepicture.h"
#include "orientation.h"
#include "picturereader.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace kez;

namespace {

// A picture of 16-pixel blocks each of its own colour, so that a part turned, mirrored or taken
// from the wrong place shows.
QImage blocks(QSize size)
{
    // Red follows the column, green the row and blue their sum. The pixel at (16, 32) lies in
    // column 1, row 2, and gets 37, 106 and 273 % 256 = 17.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x / 16) * 37 % 256, (y / 16) * 53 % 256, ((x / 16 + y / 16) * 91) % 256));
    }
    return image;
}

// A JPEG of the stored picture whose Exif data carry orientation tag (none for 0).
QByteArray jpegOf(const QImage &stored, int tag)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "jpeg", 100);
    if (tag > 0) {
        // With tag 0 this is skipped, leaving a file without the Exif segment.
        const QByteArray exif = fixtures::exifOrientation(quint16(tag));
        QByteArray length(2, '\0');
        // A JPEG segment's length is big-endian and counts its own two bytes but not the marker:
        // 30 bytes of Exif data would give 32.
        qToBigEndian(quint16(exif.size() + 2), length.data());
        // Offset 2 is just behind the two-byte start marker, which must remain first in the file.
        jpeg.insert(2, QByteArray::fromHex("ffe1") + length + exif);
    }
    return jpeg;
}

// The largest difference of a colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Stays 0 for an empty picture, so callers have to compare sizes before relying on the result.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class TestFullSizePicture : public QObject
{
    Q_OBJECT

private slots:
    void storedRegionTurnsWithThePicture_data();
    void storedRegionTurnsWithThePicture();
    void jpegPartIsThatOfTheWholePicture_data();
    void jpegPartIsThatOfTheWholePicture();
    void otherPicturesAreReadWhole();
    void anotherFileInItsPlaceGivesNothing();

private:
    // Shared by the tests of this class, which therefore use different file names; the folder is
    // removed along with the object.
    QTemporaryDir m_dir;
};

void TestFullSizePicture::storedRegionTurnsWithThePicture_data()
{
    QTest::addColumn<int>("tag");
    for (int tag = 1; tag <= 8; ++tag)
        QTest::newRow(qPrintable(QStringLiteral("orientation %1").arg(tag))) << tag;
}

void TestFullSizePicture::storedRegionTurnsWithThePicture()
{
    QFETCH(int, tag);
    const QImage stored = blocks({80, 48});
    const QImageIOHandler::Transformations upright = exifTransformation(tag);
    const QImage whole = transformedPicture(stored, upright);
    // Fits both upright shapes, 80 × 48 and 48 × 80, and crosses block borders off the grid, so a
    // shift by one pixel shows.
    const QRect region(5, 9, 30, 20);
    // For orientation 6, upright (x, y) comes from stored (y, 47 - x), so this region maps to the
    // 20 × 30 pixels at (9, 13).
    const QRect part = storedRegion(region, stored.size(), upright);
    QCOMPARE(part.size(), uprightSize(region.size(), upright));
    // Cutting and then turning must give the same pixels as turning and then cutting.
    QCOMPARE(transformedPicture(stored.copy(part), upright), whole.copy(region));
}

void TestFullSizePicture::jpegPartIsThatOfTheWholePicture_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QRect>("region");
    QTest::newRow("no orientation") << 0 << QRect(21, 37, 50, 40);
    QTest::newRow("turned a quarter") << 6 << QRect(21, 37, 50, 40);
    // Turned upright the picture is 96 × 160, so rows 100 to 116 exist there but not in the 96
    // stored rows.
    QTest::newRow("mirrored and turned") << 7 << QRect(3, 100, 90, 17);
    QTest::newRow("turned back a quarter") << 8 << QRect(0, 0, 96, 160);
    // Orientation 3 keeps the shape at 160 × 96, so just 10 × 6 pixels of this region lie inside.
    QTest::newRow("past the edge") << 3 << QRect(150, 90, 40, 40);
}

void TestFullSizePicture::jpegPartIsThatOfTheWholePicture()
{
    QFETCH(int, tag);
    QFETCH(QRect, region);
    const QString path = fixtures::writeBytes(m_dir.filePath(QStringLiteral("o%1.jpg").arg(tag)),
                                              jpegOf(blocks({160, 96}), tag));
    const LoadedPicture whole = readPicture(path);
    // The stamp comes from the reading of the whole picture, so both results are tied to the same
    // file.
    const std::optional<FullSizePart> part = readFullSize(path, region, whole.stamp);
    QVERIFY(part);
    const QRect within = region.intersected(QRect(QPoint(0, 0), whole.picture.size));
    QCOMPARE(part->photo, whole.picture.size);
    QCOMPARE(part->region, within);
    QCOMPARE(part->image.size(), within.size());
    // Qt's reader and libjpeg's own decode may round a step apart.
    QVERIFY2(largestDifference(part->image, whole.picture.image.copy(within)) <= 12,
             qPrintable(QString::number(largestDifference(part->image, whole.picture.image.copy(within)))));
}

void TestFullSizePicture::otherPicturesAreReadWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("whole.png"));
    QVERIFY(blocks({64, 40}).save(path));
    // Asks for 5 × 5 pixels; the region returned tells the caller that it got the whole picture
    // instead.
    const std::optional<FullSizePart> part = readFullSize(path, {10, 10, 5, 5}, *fileStamp(path));
    QVERIFY(part);
    QCOMPARE(part->region, QRect(0, 0, 64, 40));
    // PNG loses nothing, so the pixels must match exactly once both are in the same format.
    QCOMPARE(part->image.convertToFormat(QImage::Format_RGB32), blocks({64, 40}));
}

void TestFullSizePicture::anotherFileInItsPlaceGivesNothing()
{
    const QString path =
        fixtures::writeBytes(m_dir.filePath(QStringLiteral("shown.jpg")), jpegOf(blocks({64, 48}), 0));
    const FileStamp shown = *fileStamp(path);
    // Written while the first file still exists and with the same bytes, so the two are distinct
    // files that neither content nor length can tell apart.
    const QString other =
        fixtures::writeBytes(m_dir.filePath(QStringLiteral("other.jpg")), jpegOf(blocks({64, 48}), 0));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(other, path));
    QVERIFY(!readFullSize(path, {0, 0, 16, 16}, shown));
    // The same for a picture read whole.
    const QString png = m_dir.filePath(QStringLiteral("shown.png"));
    QVERIFY(blocks({16, 16}).save(png));
    const FileStamp pngShown = *fileStamp(png);
    QVERIFY(QFile::remove(png));
    // The same pixels under the same name again, so the refusal has to come from the stamp.
    QVERIFY(blocks({16, 16}).save(png));
    QVERIFY(!readFullSize(png, {0, 0, 16, 16}, pngShown));
}

QTEST_GUILESS_MAIN(TestFullSizePicture)
#include "tst_fullsizepicture.moc"

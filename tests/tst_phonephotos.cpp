#include "fixtures.h"
#include "heifencoder.h"
#include "picturereader.h"
#include "problemchecks.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kez;

namespace {

// Phone photos as the tests write them: upright, the top half red and the bottom blue.
const QSize upright(100, 200);

QByteArray heif(heif_compression_format compression, const fixtures::HeifOptions &options = {},
                const QImage &stored = fixtures::redThenBlue(upright, Qt::Vertical))
{
    return fixtures::encodeHeif(stored, compression, options);
}

QByteArray webp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "webp"))
        qFatal("Qt cannot write WebP: is its image formats plugin installed?");
    return bytes;
}

// A lossless WebP header that claims width × height pixels (at most 16384 a side) and holds no
// pixel data: the signature byte, then both sides less one in 14 bits each, from the lowest bit.
QByteArray webpHeaderClaiming(int width, int height)
{
    const quint32 sides = quint32(width - 1) | quint32(height - 1) << 14;
    const QByteArray chunk =
        "VP8L" + fixtures::littleEndian32(5) + '\x2f' + fixtures::littleEndian32(sides) + '\0';
    return "RIFF" + fixtures::littleEndian32(4 + chunk.size()) + "WEBP" + chunk;
}

} // namespace

// HEIC, HEIF, AVIF and WebP, the formats of phones and the web, read like every other picture.
class TestPhonePhotos : public QObject
{
    Q_OBJECT

private slots:
    void readsUprightAtTheSizeDrawn_data();
    void readsUprightAtTheSizeDrawn();
    void showsItsThumbnailFirst_data();
    void showsItsThumbnailFirst();
    void damagedOrCutOffFails_data();
    void damagedOrCutOffFails();
    void refusesPicturesThatWouldDecodeTooLarge();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestPhonePhotos::readsUprightAtTheSizeDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    const QImage picture = fixtures::redThenBlue(upright, Qt::Vertical);
    // Stored turned or mirrored, with the file's own transformation that sets it upright again.
    const QImage turnedBack = picture.transformed(QTransform().rotate(-90));
    const QImage turnedOn = picture.transformed(QTransform().rotate(90));
    const QImage upsideDown = picture.mirrored(false, true);
    // Phones store the same turn in Exif too; only the file's own is applied, and only once.
    const fixtures::HeifOptions clockwise{80, heif_orientation_rotate_90_cw, fixtures::exifOrientation(6)};
    const fixtures::HeifOptions anticlockwise{80, heif_orientation_rotate_270_cw, {}};
    const fixtures::HeifOptions flipped{80, heif_orientation_flip_vertically, {}};
    for (const auto &[kind, compression] :
         {std::pair{"heic", heif_compression_HEVC}, std::pair{"avif", heif_compression_AV1}}) {
        QTest::newRow(kind) << QStringLiteral("upright.%1").arg(kind) << heif(compression);
        QTest::newRow(kind + QByteArray(" turned clockwise"))
            << QStringLiteral("turned.%1").arg(kind).toUpper() << heif(compression, clockwise, turnedBack);
        QTest::newRow(kind + QByteArray(" turned anticlockwise"))
            << QStringLiteral("turned.%1").arg(kind) << heif(compression, anticlockwise, turnedOn);
        QTest::newRow(kind + QByteArray(" mirrored"))
            << QStringLiteral("mirrored.%1").arg(kind) << heif(compression, flipped, upsideDown);
        QTest::newRow(kind + QByteArray(" without extension"))
            << QStringLiteral("IMG_%1").arg(kind) << heif(compression, clockwise, turnedBack);
    }
    // HEVC in a file named .heif; AV1 under a HEIF name, read by libheif all the same.
    QTest::newRow("heif") << "photo.Heif" << heif(heif_compression_HEVC);
    QTest::newRow("avif named heic") << "photo.heic" << heif(heif_compression_AV1);
    // As Sony's and Canon's cameras name their HEIF photos.
    QTest::newRow("HIF") << "C0001.HIF" << heif(heif_compression_HEVC, clockwise, turnedBack);
    QTest::newRow("hif") << "C0001.hif" << heif(heif_compression_HEVC);
    QTest::newRow("webp") << "photo.webp" << webp(picture);
    QTest::newRow("WEBP") << "photo.WEBP" << webp(picture);
    QTest::newRow("webp without extension") << "IMG_webp" << webp(picture);
    // Qt's reader does not read a WebP's Exif data, where its turn is.
    const QByteArray exifClockwise = fixtures::exifOrientation(6).sliced(6);
    QTest::newRow("webp turned clockwise in Exif")
        << "turned.webp" << fixtures::webpWithExif(turnedBack, exifClockwise);
    QTest::newRow("webp turned, Exif marked as a JPEG's")
        << "turned.webp" << fixtures::webpWithExif(turnedOn, fixtures::exifOrientation(8));
    QTest::newRow("webp upright in Exif")
        << "upright.webp" << fixtures::webpWithExif(picture, fixtures::exifOrientation(1));
}

void TestPhonePhotos::readsUprightAtTheSizeDrawn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = fixtures::writeBytes(path(name), bytes);

    // Whole, then as large as a 60 × 60 view draws it.
    const Picture whole = readPicture(file).picture;
    QCOMPARE(whole.size, upright);
    QCOMPARE(whole.image.size(), upright);
    QVERIFY(fixtures::redAboveBlue(whole.image));
    const Picture drawn = readPicture(file, {{{60, 60}}, {}}).picture;
    QCOMPARE(drawn.size, upright);
    QCOMPARE(drawn.image.size(), QSize(30, 60));
    QVERIFY(fixtures::redAboveBlue(drawn.image));
}

void TestPhonePhotos::showsItsThumbnailFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("previewed");

    const QImage picture = fixtures::redThenBlue(upright, Qt::Vertical);
    const fixtures::HeifOptions thumbnail{80, heif_orientation_normal, {}, 40};
    const fixtures::HeifOptions turned{80, heif_orientation_rotate_90_cw, {}, 40};
    QTest::newRow("heic") << heif(heif_compression_HEVC, thumbnail) << true;
    QTest::newRow("heic turned") << heif(heif_compression_HEVC, turned, picture.transformed(QTransform().rotate(-90)))
                                 << true;
    QTest::newRow("avif") << heif(heif_compression_AV1, thumbnail) << true;
    QTest::newRow("heic without thumbnail") << heif(heif_compression_HEVC) << false;
    // The portrait photo with a thumbnail of a landscape picture: turned, it would have the photo's
    // aspect, but the photo is stored as it stands.
    fixtures::HeifOptions another = thumbnail;
    another.thumbnailOf = fixtures::redThenBlue(upright.transposed(), Qt::Vertical);
    QTest::newRow("heic with a thumbnail of another picture")
        << heif(heif_compression_HEVC, another) << false;
    QTest::newRow("avif with a thumbnail of another picture") << heif(heif_compression_AV1, another) << false;
}

void TestPhonePhotos::showsItsThumbnailFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, previewed);
    const QString file = fixtures::writeBytes(path("thumbnail.heic"), bytes);

    const DecodeTarget target{{{60, 60}}, {}};
    std::optional<Picture> preview;
    bool decodedAfter = false;
    const LoadedPicture loaded = readPicture(file, target, {}, [&](const LoadedPicture &shown) {
        preview = shown.picture;
        decodedAfter = true;
    });
    QCOMPARE(preview.has_value(), previewed);
    if (!preview)
        return;
    QVERIFY(decodedAfter);
    // Where the photo goes, at its size, upright.
    QCOMPARE(preview->size, loaded.picture.size);
    QCOMPARE(preview->image.size(), loaded.picture.image.size());
    QVERIFY(fixtures::redAboveBlue(preview->image));
}

void TestPhonePhotos::damagedOrCutOffFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("namesTheFile"); // Qt's WebP reader has its own message

    const QByteArray heic = heif(heif_compression_HEVC);
    const QByteArray avif = heif(heif_compression_AV1);
    // The layout of the file (its meta box) comes first and the compressed picture last.
    QByteArray badLayout = heic;
    const qsizetype meta = heic.indexOf("meta");
    badLayout.replace(meta, 4, "xxxx");
    const QByteArray photo = webp(fixtures::redThenBlue(upright, Qt::Vertical));
    // clang-format off
    QTest::newRow("zero-byte heic") << "empty.heic" << QByteArray() << true;
    QTest::newRow("heic cut off in its picture") << "cut.heic" << heic.first(heic.size() - 20) << true;
    QTest::newRow("heic cut off in its layout") << "cut.heic" << heic.first(meta + 40) << true;
    QTest::newRow("heic cut off, without extension") << "cut" << heic.first(heic.size() / 2) << true;
    QTest::newRow("avif cut off in its picture") << "cut.avif" << avif.first(avif.size() - 20) << true;
    QTest::newRow("zero-byte avif") << "empty.AVIF" << QByteArray() << true;
    QTest::newRow("heic with a damaged layout") << "damaged.heic" << badLayout << true;
    // libheif would decode the whole 100 × 200 picture of a file that tells 10 × 10.
    QTest::newRow("heic holding more than it tells") << "more.heic" << fixtures::withStoredSize(heic, 10, 10)
                                                      << true;
    QTest::newRow("jpeg named heic") << "photo.heic" << fixtures::jpegTurnedClockwise({16, 8}) << true;
    QTest::newRow("zero-byte webp") << "empty.webp" << QByteArray() << false;
    QTest::newRow("webp cut off") << "cut.webp" << photo.first(photo.size() / 2) << false;
    QTest::newRow("webp named heic") << "photo.heic" << photo << true;
    // clang-format on
}

void TestPhonePhotos::damagedOrCutOffFails()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, namesTheFile);
    const QString file = fixtures::writeBytes(path(name), bytes);
    const std::optional<Problem> problem = fixtures::problemIn([&] { return readPicture(file); });
    QVERIFY2(problem, "a damaged picture was read");
    if (namesTheFile) {
        // It may also say what the file holds, when it is another kind of picture.
        QCOMPARE(problem->reason, Reason::PictureDamaged);
        QCOMPARE(problem->file, file);
        QVERIFY(!problem->detail.isEmpty());
    } else {
        QVERIFY2(problem->reason != Reason::UnableToOpen && problem->reason != Reason::UnknownExtension &&
                     problem->reason != Reason::UnknownFormat,
                 qPrintable(described(problem)));
    }
}

void TestPhonePhotos::refusesPicturesThatWouldDecodeTooLarge()
{
    // A gigabyte and more once decoded, as the file tells it before decoding; refused also when
    // it would be decoded small for a view.
    const auto tooLarge = [](int width, int height) {
        return Problem{.reason = Reason::PictureTooLarge,
                       .detail = QString("%1 × %2").arg(width).arg(height)};
    };
    const QByteArray heic = fixtures::withStoredSize(heif(heif_compression_HEVC), 20000, 16000);
    const QByteArray avif = fixtures::withStoredSize(heif(heif_compression_AV1), 16000, 20000);
    for (const DecodeTarget &target : {DecodeTarget{}, DecodeTarget{{{800, 600}}, {}}}) {
        const auto failure = [&](const QString &name, const QByteArray &bytes) {
            const QString file = fixtures::writeBytes(path(name), bytes);
            return fixtures::problemIn([&] { return readPicture(file, target); });
        };
        QCOMPARE(failure("large.heic", heic), tooLarge(20000, 16000));
        QCOMPARE(failure("large.avif", avif), tooLarge(16000, 20000));
        QCOMPARE(failure("large.webp", webpHeaderClaiming(16384, 16384)), tooLarge(16384, 16384));
    }
}

QTEST_GUILESS_MAIN(TestPhonePhotos)
#include "tst_phonephotos.moc"

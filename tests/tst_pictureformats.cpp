#include "pictureformats.h"

#include <QTest>

using namespace kez;

class TestPictureFormats : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsTenFormatsAndNoExtensionTwice();
    void byExtension_data();
    void byExtension();
    void byContent_data();
    void byContent();
};

void TestPictureFormats::tableHoldsTenFormatsAndNoExtensionTwice()
{
    QStringList seen;
    for (const PictureFormat &format : pictureFormats()) {
        for (QStringView ext : format.extensions.tokenize(u';')) {
            QVERIFY2(!seen.contains(ext.toString()), qPrintable(ext.toString()));
            seen.append(ext.toString());
        }
    }
    QCOMPARE(pictureFormats().size(), 10u);
}

void TestPictureFormats::byExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("format");

    // clang-format off
    QTest::newRow("jpg") << "jpg" << QByteArray("jpeg");
    QTest::newRow("JPEG") << "JPEG" << QByteArray("jpeg");
    QTest::newRow("jpe") << "jpe" << QByteArray("jpeg");
    QTest::newRow("JFIF") << "JFIF" << QByteArray("jpeg");
    QTest::newRow("Tiff") << "Tiff" << QByteArray("tiff");
    QTest::newRow("tif") << "tif" << QByteArray("tiff");
    QTest::newRow("pgm") << "pgm" << QByteArray("ppm");
    QTest::newRow("pbm") << "pbm" << QByteArray("ppm");
    QTest::newRow("icns") << "icns" << QByteArray("icns");
    QTest::newRow("ico") << "ico" << QByteArray("ico");
    QTest::newRow("cur") << "cur" << QByteArray("cur");
    QTest::newRow("gif") << "gif" << QByteArray("gif");
    QTest::newRow("xpm") << "xpm" << QByteArray("xpm");
    QTest::newRow("bmp") << "BMP" << QByteArray("bmp");
    QTest::newRow("png") << "png" << QByteArray("png");
    QTest::newRow("part of an extension") << "jp" << QByteArray();
    QTest::newRow("longer than an extension") << "jpg2" << QByteArray();
    QTest::newRow("two extensions") << "jpg;png" << QByteArray();
    QTest::newRow("text") << "txt" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    // clang-format on
}

void TestPictureFormats::byExtension()
{
    QFETCH(QString, extension);
    QFETCH(QByteArray, format);
    const PictureFormat *found = formatForExtension(extension);
    QCOMPARE(found ? found->qtFormat : QByteArray(), format);
}

void TestPictureFormats::byContent_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("format");

    // clang-format off
    QTest::newRow("gif87a") << QByteArray("GIF87a\x01\x00") << QByteArray("gif");
    QTest::newRow("gif89a") << QByteArray("GIF89a") << QByteArray("gif");
    QTest::newRow("gif88a") << QByteArray("GIF88a") << QByteArray();
    QTest::newRow("tiff le") << QByteArray("II\x2A\x00\x08\x00\x00\x00", 8) << QByteArray("tiff");
    QTest::newRow("tiff be") << QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8) << QByteArray("tiff");
    QTest::newRow("tiff zero offset") << QByteArray("II\x2A\x00\x00\x00\x00\x00", 8) << QByteArray();
    QTest::newRow("tiff wrong order") << QByteArray("II\x00\x2A\x08\x00\x00\x00", 8) << QByteArray();
    QTest::newRow("tiff cut off") << QByteArray("II\x2A\x00", 4) << QByteArray();
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") << QByteArray("jpeg");
    QTest::newRow("pnm") << QByteArray("P6\n8 6\n") << QByteArray("ppm");
    QTest::newRow("pnm P1") << QByteArray("P1") << QByteArray("ppm");
    QTest::newRow("not pnm P7") << QByteArray("P7") << QByteArray();
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n") << QByteArray("png");
    QTest::newRow("xpm") << QByteArray("/* XPM */\nstatic") << QByteArray("xpm");
    QTest::newRow("bmp") << QByteArray("BM6") << QByteArray("bmp");
    QTest::newRow("icon is never recognised") << QByteArray("\x00\x00\x01\x00\x01\x00", 6) << QByteArray();
    QTest::newRow("cursor is never recognised") << QByteArray("\x00\x00\x02\x00\x01\x00", 6) << QByteArray();
    QTest::newRow("icns is never recognised") << QByteArray("icns\x00\x00") << QByteArray();
    QTest::newRow("text") << QByteArray("hello") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // clang-format on
}

void TestPictureFormats::byContent()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, format);
    const PictureFormat *found = formatForContent(header);
    QCOMPARE(found ? found->qtFormat : QByteArray(), format);
}

QTEST_APPLESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"

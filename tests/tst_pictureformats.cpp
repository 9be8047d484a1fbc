/*
 * Checks the table of picture formats, its two lookups (by file extension and by the first bytes
 * of a file) and the MIME types of the installed desktop entry against one another. Each lookup is
 * driven by rows that pair an input with the Qt format name expected, where an empty name stands
 * for no match. mimeTypes is the link between the extensions in the table and the types in the
 * desktop entry, so a new extension has to be entered there as well. The tests share only constant
 * data and can run in any order.
 */
#include "pictureformats.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QtEndian>

using namespace kez;

namespace {

// The start of an ISO media file: an ftyp box that claims length bytes, with its major brand, a
// minor version of 0 and the compatible brands given.
QByteArray ftyp(quint32 length, const QByteArray &major, const QByteArray &compatible = {})
{
    // The length takes the first four bytes, so they must exist before it is written over them. It
    // is written as given, not worked out: the real size is 16 bytes plus the compatible brands.
    // ftyp(24, "heic", "mif1heic") is consistent at 16 + 8, while ftyp(16, "isom", "heic") makes
    // 20 bytes of which the box claims 16.
    QByteArray box(4, '\0');
    qToBigEndian(length, box.data());
    return box + "ftyp" + major + QByteArray(4, '\0') + compatible;
}

// The MIME types a desktop types files of each extension by (shared-mime-info's names). A .heic
// file is image/heif there and image/heic on systems with an older or another MIME database.
const QMap<QString, QStringList> mimeTypes{
    {"bmp", {"image/bmp"}},
    {"xpm", {"image/x-xpixmap"}},
    {"png", {"image/png"}},
    {"pbm", {"image/x-portable-bitmap"}},
    {"pgm", {"image/x-portable-graymap"}},
    {"ppm", {"image/x-portable-pixmap"}},
    {"ico", {"image/vnd.microsoft.icon"}},
    {"icns", {"image/x-icns"}},
    {"cur", {"image/x-win-bitmap"}},
    {"jpg", {"image/jpeg"}},
    {"jpeg", {"image/jpeg"}},
    {"jpe", {"image/jpeg"}},
    {"jfif", {"image/jpeg"}},
    {"tif", {"image/tiff"}},
    {"tiff", {"image/tiff"}},
    {"gif", {"image/gif"}},
    {"heic", {"image/heic", "image/heif"}},
    {"heif", {"image/heif"}},
    {"hif", {"image/heif"}},
    {"avif", {"image/avif"}},
    {"webp", {"image/webp"}},
    // Camera RAW; the MIME database names no type for some makers' extensions, which a file
    // manager then offers no program for.
    {"3fr", {}},
    {"ari", {}},
    {"arw", {"image/x-sony-arw"}},
    {"bay", {}},
    {"cr2", {"image/x-canon-cr2"}},
    {"cr3", {"image/x-canon-cr3"}},
    {"crw", {"image/x-canon-crw"}},
    {"dcr", {"image/x-kodak-dcr"}},
    {"dng", {"image/x-adobe-dng"}},
    {"erf", {}},
    {"fff", {}},
    {"iiq", {}},
    {"kdc", {"image/x-kodak-kdc"}},
    {"mef", {}},
    {"mos", {}},
    {"mrw", {"image/x-minolta-mrw"}},
    {"nef", {"image/x-nikon-nef"}},
    {"nrw", {"image/x-nikon-nrw"}},
    {"orf", {"image/x-olympus-orf"}},
    {"pef", {"image/x-pentax-pef"}},
    {"raf", {"image/x-fuji-raf"}},
    {"raw", {"image/x-panasonic-rw"}},
    {"rw2", {"image/x-panasonic-rw2"}},
    {"rwl", {}},
    {"sr2", {"image/x-sony-sr2"}},
    {"srf", {"image/x-sony-srf"}},
    {"srw", {}},
    {"x3f", {"image/x-sigma-x3f"}},
};

// The MimeType list of the desktop entry the package installs, sorted.
QStringList desktopMimeTypes()
{
    QFile file(QStringLiteral(KEZ_DESKTOP_FILE));
    // This function returns a value, so QVERIFY, which leaves by a plain return, cannot be used
    // here; qFatal ends the whole test program instead.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", KEZ_DESKTOP_FILE);
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(u"MimeType="))
            continue;
        // "MimeType=" is nine characters long. The list may end in a semicolon, which would leave
        // an empty last entry: "image/gif;image/png;" gives two types. A type listed twice stays
        // twice, and so fails the comparison with the set of offered types.
        QStringList types = line.sliced(9).split(u';', Qt::SkipEmptyParts);
        types.sort();
        return types;
    }
    // An entry with no MimeType line gives an empty list, which shows up as a difference in the
    // test that compares it.
    return {};
}

} // namespace

class TestPictureFormats : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsFourteenFormatsAndNoExtensionTwice();
    // The name has to be the test's own with _data added: that is how Qt Test finds the rows, and
    // why it does not run this slot as a test.
    void byExtension_data();
    void byExtension();
    void byContent_data();
    void byContent();
    void desktopEntryOffersWhatTheTableReads();
};

// Holds for the table as a whole: an extension listed under two formats would make the lookup by
// extension depend on their order. The comparison minds case, so it relies on the table's
// extensions being written in one case.
void TestPictureFormats::tableHoldsFourteenFormatsAndNoExtensionTwice()
{
    QStringList seen;
    for (const PictureFormat &format : pictureFormats()) {
        for (QStringView ext : format.extensions.tokenize(u';')) {
            QVERIFY2(!seen.contains(ext.toString()), qPrintable(ext.toString()));
            seen.append(ext.toString());
        }
    }
    // Adding or removing a format has to change this number too.
    QCOMPARE(pictureFormats().size(), 14u);
}

void TestPictureFormats::byExtension_data()
{
    // A plain string literal in a row is stored as a QString, which suits this column; the format
    // column needs its QByteArray written out, as the types must match.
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
    QTest::newRow("heic") << "heic" << QByteArray("heif");
    QTest::newRow("HEIC") << "HEIC" << QByteArray("heif");
    QTest::newRow("Heif") << "Heif" << QByteArray("heif");
    QTest::newRow("HIF, as cameras write it") << "HIF" << QByteArray("heif");
    QTest::newRow("hif") << "hif" << QByteArray("heif");
    QTest::newRow("avif") << "avif" << QByteArray("avif");
    QTest::newRow("AVIF") << "AVIF" << QByteArray("avif");
    QTest::newRow("webp") << "webp" << QByteArray("webp");
    QTest::newRow("WebP") << "WebP" << QByteArray("webp");
    QTest::newRow("dng") << "dng" << QByteArray("raw");
    QTest::newRow("CR3") << "CR3" << QByteArray("raw");
    QTest::newRow("Nef") << "Nef" << QByteArray("raw");
    QTest::newRow("3fr") << "3fr" << QByteArray("raw");
    QTest::newRow("x3f") << "x3f" << QByteArray("raw");
    // The whole extension has to equal one entry: "jp" is the start of "jpg", and "jpg2" starts
    // with it, yet neither may be found.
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
    // A null pointer, meaning no match, becomes an empty array, so one comparison serves both
    // kinds of row.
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
    // A QByteArray made from a literal alone ends before its first zero byte, so these rows give
    // their length; without the 8, only three bytes would be left here. The last four bytes are
    // the offset of the first directory, 8 in this byte order, just behind the header.
    QTest::newRow("tiff le") << QByteArray("II\x2A\x00\x08\x00\x00\x00", 8) << QByteArray("tiff");
    QTest::newRow("tiff be") << QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8) << QByteArray("tiff");
    // An offset of 0 would put the directory on top of the header, so the magic alone is not
    // enough.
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
    // Icons, cursors and icns files are found by extension only; their content must give no match
    // rather than a wrong one.
    QTest::newRow("icon is never recognised") << QByteArray("\x00\x00\x01\x00\x01\x00", 6) << QByteArray();
    QTest::newRow("cursor is never recognised") << QByteArray("\x00\x00\x02\x00\x01\x00", 6) << QByteArray();
    QTest::newRow("icns is never recognised") << QByteArray("icns\x00\x00") << QByteArray();
    QTest::newRow("webp") << QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 ", 16) << QByteArray("webp");
    // RIFF is a container shared with other kinds of file, so the kind in bytes 8 to 11 decides.
    // The next row is 11 bytes long, one short of holding it.
    QTest::newRow("riff of another kind") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << QByteArray();
    QTest::newRow("webp cut off") << QByteArray("RIFF\x24\x00\x00\x00WEB", 11) << QByteArray();
    // ISO media files: the ftyp box's length, its major brand, a minor version, then the
    // compatible brands within its length.
    QTest::newRow("heic") << ftyp(24, "heic", "mif1heic") << QByteArray("heif");
    QTest::newRow("heix") << ftyp(24, "heix", "mif1heix") << QByteArray("heif");
    // 16 is the smallest length that holds the major brand and the minor version, with no
    // compatible brands.
    QTest::newRow("heim") << ftyp(16, "heim") << QByteArray("heif");
    QTest::newRow("heis") << ftyp(16, "heis") << QByteArray("heif");
    QTest::newRow("hevc sequence") << ftyp(16, "hevc") << QByteArray("heif");
    QTest::newRow("general brand alone") << ftyp(20, "mif1", "msf1") << QByteArray("heif");
    QTest::newRow("msf1") << ftyp(16, "msf1") << QByteArray("heif");
    QTest::newRow("heic as a compatible brand") << ftyp(24, "isom", "mp41heic") << QByteArray("heif");
    QTest::newRow("avif") << ftyp(28, "avif", "avifmif1miaf") << QByteArray("avif");
    QTest::newRow("avis") << ftyp(16, "avis") << QByteArray("avif");
    // A general brand such as mif1 does not settle the format by itself: a later avif wins over
    // it, and only without one does the file count as heif.
    QTest::newRow("avif after a general brand") << ftyp(24, "mif1", "mif1avif") << QByteArray("avif");
    // The fourth compatible brand ends at byte 32, the last one looked at.
    QTest::newRow("avif fourth") << ftyp(32, "mif1", "miafMA1Bmif1avif") << QByteArray("avif");
    // The fifth compatible brand fills bytes 32 to 35, beyond those looked at, so avif goes
    // unseen.
    QTest::newRow("avif fifth") << ftyp(36, "isom", "miafMA1Biso8mp41avif") << QByteArray();
    // The box ends at byte 16, where heic starts: those bytes belong to whatever follows the box.
    QTest::newRow("brand past the box") << ftyp(16, "isom", "heic") << QByteArray();
    QTest::newRow("mp4 video") << ftyp(24, "isom", "isomavc1") << QByteArray();
    QTest::newRow("heic cut off in its major brand") << ftyp(24, "heic").first(10) << QByteArray();
    // A length of 12 ends the box right after the major brand, before the minor version.
    QTest::newRow("ftyp too short for its brands") << ftyp(12, "heic") << QByteArray();
    // 26 leaves 10 bytes for compatible brands, two and a half of them, so the length is refused
    // although the major brand is known.
    QTest::newRow("ftyp of part of a brand") << ftyp(26, "heic", "mif1heic") << QByteArray();
    QTest::newRow("ftyp claiming a huge length") << ftyp(0x10000, "heic") << QByteArray();
    // The literal is split because a hex escape takes in every hex digit that follows: the f of
    // ftyp would become part of \xE0. The JPEG marker has to win over the ftyp at byte 4.
    QTest::newRow("jpeg with ftyp after its marker")
        << QByteArray("\xFF\xD8\xFF\xE0" "ftypheic\0\0\0\0mif1", 20) << QByteArray("jpeg");
    QTest::newRow("pnm with ftyp after its magic") << QByteArray("P6\n\0ftypheic", 12) << QByteArray("ppm");
    QTest::newRow("brand without ftyp") << QByteArray("\x00\x00\x00\x18moovheic", 12) << QByteArray();
    // Camera RAW files with a signature of their own; the others are TIFF by their content.
    QTest::newRow("cr3") << ftyp(24, "crx ", "crx isom") << QByteArray("raw");
    // The third byte is not FF here, so the first two have to be enough for a JPEG.
    QTest::newRow("jpeg with crx after its marker")
        << QByteArray("\xFF\xD8\x00\x18" "ftypcrx ", 12) << QByteArray("jpeg");
    QTest::newRow("raf") << QByteArray("FUJIFILMCCD-RAW 0201FF383501") << QByteArray("raw");
    QTest::newRow("orf") << QByteArray("IIRO\x08\x00\x00\x00", 8) << QByteArray("raw");
    QTest::newRow("orf of another kind") << QByteArray("IIRS\x08\x00\x00\x00", 8) << QByteArray("raw");
    QTest::newRow("orf big-endian") << QByteArray("MMOR\x00\x00\x00\x08", 8) << QByteArray("raw");
    QTest::newRow("rw2") << QByteArray("IIU\x00\x18\x00\x00\x00", 8) << QByteArray("raw");
    // HEAPCCDR starts at byte 6, so 14 bytes are needed; the next row stops after HEAP.
    QTest::newRow("crw") << QByteArray("II\x1a\x00\x00\x00HEAPCCDR", 14) << QByteArray("raw");
    QTest::newRow("crw cut off") << QByteArray("II\x1a\x00\x00\x00HEAP", 10) << QByteArray();
    QTest::newRow("x3f") << QByteArray("FOVb\x00\x00\x04\x00", 8) << QByteArray("raw");
    QTest::newRow("mrw") << QByteArray("\x00MRM\x00\x01\x00\x00", 8) << QByteArray("raw");
    QTest::newRow("dng, nef, cr2 are tiff") << QByteArray("II\x2A\x00\x08\x00\x00\x00", 8) << QByteArray("tiff");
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

void TestPictureFormats::desktopEntryOffersWhatTheTableReads()
{
    // Every extension of the table has its MIME types, and only those are offered: a file
    // manager would otherwise open with this program files it refuses, or not offer it for
    // files it reads.
    QSet<QString> extensions, offered;
    for (const PictureFormat &format : pictureFormats()) {
        for (QStringView extension : format.extensions.tokenize(u';')) {
            // An extension missing from mimeTypes fails by name here. One with an empty list
            // passes but adds no type to offer.
            QVERIFY2(mimeTypes.contains(extension.toString()), qPrintable(extension.toString()));
            extensions.insert(extension.toString());
            for (const QString &type : mimeTypes.value(extension.toString()))
                offered.insert(type);
        }
    }
    // The loop has shown that each extension of the table is in mimeTypes; equal sets show the
    // reverse, that mimeTypes keeps none the table has dropped.
    QCOMPARE(extensions, QSet<QString>(mimeTypes.keyBegin(), mimeTypes.keyEnd()));
    // The set merges types shared by several extensions, such as image/jpeg, but has no fixed
    // order, so it is sorted as desktopMimeTypes() sorts its list. For heic both names must be in
    // the desktop entry.
    QStringList offeredSorted(offered.begin(), offered.end());
    offeredSorted.sort();
    QCOMPARE(desktopMimeTypes(), offeredSorted);
}

// Runs the tests without an application object, so a test added here that needs an event loop
// would need another main macro.
QTEST_APPLESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"

/*
 * Checks how a photo's Exif details and file time are read, how words in braces become parts of a
 * name, and what a rename then leaves on disk. The helpers write real image files, and the details
 * are read back through a file descriptor. Tests with several cases come in pairs: a function
 * ending in _data fills the rows, and its partner fetches one row at a time. init() gives each row
 * a temporary folder of its own, so no row sees another's files. One test puts the same NewName to
 * the planner and to the rename, and holds both to one expected outcome.
 */
#include "detailwords.h"
#include "dngwriter.h"
#include "exifwriter.h"
#include "finalnameplanner.h"
#include "fixtures.h"
#include "heifencoder.h"
#include "photodetails.h"
#include "photorename.h"
#include "problemchecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kez;
using fixtures::ExifTags;

namespace {

// Many rows expect values taken from these tags, and rows using them also check make and lens, so
// a change here has to be carried into the expected names and dates below.
const ExifTags beachTags{
    {"Exif.Image.Make", "Canon"},
    {"Exif.Image.Model", "Canon EOS R5"},
    {"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"},
    {"Exif.Photo.SubSecTimeOriginal", "25"},
    {"Exif.Photo.LensModel", "RF24-105mm F4 L IS USM"},
};

// A small photo of the format, with tags (none: no Exif data at all).
QByteArray photoOf(const QString &path, const QByteArray &format, const ExifTags &tags)
{
    // Gives back the bytes of the finished file, tags included, so that a test can later tell
    // whether a rename changed them.
    const QImage picture = fixtures::solid({32, 24});
    if (format == "heic") {
        fixtures::HeifOptions options;
        // A HEIF file gets its Exif block while it is encoded; the other formats are written first
        // and tagged afterwards by writeExif, which is why heic is left out of that step further
        // down.
        if (!tags.empty())
            options.exif = fixtures::exifBlock(tags);
        fixtures::writeBytes(path, fixtures::encodeHeif(picture, heif_compression_HEVC, options));
    } else if (format == "dng") {
        fixtures::writeDng(path, picture);
    } else {
        fixtures::writePicture(path, format, picture.size());
    }
    if (!tags.empty() && format != "heic")
        fixtures::writeExif(path, tags);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A file that cannot be opened gives default details, with no date and empty texts, just as a
// photo without any would.
PhotoDetails detailsOfFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    // The descriptor is closed here, after the read, and the details are used once it is gone.
    PhotoDetails details = readPhotoDetails(descriptor);
    ::close(descriptor);
    return details;
}

// A JPEG whose Exif segment holds exif, a TIFF structure after its mark.
QByteArray jpegWithExif(const QByteArray &tiff)
{
    // Puts the block into an otherwise ordinary JPEG, so that whatever goes wrong in reading comes
    // from the Exif part alone.
    QByteArray jpeg = fixtures::jpegOf(fixtures::solid({16, 16}));
    // The two zero bytes are added by count because a plain string literal would end at the first
    // of them.
    const QByteArray segment = "Exif" + QByteArray(2, '\0') + tiff;
    QByteArray length(2, '\0');
    // A JPEG segment's length is big-endian and counts its own two bytes but not the marker: a
    // block of 9 bytes makes a segment of 6 + 9 = 15, and the length written is 17. The segment
    // must therefore stay within 65533 bytes.
    qToBigEndian(quint16(segment.size() + 2), length.data());
    // Offset 2 is just behind the two bytes that start every JPEG, so the Exif segment comes
    // before all the others.
    return jpeg.insert(2, QByteArray::fromHex("ffe1") + length + segment);
}

// The text carries no zone and is read as local time; setTimeSpec then changes the zone and keeps
// the digits. In July 14:05:33 stays 14:05:33 in UTC, where a conversion from Berlin time would
// make it 12:05:33.
QDateTime clock(const char *iso)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Only files are listed, sorted by name without regard to locale, so expected lists must be
// written in that order, capitals before small letters.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestPhotoDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each row as well as before each plain test.
    void init();

    void detailsAreReadFromEveryFormat_data();
    void detailsAreReadFromEveryFormat();
    void damagedExifGivesNoDate_data();
    void damagedExifGivesNoDate();
    void wordsAreReplaced_data();
    void wordsAreReplaced();
    void hintAndReturnGiveTheNameOnDisk_data();
    void hintAndReturnGiveTheNameOnDisk();
    void companionsFollowAndCountersGoOn();
    void anotherFileInThePlaceOfTheOneShownIsNotRead();
    void onlyARegularFileIsOpenedToBeRead();

private:
    // Needs the folder that init() makes, so it can be used inside tests but not while rows are
    // being filled in.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Held in an optional so that init() can replace it: the old QTemporaryDir removes its folder
    // as it is destroyed.
    std::optional<QTemporaryDir> m_dir;
    SystemFileOperations m_system;
};

void TestPhotoDetails::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, and the plan sent with answered is taken out
    // of one again.
    qRegisterMetaType<RenamePlan>();
    // Where clocks skip an hour, so that a time taken in that hour shows whether it is kept.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestPhotoDetails::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void TestPhotoDetails::detailsAreReadFromEveryFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<ExifTags>("tags");
    QTest::addColumn<QDateTime>("taken");
    QTest::addColumn<QString>("model");

    // Without a sub-second tag the time must come out at the whole second, with nothing made up
    // for the fraction.
    const ExifTags noSubSeconds{{"Exif.Image.Model", "X100V"},
                                {"Exif.Photo.DateTimeOriginal", "2023:12:31 23:59:59"}};
    // The sub-second text holds the digits behind the decimal point: "25" is 0.25 s and so 250 ms,
    // not 25 ms.
    QTest::newRow("jpeg, sub-seconds")
        << QByteArray("jpeg") << beachTags << clock("2024-07-03T14:05:33.250") << "Canon EOS R5";
    QTest::newRow("jpeg") << QByteArray("jpeg") << noSubSeconds << clock("2023-12-31T23:59:59") << "X100V";
    QTest::newRow("png eXIf") << QByteArray("png") << beachTags << clock("2024-07-03T14:05:33.250")
                              << "Canon EOS R5";
    QTest::newRow("webp") << QByteArray("webp") << beachTags << clock("2024-07-03T14:05:33.250")
                          << "Canon EOS R5";
    QTest::newRow("tiff") << QByteArray("tiff") << noSubSeconds << clock("2023-12-31T23:59:59") << "X100V";
    QTest::newRow("heic") << QByteArray("heic") << beachTags << clock("2024-07-03T14:05:33.250")
                          << "Canon EOS R5";
    QTest::newRow("dng") << QByteArray("dng") << beachTags << clock("2024-07-03T14:05:33.250")
                         << "Canon EOS R5";
    // An invalid QDateTime in the taken column stands for a photo with no date.
    QTest::newRow("no exif") << QByteArray("jpeg") << ExifTags{} << QDateTime() << QString();
    // The DNG fixture brings a camera model along even when no tags are asked for; in the row
    // before, the tags written afterwards take its place.
    QTest::newRow("dng of its own") << QByteArray("dng") << ExifTags{} << QDateTime() << "Test Camera";
    // What cameras write when their clock was never set.
    QTest::newRow("blank date") << QByteArray("jpeg")
                                << ExifTags{{"Exif.Photo.DateTimeOriginal", "    :  :     :  :  "}}
                                << QDateTime() << QString();
    QTest::newRow("zero date") << QByteArray("jpeg")
                               << ExifTags{{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}}
                               << QDateTime() << QString();
    // On this day clocks in Europe/Berlin go from 02:00 straight to 03:00, so 02:30 does not exist
    // as local time. The digits the camera wrote are still expected unchanged.
    QTest::newRow("hour skipped here")
        << QByteArray("jpeg") << ExifTags{{"Exif.Photo.DateTimeOriginal", "2024:03:31 02:30:00"}}
        << clock("2024-03-31T02:30:00") << QString();
    // The text has the right form but February has no 30th; the row expects no date rather than
    // one rolled over into March.
    QTest::newRow("no such day") << QByteArray("jpeg")
                                 << ExifTags{{"Exif.Photo.DateTimeOriginal", "2023:02:30 10:00:00"}}
                                 << QDateTime() << QString();
    // An unreadable fraction costs only the fraction: the date and time beside it are still used.
    QTest::newRow("sub-seconds not digits")
        << QByteArray("jpeg")
        << ExifTags{{"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"},
                    {"Exif.Photo.SubSecTimeOriginal", "x7"}}
        << clock("2024-07-03T14:05:33") << QString();
}

void TestPhotoDetails::detailsAreReadFromEveryFormat()
{
    QFETCH(QByteArray, format);
    QFETCH(ExifTags, tags);
    QFETCH(QDateTime, taken);
    QFETCH(QString, model);

    const QString photo = path("photo." + QString::fromLatin1(format));
    photoOf(photo, format, tags);
    const PhotoDetails details = detailsOfFile(photo);
    // A missing date is turned into an invalid QDateTime, so that one column can express both
    // outcomes.
    QCOMPARE(details.taken.value_or(QDateTime()), taken);
    QCOMPARE(details.model, model);
    // The file's own time has to be there in every row, also where the photo has no Exif data at
    // all.
    QCOMPARE(details.modified, QFileInfo(photo).lastModified());
    // Make and lens have no columns of their own; they are checked just where the tags are known
    // to hold them.
    if (tags == beachTags) {
        QCOMPARE(details.make, "Canon");
        QCOMPARE(details.lens, "RF24-105mm F4 L IS USM");
    }
}

void TestPhotoDetails::damagedExifGivesNoDate_data()
{
    QTest::addColumn<QByteArray>("tiff");

    // A big-endian TIFF header whose first directory begins at offset 8, right behind the header.
    // Offsets in the rows below count from the start of this block.
    const QByteArray header = QByteArray::fromHex("4d4d002a00000008");
    // One entry: DateTimeOriginal (0x9003) in the first directory, ASCII, its text at an offset.
    const auto dateEntry = [](const char *count, const char *offset) {
        // Count and offset must be eight hex digits each. The closing zeros are the offset of the
        // next directory, none, so these rows test the date's text and not the chain of
        // directories.
        return QByteArray::fromHex(QByteArray("000190030002") + count + offset + "00000000");
    };
    // The directory starts at offset 8 with a two-byte count of entries, of which only the first
    // byte is there.
    QTest::newRow("cut short") << header + QByteArray::fromHex("00");
    // Entries take 12 bytes each, so 65535 of them would need 786420 bytes where there is room for
    // one.
    QTest::newRow("65535 entries in 12 bytes")
        << header + QByteArray::fromHex("ffff") + QByteArray(12, '\x11');
    // The length of 20 is right for a date, 19 characters and a closing zero, but 0x7ffffff0 + 20
    // is 0x80000004, past the largest signed 32-bit number.
    QTest::newRow("date beyond the end") << header + dateEntry("00000014", "7ffffff0");
    // The block is 8 + 2 + 12 + 4 = 26 bytes long, so offset 0x1a is exactly its end. Added in 32
    // bits, 0xffffffff + 26 wraps round to 25, which would look as if it lay inside the block.
    QTest::newRow("date 4 GB long") << header + dateEntry("ffffffff", "0000001a");
    // One entry, then the offset of the next directory: the Exif directory (0x8769) at the first's.
    QTest::newRow("directory pointing at itself")
        << header + QByteArray::fromHex("000187690004000000010000000800000008");
    // The entry itself is well formed; the loop lies in the last four bytes, which name offset 8,
    // where this same directory begins.
    QTest::newRow("next directory is itself")
        << header + QByteArray::fromHex("000101120003000000010001000000000008");
    QTest::newRow("not tiff") << QByteArray("garbage, not a TIFF header at all");
    // A whole block whose date lies: its text runs on past the block.
    const QByteArray whole = fixtures::exifBlock(beachTags);
    QTest::newRow("whole block cut in half") << whole.first(whole.size() / 2);
}

void TestPhotoDetails::damagedExifGivesNoDate()
{
    QFETCH(QByteArray, tiff);
    const QString photo = fixtures::writeBytes(path("damaged.jpg"), jpegWithExif(tiff));
    QElapsedTimer timer;
    timer.start();
    const PhotoDetails details = detailsOfFile(photo);
    // A date must be absent altogether, not present with an invalid value.
    QVERIFY(!details.taken);
    QVERIFY2(timer.elapsed() < 5000, "a damaged block is given up on at once, not read for ever");
}

void TestPhotoDetails::wordsAreReplaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PhotoDetails>("details");
    QTest::addColumn<Spaces>("spaces");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<std::optional<Reason>>("refusal");

    // The two times differ in every part, from year to second, so a word that took its value from
    // the wrong one would show.
    const PhotoDetails dated{.taken = clock("2024-07-03T14:05:33.250"),
                             .modified = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))};
    // Starts from a copy of dated, so a row names only the camera and lens it is about and still
    // has both times.
    const auto with = [&dated](QString make, QString model, QString lens) {
        PhotoDetails details = dated;
        details.make = std::move(make);
        details.model = std::move(model);
        details.lens = std::move(lens);
        return details;
    };
    // Has a model but no date: in a text asking for both, the date alone must be enough to refuse
    // the whole.
    PhotoDetails undated = with({}, "X100V", {});
    undated.taken.reset();

    // Cleaning applies to the values and not to the text typed around them. With "Acme" and
    // "A/B\tC", " {camera} {lens}" gives " Acme_A-B-C 18-55mm_f-3.5": slash and tab become hyphens
    // and spaces in values become underscores, while the typed spaces stay. A make is put before
    // the model unless the model already begins with its first word.
    const struct
    {
        const char *tag;
        QString text;
        PhotoDetails details;
        Spaces spaces;
        // Empty in refused rows: a text with one unfillable word is not handed out half expanded.
        QString expanded;
        std::optional<Reason> refusal;
    } cases[] = {
        {"date and time", "{date} {time} ", dated, Spaces::Kept, "2024-07-03 14-05-33 ", {}},
        {"parts", "{year}{month}{day}-{hour}{minute}{second}", dated, Spaces::Kept, "20240703-140533", {}},
        {"file's time", "{filedate}_{filetime}", dated, Spaces::Kept, "2025-01-02_03-04-05", {}},
        {"make in model", "{camera}", with("Canon", "Canon EOS R5", {}), Spaces::Kept, "Canon EOS R5", {}},
        {"make's first word in model",
         "{camera}",
         with("NIKON CORPORATION", "NIKON Z 6_2", {}),
         Spaces::Kept,
         "NIKON Z 6_2",
         {}},
        {"make before model", "{camera}", with("FUJIFILM", "X100V", {}), Spaces::Kept, "FUJIFILM X100V", {}},
        {"slashes, controls, spaces",
         " {camera} {lens}",
         with("Acme", "A/B\tC", "18-55mm f/3.5"),
         Spaces::Underscored,
         " Acme_A-B-C 18-55mm_f-3.5",
         {}},
        {"spaces kept", "{lens}", with({}, {}, "EF 50mm"), Spaces::Kept, "EF 50mm", {}},
        {"other braces stay", "{place} {date", dated, Spaces::Kept, "{place} {date", {}},
        {"values not read again", "{lens}", with({}, {}, "{date}"), Spaces::Kept, "{date}", {}},
        {"no words", "beach ", dated, Spaces::Kept, "beach ", {}},
        {"no camera", "{camera}", with("Canon", {}, {}), Spaces::Kept, {}, Reason::NoCameraModel},
        {"no lens", "x {lens}", dated, Spaces::Kept, {}, Reason::NoLensModel},
        {"no date", "a {camera} {date}", undated, Spaces::Kept, {}, Reason::NoDateTaken},
    };
    for (const auto &row : cases)
        QTest::newRow(row.tag) << row.text << row.details << row.spaces << row.expanded << row.refusal;
}

void TestPhotoDetails::wordsAreReplaced()
{
    QFETCH(QString, text);
    QFETCH(PhotoDetails, details);
    QFETCH(Spaces, spaces);
    QFETCH(QString, expanded);
    QFETCH(std::optional<Reason>, refusal);

    const Expansion expansion = expandDetailWords(text, details, spaces);
    QCOMPARE(expansion.text, expanded);
    QCOMPARE(expansion.refusal ? std::optional(expansion.refusal->reason) : std::nullopt, refusal);
    // The quick question whether a text holds words must agree with the expansion: true just when
    // the text changes or is refused. A row whose value equals its own word, such as a lens named
    // "{lens}", would break this check.
    QCOMPARE(holdsDetailWords(text), text != expanded || refusal.has_value());
}

void TestPhotoDetails::hintAndReturnGiveTheNameOnDisk_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<ExifTags>("tags");
    QTest::addColumn<NewName>("newName");
    QTest::addColumn<QString>("named"); // the photo's name on disk afterwards
    QTest::addColumn<std::optional<Reason>>("refusal");

    // Spaces are left at their default here; the underscored row below sets them itself.
    const DetailWords on{.on = true};
    QTest::newRow("date prefix") << QByteArray("jpeg") << beachTags
                                 << NewName{"{date} ", "beach", "", ".jpg", on} << "2024-07-03 beach.jpg"
                                 << std::optional<Reason>();
    QTest::newRow("time suffix") << QByteArray("jpeg") << beachTags
                                 << NewName{"", "beach", " {time}", ".jpg", on} << "beach 14-05-33.jpg"
                                 << std::optional<Reason>();
    // The make is not part of the model, so both are used: "Kez Optics Mark II/III pro" becomes
    // "Kez_Optics_Mark_II-III_pro", and the underscore before "beach" comes from the typed prefix.
    QTest::newRow("camera with slashes and spaces, underscored")
        << QByteArray("jpeg")
        << ExifTags{{"Exif.Image.Make", "Kez Optics"},
                    {"Exif.Image.Model", "Mark II/III pro"},
                    {"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"}}
        << NewName{"{camera}_", "beach", "", ".jpg", {.on = true, .spaces = Spaces::Underscored}}
        << "Kez_Optics_Mark_II-III_pro_beach.jpg" << std::optional<Reason>();
    QTest::newRow("heic") << QByteArray("heic") << beachTags << NewName{"{date}_", "beach", "", ".heic", on}
                          << "2024-07-03_beach.heic" << std::optional<Reason>();
    QTest::newRow("dng") << QByteArray("dng") << beachTags
                         << NewName{"{year}-{month} ", "beach", "", ".dng", on} << "2024-07 beach.dng"
                         << std::optional<Reason>();
    // A refused rename leaves the photo under the name it had.
    QTest::newRow("no exif") << QByteArray("jpeg") << ExifTags{}
                             << NewName{"{date} ", "beach", "", ".jpg", on} << "photo.jpg"
                             << std::optional(Reason::NoDateTaken);
    // The missing date does not matter, since no word in this name asks for it.
    QTest::newRow("no date, camera only")
        << QByteArray("jpeg") << ExifTags{{"Exif.Image.Model", "X100V"}}
        << NewName{"", "beach", " {camera}", ".jpg", on} << "beach X100V.jpg" << std::optional<Reason>();
    // With the words left off, braces are ordinary characters and go into the file name as typed.
    QTest::newRow("off") << QByteArray("jpeg") << beachTags << NewName{"{date} ", "beach", "", ".jpg"}
                         << "{date} beach.jpg" << std::optional<Reason>();
}

void TestPhotoDetails::hintAndReturnGiveTheNameOnDisk()
{
    QFETCH(QByteArray, format);
    QFETCH(ExifTags, tags);
    QFETCH(NewName, newName);
    QFETCH(QString, named);
    QFETCH(std::optional<Reason>, refusal);

    const QString photo = path("photo" + newName.extension);
    const QByteArray content = photoOf(photo, format, tags);

    FinalNamePlanner planner(m_system);
    // The spy has to be connected before ask(), or the answer could go by unseen.
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);
    planner.ask(photo, newName);
    // Runs the event loop until the signal arrives; only an answer that comes after ask() has
    // returned is counted.
    QVERIFY(answered.wait());
    const RenamePlan hint = answered.at(0).at(0).value<RenamePlan>();
    QCOMPARE(hint.refusal ? std::optional(hint.refusal->reason) : std::nullopt, refusal);
    if (!refusal)
        QCOMPARE(hint.target(), path(named));

    // The identity is taken from the file as it stands now, so the rename finds the very photo it
    // was asked about.
    const MovesResult result = renamePhoto(m_system, photo, newName, fileIdentity(photo));
    QCOMPARE(result.problem ? std::optional(result.problem->reason) : std::nullopt, refusal);
    // Compares the whole folder, which also shows that no second copy or temporary file is left
    // behind.
    QCOMPARE(namesIn(m_dir->path()), QStringList{named});
    QFile file(path(named));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestPhotoDetails::companionsFollowAndCountersGoOn()
{
    // Two photos of one second: the second takes the counter, its RAW and sidecar along.
    photoOf(path("IMG_1.jpg"), "jpeg", beachTags);
    photoOf(path("IMG_2.jpg"), "jpeg", beachTags);
    // The contents are no real RAW or sidecar data, so these two can only be tied to the photo by
    // their name.
    fixtures::writeBytes(path("IMG_2.CR3"), "raw");
    fixtures::writeBytes(path("IMG_2.xmp"), "sidecar");
    // Both photos expand to "2024-07-03 beach.jpg"; the second finds that name taken.
    const NewName newName{"{date} ", "beach", "", ".jpg", {.on = true}};
    QVERIFY(renamePhoto(m_system, path("IMG_1.jpg"), newName).done());
    const MovesResult second = renamePhoto(m_system, path("IMG_2.jpg"), newName,
                                           fileIdentity(path("IMG_2.jpg")), CompanionFiles::Moved);
    QVERIFY(second.done());
    // One counter serves the photo and its companions, so they still share a base name. In the
    // sorted list "beach." comes before "beach_", and "CR3" before "jpg".
    QCOMPARE(namesIn(m_dir->path()), QStringList({"2024-07-03 beach.jpg", "2024-07-03 beach_1.CR3",
                                                  "2024-07-03 beach_1.jpg", "2024-07-03 beach_1.xmp"}));
}

void TestPhotoDetails::anotherFileInThePlaceOfTheOneShownIsNotRead()
{
    photoOf(path("IMG_1.jpg"), "jpeg", beachTags);
    // Must be taken before the file is removed, as it stands for the photo the user was looking
    // at.
    const std::optional<FileIdentity> shown = fileIdentity(path("IMG_1.jpg"));
    QVERIFY(QFile::remove(path("IMG_1.jpg")));
    // The newcomer has no date, so reading it would end in a refusal for want of one. The result
    // AnotherFile shows that the identity is what decided.
    photoOf(path("IMG_1.jpg"), "jpeg", ExifTags{});
    const MovesResult result =
        renamePhoto(m_system, path("IMG_1.jpg"), {"{date} ", "beach", "", ".jpg", {.on = true}}, shown);
    QCOMPARE(result.kind, MovesResult::Kind::AnotherFile);
    QCOMPARE(namesIn(m_dir->path()), QStringList{"IMG_1.jpg"});
}

// What stands at the photo's path may have changed since it was looked at: a FIFO is not waited
// on, and a link is followed to the photo, as a photo shown is read.
void TestPhotoDetails::onlyARegularFileIsOpenedToBeRead()
{
    photoOf(path("IMG_1.jpg"), "jpeg", beachTags);
    QVERIFY(QFile::link(path("IMG_1.jpg"), path("link.jpg")));
    // An ordinary open for reading would block on a FIFO until something opened it for writing,
    // and the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.jpg")).constData(), 0600), 0);
    QVERIFY(QDir(m_dir->path()).mkdir("folder.jpg"));
    for (const char *name : {"IMG_1.jpg", "link.jpg"}) {
        const int descriptor = m_system.openForReading(path(name));
        QVERIFY2(descriptor >= 0, name);
        QVERIFY(readPhotoDetails(descriptor).taken);
        ::close(descriptor);
    }
    for (const char *name : {"fifo.jpg", "folder.jpg", "missing.jpg"})
        QVERIFY2(m_system.openForReading(path(name)) < 0, name);
}

// Gives the tests a QCoreApplication, which the wait for the planner's signal needs, without a
// display.
QTEST_GUILESS_MAIN(TestPhotoDetails)
#include "tst_photodetails.moc"

/*
 * Measures what reading a photo's Exif details costs, alone and as part of a rename, and what
 * finding its embedded pictures costs, with exiv2 as the yardstick. Each measurement writes its
 * own photos into the work folder, repeats the operation and keeps the median; the line functions
 * at the end turn the results into text. The readers work on an open descriptor held by OpenFile,
 * while exiv2 gets a path or bytes in memory. The rename measurement drives a real window and then
 * counts the files on disk, so that a run that did not rename as meant gives no figure.
 */
#include "detailsreading.h"

#include "decoding.h"
#include "embeddedpreview.h"
#include "exifwriter.h"
#include "heifencoder.h"
#include "heifrotation.h"
#include "listfile.h"
#include "measurements.h"
#include "orientation.h"
#include "photodetails.h"
#include "photogenerator.h"
#include "picturefile.h"
#include "shownwindow.h"
#include "tiffthumbnail.h"

#include <QLineEdit>

#include <exiv2/exiv2.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {
namespace {

// The date is checked again further on: timeReturns expects it in file names as 2024-07-03, so the
// two have to change together.
const fixtures::ExifTags cameraTags{
    {"Exif.Image.Make", "Canon"},
    {"Exif.Image.Model", "Canon EOS R6"},
    {"Exif.Image.Orientation", "1"},
    {"Exif.Photo.DateTimeOriginal", "2024:07:03 14:05:33"},
    {"Exif.Photo.SubSecTimeOriginal", "25"},
    {"Exif.Photo.LensModel", "RF24-105mm F4 L IS USM"},
};

// The photo of the kind with the camera's Exif data: exiv2 writes a JPEG's and a DNG's, libheif
// a HEIC's.
void writeDatedPhoto(const QString &path, QSize size, const QByteArray &format)
{
    // The Exif block goes in while the HEIC is encoded; the other formats are written first and
    // tagged afterwards.
    if (format == "heic") {
        fixtures::HeifOptions options;
        options.exif = fixtures::exifBlock(cameraTags);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.write(fixtures::encodeHeif(makePhoto(size, 7), heif_compression_HEVC, options)))
            fail(QStringLiteral("cannot write %1").arg(path));
        return;
    }
    if (!writePhoto(path, size, format, 7))
        fail(QStringLiteral("cannot write %1").arg(path));
    fixtures::writeExif(path, cameraTags);
}

// Owns a read-only descriptor for as long as the object lives. Copying is ruled out because two
// owners would close the same descriptor twice.
class OpenFile
{
public:
    explicit OpenFile(const QString &path)
        : descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (descriptor < 0)
            fail(QStringLiteral("cannot open %1").arg(path));
    }
    ~OpenFile() { ::close(descriptor); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // Lent to the readers, which must not use it after this object is gone.
    const int descriptor;
};

// The orientation in the image's Exif data as exiv2 reads it, from the file by its path or from
// bytes in memory.
std::optional<int> exiv2Orientation(Exiv2::Image &image)
{
    // Exiv2 fills exifData() only here; before this call the search would find nothing.
    image.readMetadata();
    const auto found = image.exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    return found == image.exifData().end() ? std::nullopt : std::optional(int(found->toLong()));
}

// Measures one photo: path is the file whose details are read, shown the one whose decode they are
// compared with. The two differ for a DNG, whose preview is decoded instead.
DetailsReading measureKind(const QString &kind, const QString &path, const QString &shown, int runs)
{
    DetailsReading measured{kind};
    const OpenFile file(path);
    // Each read finds the file changed (another modification time), so that none is kept.
    Timings reads;
    // Run 0 sets the modification time to 1,700,000,000 seconds, run 1 to one second more, and the
    // access time is left alone. The change is made outside the timed part. Setting times takes
    // ownership of the file, not a descriptor open for writing.
    for (int i = 0; i < runs; ++i) {
        const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000 + i, 0}};
        ::futimens(file.descriptor, times);
        reads.add(timeMs([&] { measured.dated = kez::readPhotoDetails(file.descriptor).taken.has_value(); }));
    }
    measured.readMs = reads.median();
    // Relies on the loop above having just read the file: its time no longer changes, so these
    // reads find the details kept. Touching the file in between would spoil the figure.
    measured.keptMs = repeat(runs, [&] { (void)kez::readPhotoDetails(file.descriptor); }).median();
    measured.inMemoryMs =
        repeat(runs, [&] {
            // Read anew in every run, so that the figure includes bringing the whole file into
            // memory.
            const QByteArray bytes = readFile(path);
            (void)exiv2Orientation(*Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size())));
        }).median();
    measured.exiv2OrientationMs =
        repeat(runs, [&] {
            (void)exiv2Orientation(*Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()));
        }).median();
    // The program's own parsers, as the reader calls them: a JPEG's first 256 KiB, a TIFF's
    // directories, a HEIF file's rotation (its irot box, which a HEIF file's Exif orientation
    // must not override).
    const qint64 size = QFileInfo(path).size();
    // Reads through the descriptor, so it is of use only while file is open.
    const kez::ReadBytes read = kez::fileBytes(file.descriptor);
    // The ending of kind picks the parser, and whatever is neither jpeg nor dng is taken for HEIF.
    // A new format needs a branch of its own here.
    if (kind.endsWith(QLatin1String("jpeg")))
        measured.ownOrientationMs =
            repeat(runs, [&] { (void)kez::jpegExifOrientation(read(0, 256 * 1024)); }).median();
    else if (kind.endsWith(QLatin1String("dng")))
        measured.ownOrientationMs = repeat(runs, [&] { (void)kez::tiffOrientation(size, read); }).median();
    else
        measured.ownOrientationMs =
            repeat(runs, [&] { (void)kez::heifPrimaryRotation(size, read); }).median();
    // Read once, outside the timing, so that decodeMs is the decoding alone. At most three decodes
    // are made, even where the other steps run 15 times.
    const QByteArray picture = readFile(shown);
    measured.decodeMs = repeat(std::min(runs, 3), [&] { (void)decode(picture, {}); }).median();
    return measured;
}

// The times from Return until the window's worker has moved the photo, added to timings.
void timeReturns(const QDir &folder, int count, bool details, Timings &timings)
{
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        // Four digits with leading zeros: the first photo is IMG_0001.JPG.
        photos.append(folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'))));
        writeDatedPhoto(photos.last(), {320, 240}, "jpg");
    }
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, photos);
    ShownWindow shown(listFile);
    if (details)
        shown.window.menuDetalhesDaFotoClick();
    // The same prefix is typed in both settings. Only with the details on does it turn into a
    // date; otherwise the braces stay in the file name.
    shown.window.findChild<QLineEdit *>(QStringLiteral("txtPrefixo"))->setText(QStringLiteral("{date} "));
    shown.nameInTurn(count, timings);
    const QString prefix = details ? QStringLiteral("2024-07-03 ") : QStringLiteral("{date} ");
    // Counting by the expected prefix shows that the option really was on or off, not just that
    // files were renamed.
    const qsizetype named = folder.entryList({prefix + QStringLiteral("named-*")}, QDir::Files).size();
    if (named != count)
        fail(QStringLiteral("%1 photos were named %2... in %3 instead of %4")
                 .arg(named)
                 .arg(prefix, folder.path())
                 .arg(count));
}

// Three significant digits: 0.07641 becomes 0.0764 and 12.34 becomes 12.3.
QString ms(double value)
{
    return QString::number(value, 'g', 3);
}

} // namespace

QList<DetailsReading> measureDetailsReading(const QDir &work, bool quick)
{
    const QSize size = quick ? QSize(900, 600) : QSize(6000, 4000);
    const int runs = quick ? 3 : 15;
    QList<DetailsReading> measured;
    for (const char *format : {"jpg", "heic", "dng"}) {
        // measureKind goes by this ending, so "jpg" has to become "jpeg". The label says 24MP with
        // quick too, though those photos are 900 by 600.
        const QString kind = QStringLiteral("24MP-%1").arg(format == QByteArrayView("jpg") ? "jpeg" : format);
        const QString path = work.filePath(QStringLiteral("dated-%1.%2").arg(kind, format));
        writeDatedPhoto(path, size, format);
        measured.append(
            measureKind(kind, path, format == QByteArrayView("dng") ? rawPreviewPath(path) : path, runs));
    }
    return measured;
}

QList<PreviewsSearch> measurePreviewsSearch(const QDir &work, bool quick)
{
    const QSize size = quick ? QSize(900, 600) : QSize(6000, 4000);
    const int runs = quick ? 3 : 15;
    QList<PreviewsSearch> measured;
    for (const char *format : {"jpg", "dng"}) {
        const bool jpeg = format == QByteArrayView("jpg");
        PreviewsSearch search{jpeg ? QStringLiteral("24MP-jpeg-mpf") : QStringLiteral("24MP-dng")};
        const QString path = work.filePath(QStringLiteral("previews-%1.%2").arg(search.kind, format));
        if (!writePhoto(path, size, format, 9, jpeg ? Previews::LargeAndThumbnail : Previews::None))
            fail(QStringLiteral("cannot write %1").arg(path));
        const OpenFile file(path);
        const qint64 fileSize = QFileInfo(path).size();
        const kez::ReadBytes read = kez::fileBytes(file.descriptor);
        // Each run overwrites ownFound, so the count kept is the last run's. The descriptor is
        // already open, and opening it is not in the time.
        search.ownMs = repeat(runs, [&] {
                           search.ownFound = jpeg ? int(kez::findJpegPreviews(fileSize, read, 0).size())
                                                  : int(kez::tiffPictures(fileSize, read).size());
                       }).median();
        search.exiv2Ms =
            repeat(runs, [&] {
                // Opening the file and parsing its metadata belong to the time, since the preview
                // manager works from an image already read.
                const auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
                image->readMetadata();
                search.exiv2Found = int(Exiv2::PreviewManager(*image).getPreviewProperties().size());
            }).median();
        measured.append(search);
    }
    return measured;
}

DetailsReturn measureDetailsReturn(const QDir &work, bool quick)
{
    const int count = quick ? 2 : 20;
    // After a run not counted, which the first window of the process slows, in the order off, on,
    // on, off, so that neither gains from coming second.
    Timings warmUp, off, on;
    timeReturns(QDir(work.filePath(QStringLiteral("details-warm-up"))), 2, false, warmUp);
    for (const bool details : {false, true, true, false}) {
        // The samples gathered so far tell the two runs of a setting apart: the first gets 0, the
        // second a higher number. In a shared folder, files named by the first run would upset the
        // count of the second.
        const QString name = QStringLiteral("details-%1-%2")
                                 .arg(details ? QStringLiteral("on") : QStringLiteral("off"))
                                 .arg((details ? on : off).samples.size());
        timeReturns(QDir(work.filePath(name)), count, details, details ? on : off);
    }
    // The count of the off runs stands for both settings, as each is run twice with the same
    // number of photos.
    return {on.median(), off.median(), int(off.samples.size())};
}

QString detailsReadingLine(const DetailsReading &measured)
{
    // A negative time means that no parser of the program's own was measured.
    const QString own = measured.ownOrientationMs < 0 ? QStringLiteral("none")
                                                      : ms(measured.ownOrientationMs) + QStringLiteral(" ms");
    // The texts go in by a single arg call, which fills all nine places at once. The ratio is read
    // over decode: 2 ms against 100 ms gives 0.02x.
    return QStringLiteral("%1 date taken%2: %3 ms = %4x its decode (%5 ms); kept %6 ms; exiv2 on the "
                          "whole file in memory %7 ms; orientation: own parser %8, exiv2 %9 ms")
        .arg(measured.kind, measured.dated ? QString() : QStringLiteral(" NOT FOUND"), ms(measured.readMs),
             ms(measured.readMs / measured.decodeMs), ms(measured.decodeMs), ms(measured.keptMs),
             ms(measured.inMemoryMs), own, ms(measured.exiv2OrientationMs));
}

QString previewsSearchLine(const PreviewsSearch &measured)
{
    return QStringLiteral("%1 smaller pictures it carries: own parsers %2 ms (%3 found), exiv2's preview "
                          "manager %4 ms (%5 found)")
        .arg(measured.kind, ms(measured.ownMs))
        .arg(measured.ownFound)
        .arg(ms(measured.exiv2Ms))
        .arg(measured.exiv2Found);
}

QString detailsReturnLine(const DetailsReturn &measured)
{
    // On over off: 12 ms against 10 ms gives 1.2x, just at the target.
    return QStringLiteral("Return with the photo's details in the prefix: %1 ms = %2x Return with them off "
                          "(%3 ms, n=%4); target within 1.2x")
        .arg(ms(measured.onMs), ms(measured.onMs / measured.offMs), ms(measured.offMs))
        .arg(measured.renames);
}

} // namespace bench

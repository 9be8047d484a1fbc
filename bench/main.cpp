// kez-bench: how long the main window takes to bring up the next photo after Return, for
// photos of common sizes, set against what decoding alone costs, and how close the picture it
// shows comes to a Lanczos resize of the photo. Figures are printed, never judged: the machine
// decides them.

#include "datesorting.h"
#include "decoding.h"
#include "detailsreading.h"
#include "firstpicture.h"
#include "grouprename.h"
#include "longlist.h"
#include "lookcloser.h"
#include "loopblocking.h"
#include "offscreenscreen.h"
#include "photogenerator.h"
#include "readingblocking.h"
#include "references.h"
#include "report.h"
#include "windowrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

// The small picture whose hit is set against the 24 MP JPEG's.
constexpr char smallKind[] = "64x48-png";
constexpr char largeKind[] = "24MP-jpeg";
// The camera RAW file, whose miss is set against the decode of its preview.
constexpr char rawKind[] = "24MP-dng";

struct PhotoKind
{
    const char *name;
    QSize size;
    QSize quickSize; // a stand-in of about the same shape for --quick
    const char *format;
    bench::Previews previews = bench::Previews::None;
};

const PhotoKind kinds[] = {
    {"12MP-jpeg", {4000, 3000}, {800, 600}, "jpg"},
    {"24MP-jpeg", {6000, 4000}, {900, 600}, "jpg"},
    {"45MP-jpeg", {8192, 5464}, {1024, 683}, "jpg"},
    // As cameras write them: shown first from the preview they carry when not decoded ahead.
    {"24MP-jpeg-mpf", {6000, 4000}, {900, 600}, "jpg", bench::Previews::LargeAndThumbnail},
    {"24MP-jpeg-thumb", {6000, 4000}, {900, 600}, "jpg", bench::Previews::BandedThumbnail},
    {"24MP-png", {6000, 4000}, {900, 600}, "png"},
    {"12MP-heic", {4000, 3000}, {800, 600}, "heic"},
    {"12MP-heic-thumb", {4000, 3000}, {800, 600}, "heic", bench::Previews::Thumbnail},
    {"12MP-avif", {4000, 3000}, {800, 600}, "avif"},
    // Shown from its 1620 × 1080 JPEG preview, which its references decode; it carries a 256 × 171
    // thumbnail too, passed over for a preview that decodes quickly anyway.
    {rawKind, {6000, 4000}, {900, 600}, "dng"},
    // As many cameras write theirs: a preview as large as the sensor, and a small thumbnail
    // shown first when it was not decoded ahead.
    {"24MP-dng-full", {6000, 4000}, {900, 600}, "dng", bench::Previews::FullSize},
    // Enlarged to the view: decoded at that size on a worker like the large ones are reduced.
    {smallKind, {64, 48}, {64, 48}, "png"},
};

struct Settings
{
    bool quick = false;
    bool readingOnly = false;
    bool groupOnly = false;
    bool detailsOnly = false;
    bool closerOnly = false;
    bool sortOnly = false;
    int referenceRuns = 5;
    bench::WindowRunSettings window;
};

int run(const QDir &work, const Settings &settings)
{
    if (settings.quick)
        std::printf("quick mode: small pictures stand in for each kind; the timings mean little\n");
    if (settings.closerOnly) {
        for (const bench::CloserLookResult &closer : bench::measureCloserLook(work, settings.quick))
            std::printf("%s\n", qPrintable(bench::closerLookLine(closer)));
        return 0;
    }
    if (settings.sortOnly) {
        std::printf("%s\n",
                    qPrintable(bench::dateSortingLine(bench::measureDateSorting(work, settings.quick))));
        return 0;
    }
    if (settings.groupOnly) {
        std::printf("%s\n",
                    qPrintable(bench::groupReturnLine(bench::measureGroupReturn(work, settings.quick))));
        return 0;
    }
    if (settings.detailsOnly) {
        for (const bench::DetailsReading &kind : bench::measureDetailsReading(work, settings.quick))
            std::printf("%s\n", qPrintable(bench::detailsReadingLine(kind)));
        for (const bench::PreviewsSearch &kind : bench::measurePreviewsSearch(work, settings.quick))
            std::printf("%s\n", qPrintable(bench::previewsSearchLine(kind)));
        std::printf("%s\n",
                    qPrintable(bench::detailsReturnLine(bench::measureDetailsReturn(work, settings.quick))));
        return 0;
    }
    // First, while the process holds nothing else.
    const bench::ReadingBlocking reading = bench::measureReadingBlocking(work, settings.quick);
    if (settings.readingOnly) {
        std::printf("%s\n", qPrintable(bench::readingLine(reading)));
        return 0;
    }
    const QSize screen = bench::screenInUse();

    std::printf("\nphotos in %s\n", qPrintable(work.path()));
    QStringList photos;
    quint32 seed = 1;
    for (const PhotoKind &kind : kinds) {
        const QString path = work.filePath(QStringLiteral("%1.%2").arg(kind.name, kind.format));
        if (!bench::writePhoto(path, settings.quick ? kind.quickSize : kind.size, kind.format, seed++,
                               kind.previews)) {
            std::fprintf(stderr, "kez-bench: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("  %-10s %.1f MB\n", kind.name, double(QFileInfo(path).size()) / 1e6);
        photos.append(path);
    }

    // Before the photos are measured, so that the peak is the long list's own.
    const bench::LongListResult longList = bench::measureLongList(work, settings.quick);

    QList<bench::KindResult> results;
    QStringList firstLines;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        bench::KindResult result{kinds[i].name, {}, {}, {}};
        // The copies are renamed away and deleted again, so that only one kind's stay on disk.
        const QString folder = work.filePath(result.name + QStringLiteral("-copies"));
        // What the window decodes of the photo: a RAW file's preview.
        const QString shown =
            QByteArrayView(kinds[i].format) == "dng" ? bench::rawPreviewPath(photos[i]) : photos[i];
        result.window = bench::runWindow(photos[i], shown, folder, settings.window);
        QDir(folder).removeRecursively();
        const bench::FirstPicture first =
            bench::measureFirstPicture(photos[i], folder, settings.quick ? 2 : 5, settings.window.waitMs);
        QDir(folder).removeRecursively();
        firstLines.append(bench::firstPictureLine(result.name, first, result.window.miss.median()));
        result.references = bench::measureReferences(shown, result.window.decodeSize, settings.referenceRuns);
        result.sharpness = bench::measureSharpness(bench::readFile(shown), result.window.shown, screen);
        std::printf("\n");
        bench::printDetails(result);
        results.append(result);
    }

    const bench::LoopBlocking blocking = bench::measureLoopBlocking(work, settings.quick);
    const bench::StalledReturn stalled = bench::measureStalledReturn(work, settings.quick);
    const bench::HeldGroupLoad heldLoad = bench::measureHeldGroupLoad(work, settings.quick);
    const bench::GroupReturn group = bench::measureGroupReturn(work, settings.quick);
    const QList<bench::DetailsReading> details = bench::measureDetailsReading(work, settings.quick);
    const QList<bench::PreviewsSearch> previews = bench::measurePreviewsSearch(work, settings.quick);
    const bench::DetailsReturn detailsReturn = bench::measureDetailsReturn(work, settings.quick);
    const QList<bench::CloserLookResult> closer = bench::measureCloserLook(work, settings.quick);
    const bench::DateSorting sorting = bench::measureDateSorting(work, settings.quick);

    std::printf("\n");
    for (const bench::KindResult &result : results)
        std::printf("%s\n", qPrintable(bench::summaryLine(result)));
    const auto resultOf = [&results](const char *name) {
        return *std::ranges::find(results, QLatin1String(name), &bench::KindResult::name);
    };
    for (const QString &line : std::as_const(firstLines))
        std::printf("%s\n", qPrintable(line));
    std::printf("%s\n", qPrintable(bench::enlargedLine(resultOf(smallKind), resultOf(largeKind))));
    const bench::KindResult &raw = resultOf(rawKind);
    std::printf("%s miss %.3g ms = %.3gx the decode of its %dx%d JPEG preview at the same size beside it; "
                "target within 1.5x\n",
                rawKind, raw.window.miss.median(),
                raw.window.miss.median() / raw.window.scaledBeside.median(),
                raw.references.pictureSize.width(), raw.references.pictureSize.height());
    std::printf("%s\n", qPrintable(bench::blockingLine(blocking)));
    std::printf("%s\n", qPrintable(bench::stalledReturnLine(stalled)));
    std::printf("%s\n", qPrintable(bench::heldGroupLoadLine(heldLoad)));
    std::printf("%s\n", qPrintable(bench::groupReturnLine(group)));
    for (const bench::DetailsReading &kind : details)
        std::printf("%s\n", qPrintable(bench::detailsReadingLine(kind)));
    for (const bench::PreviewsSearch &kind : previews)
        std::printf("%s\n", qPrintable(bench::previewsSearchLine(kind)));
    std::printf("%s\n", qPrintable(bench::detailsReturnLine(detailsReturn)));
    for (const bench::CloserLookResult &each : closer)
        std::printf("%s\n", qPrintable(bench::closerLookLine(each)));
    std::printf("%s\n", qPrintable(bench::readingLine(reading)));
    std::printf("%s\n", qPrintable(bench::longListLine(longList)));
    std::printf("%s\n", qPrintable(bench::dateSortingLine(sorting)));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Lines reach a pipe as they are printed, so a long run shows its progress.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir platformConfig;
    bench::chooseOffscreenPlatform(platformConfig.path());
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times how long the main window takes to show the next photo after Return."));
    parser.addHelpOption();
    const QCommandLineOption quick(
        QStringLiteral("quick"),
        QStringLiteral("Small pictures, 3 photos a kind, short waits: a run of seconds."));
    const QCommandLineOption dir(
        QStringLiteral("dir"),
        QStringLiteral("Folder for the pictures, kept afterwards; a temporary one otherwise."),
        QStringLiteral("folder"));
    const QCommandLineOption reading(
        QStringLiteral("reading"),
        QStringLiteral("Only how long the window is held while it reads a long list and a large folder."));
    const QCommandLineOption group(
        QStringLiteral("group"),
        QStringLiteral("Only Return on a photo with three companion files against Return on a photo alone."));
    const QCommandLineOption details(
        QStringLiteral("details"),
        QStringLiteral("Only the reading of a photo's details, and Return with them in the prefix against "
                       "Return without."));
    const QCommandLineOption closer(
        QStringLiteral("closer"),
        QStringLiteral(
            "Only Ctrl+Space held on a 24 MP JPEG and a 12 MP HEIC: the time to 100 % and the loop held."));
    const QCommandLineOption sort(
        QStringLiteral("sort"),
        QStringLiteral(
            "Only \"Sort by date taken\" on a list of 10,000 photos: its time and the loop held."));
    parser.addOptions({quick, dir, reading, group, details, closer, sort});
    parser.process(app);

    Settings settings;
    if (parser.isSet(quick)) {
        settings.quick = true;
        settings.referenceRuns = 3;
        settings.window = {3, 50, 3};
    }
    settings.readingOnly = parser.isSet(reading);
    settings.groupOnly = parser.isSet(group);
    settings.detailsOnly = parser.isSet(details);
    settings.closerOnly = parser.isSet(closer);
    settings.sortOnly = parser.isSet(sort);
    std::optional<QTemporaryDir> temporary;
    QString workPath = parser.value(dir);
    if (workPath.isEmpty()) {
        temporary.emplace();
        workPath = temporary->path();
    }
    if (!QDir().mkpath(workPath)) {
        std::fprintf(stderr, "kez-bench: cannot make the folder %s\n", qPrintable(workPath));
        return 1;
    }
    try {
        return run(QDir(workPath), settings);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kez-bench: %s\n", error.what());
        return 1;
    }
}

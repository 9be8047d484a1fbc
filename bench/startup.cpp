// kez-startbench: the time from the program's start, opened on a photo as the file manager's
// "Open With" opens it, to that photo on screen, against a bare Qt window painting one colour
// (kez-barewindow) and against the decode of the photo alone at the view's size, in one
// interleaved run. Needs a display: run it under xvfb-run. Figures are printed, never judged.

#include "measurements.h"
#include "photogenerator.h"
#include "picturereader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace {

struct Kind
{
    const char *name;
    const char *format;
    bench::Previews previews;
};

// The photos opened: one decoded whole at start, and those that carry a preview shown first.
const Kind kinds[] = {
    {"24MP-jpeg", "jpg", bench::Previews::None},
    {"24MP-jpeg-mpf", "jpg", bench::Previews::LargeAndThumbnail},
    {"12MP-heic-thumb", "heic", bench::Previews::Thumbnail},
    {"24MP-dng-full", "dng", bench::Previews::FullSize},
};

double monotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A report line of the program or the bare window: when, and what it showed.
struct Paint
{
    double at;
    QString what;
};

// How long a paint after the first is waited for: one that is not the last expected may not come
// (a preview not worth showing).
int laterPaintMs = 3000;

// Starts program with arguments, with a fresh home, and waits until it has reported paints
// reports (or fewer once nothing more came for a while); the times are from the start.
QList<Paint> launch(const QString &program, const QStringList &arguments, int paints, const QDir &work)
{
    const QTemporaryDir home(work.filePath(QStringLiteral("home-XXXXXX")));
    const QString report = work.filePath(QStringLiteral("paints.txt"));
    QFile::remove(report);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KEZ_PAINT_REPORT"), report);
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const double started = monotonicMs();
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(qPrintable(QStringLiteral("cannot start %1").arg(program)));
    QList<Paint> seen;
    QElapsedTimer waited;
    waited.start();
    while (seen.size() < paints && waited.elapsed() < (seen.isEmpty() ? 20000 : laterPaintMs)) {
        QThread::msleep(1);
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QList<Paint> read;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype space = line.indexOf(' ');
            if (space > 0)
                read.append({line.left(space).toDouble() - started, QString::fromUtf8(line.mid(space + 1))});
        }
        if (read.size() > seen.size()) {
            seen = read;
            waited.restart();
        }
    }
    process.kill();
    process.waitForFinished();
    if (seen.isEmpty())
        throw std::runtime_error(qPrintable(QStringLiteral("%1 reported no paint").arg(program)));
    return seen;
}

QString ratio(double value, double reference)
{
    return QString::number(value / reference, 'f', 2);
}

// Start to the photo on screen, in one program.
struct ProgramTimes
{
    bench::Timings first; // start to the first picture of the photo on screen
    bench::Timings sharp; // start to its sharp picture
    bool previewed = false;
};

struct KindResult
{
    ProgramTimes program;
    ProgramTimes before;   // an earlier build, with --before
    bench::Timings bare;   // start to the bare window's colour on screen, beside it
    bench::Timings decode; // the photo's decode alone at the view's size, beside it
};

// Opens photo in program and adds the times of its paints to times; gives the last paint's report.
QString timeProgram(const QString &program, const QString &photo, bool preview, const QDir &work,
                    ProgramTimes &times)
{
    const QList<Paint> paints = launch(program, {photo}, preview ? 2 : 1, work);
    times.first.add(paints.first().at);
    times.sharp.add(paints.last().at);
    times.previewed = paints.size() > 1;
    return paints.last().what;
}

void printTimes(const QString &kind, const ProgramTimes &times, const KindResult &result)
{
    const double floor = result.bare.median() + result.decode.median();
    const double first = times.first.median();
    std::printf(
        "%s: %s %.4g ms = %sx bare window %.4g ms + decode %.4g ms; = %sx bare window; sharp %.4g ms = "
        "%sx\n",
        qPrintable(kind), times.previewed ? "preview" : "photo", first, qPrintable(ratio(first, floor)),
        result.bare.median(), result.decode.median(), qPrintable(ratio(first, result.bare.median())),
        times.sharp.median(), qPrintable(ratio(times.sharp.median(), floor)));
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the program from its start to the photo it opens on screen, against a bare Qt window and "
        "the decode alone. Needs a display (xvfb-run -a -s '-screen 0 1280x1024x24')."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Rounds, each of all three."),
                                        QStringLiteral("count"), QStringLiteral("5"));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("The program to time (the one built beside)."),
                                           QStringLiteral("path"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Folder for the photos, kept afterwards."),
                                       QStringLiteral("folder"));
    const QCommandLineOption beforeOption(
        QStringLiteral("before"),
        QStringLiteral("An earlier build of the program, timed in the same rounds."), QStringLiteral("path"));
    const QCommandLineOption quickOption(
        QStringLiteral("quick"),
        QStringLiteral("Small photos, one round, short waits: a run of seconds whose timings mean little."));
    parser.addOptions({runsOption, programOption, beforeOption, dirOption, quickOption});
    parser.process(app);

    const QDir built(QCoreApplication::applicationDirPath());
    const QString program = parser.isSet(programOption)
                                ? parser.value(programOption)
                                : built.filePath(QStringLiteral("../src/app/kez-photo-voreruz"));
    const QString bare = built.filePath(QStringLiteral("kez-barewindow"));
    const bool quick = parser.isSet(quickOption);
    const int runs = quick ? 1 : std::max(1, parser.value(runsOption).toInt());
    if (quick) {
        laterPaintMs = 300;
        std::printf("quick mode: small pictures stand in for each kind; the timings mean little\n");
    }
    std::optional<QTemporaryDir> temporary;
    QString workPath = parser.value(dirOption);
    if (workPath.isEmpty()) {
        temporary.emplace();
        workPath = temporary->path();
    }
    const QDir work(workPath);
    if (!work.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kez-startbench: cannot make the folder %s\n", qPrintable(workPath));
        return 1;
    }
    try {
        QStringList photos;
        quint32 seed = 1;
        for (const Kind &kind : kinds) {
            const QString path = work.filePath(QStringLiteral("%1.%2").arg(kind.name, kind.format));
            const bool heic = QByteArrayView(kind.format) == "heic";
            const QSize size = quick ? (heic ? QSize(800, 600) : QSize(900, 600))
                                     : (heic ? QSize(4000, 3000) : QSize(6000, 4000));
            if (!QFileInfo::exists(path) && !bench::writePhoto(path, size, kind.format, seed, kind.previews))
                throw std::runtime_error(qPrintable(QStringLiteral("cannot write %1").arg(path)));
            ++seed;
            photos.append(path);
        }
        const QRegularExpression viewSize(QStringLiteral(" view (\\d+)x(\\d+) "));
        QList<KindResult> results(photos.size());
        for (int run = 0; run < runs; ++run) {
            for (qsizetype i = 0; i < photos.size(); ++i) {
                KindResult &result = results[i];
                const bool preview = kinds[i].previews != bench::Previews::None;
                const QString shown = timeProgram(program, photos[i], preview, work, result.program);
                if (parser.isSet(beforeOption))
                    (void)timeProgram(parser.value(beforeOption), photos[i], preview, work, result.before);
                result.bare.add(launch(bare, {}, 1, work).first().at);
                const QRegularExpressionMatch view = viewSize.match(shown);
                if (!view.hasMatch())
                    throw std::runtime_error(qPrintable(QStringLiteral("no view size in %1").arg(shown)));
                const kez::DecodeTarget target{{{view.captured(1).toInt(), view.captured(2).toInt()}, 1}, {}};
                result.decode.add(bench::timeMs([&] { (void)kez::readPicture(photos[i], target); }));
            }
        }
        std::printf("start to the photo on screen, medians of %d interleaved rounds (program%s, bare window, "
                    "decode)\n",
                    runs, parser.isSet(beforeOption) ? ", earlier build" : "");
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const QString kind = QString::fromLatin1(kinds[i].name);
            printTimes(kind, results[i].program, results[i]);
            if (parser.isSet(beforeOption))
                printTimes(kind + QStringLiteral(" before"), results[i].before, results[i]);
        }
        std::printf(
            "targets: a photo without a preview within 1.0x (bare window + decode), one with a preview "
            "within 2x the bare window\n");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kez-startbench: %s\n", error.what());
        return 1;
    }
    return 0;
}

// kez-listbench: how the photo list's own work grows with its length. Each step is timed on a
// list of a million entries and on one of a hundred, and printed in ms and as the ratio of the
// two: loading a list file, the list's part of one Return (finding the renamed photo's entry,
// taking it out, choosing the next photo and its neighbours) and "Add images..." with 200 new
// photos. The peak is the whole process's resident memory, Qt included.
#include "measurements.h"
#include "memory.h"

#include "photolist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype longList = 1'000'000;
constexpr qsizetype shortList = 100;
constexpr int returns = 50;
constexpr int added = 200;

QString photoPath(qsizetype number)
{
    return QStringLiteral("/home/ana/Pictures/2024/trip/IMG_%1.jpg").arg(number, 6, 10, QChar(u'0'));
}

// Written a piece at a time, so that making the file adds nothing to the peak.
QString writeList(const QString &folder, qsizetype entries)
{
    const QString name = QStringLiteral("%1/list-%2.txt").arg(folder).arg(entries);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    QByteArray piece;
    for (qsizetype i = 0; i < entries; ++i) {
        piece += photoPath(i).toUtf8() + "\r\n";
        if (piece.size() >= 64 * 1024 || i + 1 == entries) {
            file.write(piece);
            piece.clear();
        }
    }
    return name;
}

// The list's part of one Return on the selected photo, with "drop renamed" on: what the window
// asks of it between the rename and showing the next photo.
void returnOnSelected(kez::PhotoList &list)
{
    const QString renamed = list.text(list.selection());
    const kez::PhotoList::AfterRename after = list.removeRenamed(list.firstEntry(renamed));
    if (after.emptied)
        return;
    list.select(list.move(after.step)->position);
    (void)list.text(list.selection());
    (void)list.neighbours();
}

// The mean time of one Return over a run of them from the middle of the list.
double timeReturns(kez::PhotoList &list)
{
    list.select(list.count() / 2);
    return bench::timeMs([&list] {
               for (int i = 0; i < returns; ++i)
                   returnOnSelected(list);
           }) /
           returns;
}

// "Add images..." with photos not listed yet: the round numbers them apart from earlier rounds.
double timeAdding(kez::PhotoList &list, int round)
{
    QStringList chosen;
    for (qsizetype i = 0; i < added; ++i)
        chosen.append(photoPath(longList + round * added + i));
    return bench::timeMs([&] {
        for (const QString &path : list.notListed(chosen))
            list.append({path});
    });
}

// The least of several rounds, as the others only add what the machine did meanwhile.
double best(int rounds, const std::function<double(int)> &round)
{
    double least = round(0);
    for (int i = 1; i < rounds; ++i)
        least = std::min(least, round(i));
    return least;
}

void report(const char *step, double longMs, double shortMs)
{
    std::printf("%-34s %10.4f ms   100 entries: %8.4f ms   ratio %9.2f\n", step, longMs, shortMs,
                longMs / shortMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString longFile = writeList(folder.path(), longList);
    const QString shortFile = writeList(folder.path(), shortList);

    constexpr int rounds = 20;
    kez::PhotoList shortLoaded;
    const double shortLoad = best(rounds, [&](int) {
        return bench::timeMs([&] { shortLoaded = kez::PhotoList::fromListFile(shortFile); });
    });
    const std::optional<double> beforeLoad = bench::residentMiB();
    kez::PhotoList longLoaded;
    const double longLoad = bench::timeMs([&] { longLoaded = kez::PhotoList::fromListFile(longFile); });
    const std::optional<double> peakAfterLoad = bench::peakResidentMiB();

    std::printf("%lld entries loaded; each figure is the least of %d rounds (one for loading the long "
                "list), a Return the mean of %d in a row\n",
                static_cast<long long>(longLoaded.count()), rounds, returns);
    report("load the list file", longLoad, shortLoad);
    // The short list is copied afresh for each round, as a run of Returns takes half of it.
    report("one Return", best(rounds, [&](int) { return timeReturns(longLoaded); }), best(rounds, [&](int) {
               kez::PhotoList list = shortLoaded;
               return timeReturns(list);
           }));
    report("add 200 new photos", best(rounds, [&](int round) { return timeAdding(longLoaded, round); }),
           best(rounds, [&](int round) {
               kez::PhotoList list = shortLoaded;
               return timeAdding(list, round);
           }));
    // What Return with companion files takes on the UI thread to find the entries that may be
    // the photo's companions under another spelling of their folder.
    const auto companions = [](const kez::PhotoList &list) {
        return best(rounds,
                    [&](int) { return bench::timeMs([&] { (void)list.entriesNamedFrom(u"IMG_000050."); }); });
    };
    report("entries of a photo's companions", companions(longLoaded), companions(shortLoaded));
    // What "Save list..." takes on the UI thread before a worker writes the file.
    report("snapshot for saving", best(rounds, [&](int) { return bench::timeMs([&] { (void)longLoaded.snapshot(); }); }),
           best(rounds, [&](int) { return bench::timeMs([&] { (void)shortLoaded.snapshot(); }); }));
    if (beforeLoad && peakAfterLoad)
        std::printf("resident memory: %.1f MiB before loading; peak %.1f MiB after loading, %.1f MiB at the "
                    "end\n",
                    *beforeLoad, *peakAfterLoad, bench::peakResidentMiB().value_or(0));
    return 0;
}

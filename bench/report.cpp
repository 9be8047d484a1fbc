/*
 * Turns measured results into text. printDetails prints a block of labelled rows for one kind of
 * photo, while the other public functions each return a single line and leave printing to the
 * caller. They share a few small formatters for rounding, for ratios and for memory figures that
 * may be absent. Where sets of timings are compared, their medians are used, so that one odd
 * sample hardly moves a ratio. The targets are only wording: no figure is checked against them
 * here.
 */
#include "report.h"

#include <QStringList>

#include <cstdio>

namespace bench {
namespace {

// Three significant digits, but no fraction from 100 on: "4.12", "21.4", "214", "1530".
QString number(double value)
{
    // From 1000 on, the 'g' format with three digits would switch to an exponent and show 1530 as
    // 1.53e+03, hence the rounding to a whole number.
    return value >= 100 ? QString::number(qRound64(value)) : QString::number(value, 'g', 3);
}

QString times(double value, double reference)
{
    // Divides the unrounded values and rounds only the result, so a ratio may differ slightly from
    // one worked out from the printed figures. 42 against 10 gives 4.2x.
    return number(value / reference) + u'x';
}

QString spread(const Timings &timings)
{
    // The three strings go in with one call; the count is a number and needs a call of its own,
    // which fills the marker left over, %4.
    return QStringLiteral("median %1 ms (min %2, max %3, n=%4)")
        .arg(number(timings.median()), number(timings.min()), number(timings.max()))
        .arg(timings.samples.size());
}

// Every sample in the order taken, so that one odd sample in a run can be told from a shift of all.
QString inTurn(const Timings &timings)
{
    QStringList numbers;
    for (const double sample : timings.samples)
        numbers.append(number(sample));
    return numbers.join(u' ');
}

QString mib(const std::optional<double> &value)
{
    // A question mark keeps a missing reading apart from a real 0.
    return value ? number(*value) : QStringLiteral("?");
}

} // namespace

void printDetails(const KindResult &result)
{
    const References &refs = result.references;
    const WindowRunResult &window = result.window;
    // The medians of hit and miss are the numerators of all the ratios in the rows below.
    const double hit = window.hit.median();
    const double miss = window.miss.median();
    const auto row = [](const char *label, const QString &text) {
        std::printf("  %-14s %s\n", label, qPrintable(text));
    };
    std::printf("%s: %dx%d, decoded for the view at %dx%d; references: %s\n", qPrintable(result.name),
                refs.pictureSize.width(), refs.pictureSize.height(), window.decodeSize.width(),
                window.decodeSize.height(),
                refs.libheif ? "libheif's decode, then Qt's smooth scaling" : "Qt's reader");
    row("full decode", spread(refs.full));
    row("scaled decode", spread(refs.scaled) + QStringLiteral(" in a row"));
    // An empty label continues the row above. These are the scaled decodes taken between the
    // misses, so they met much the same machine conditions as the misses did.
    row("", spread(window.scaledBeside) + QStringLiteral(" one before each miss"));
    row("floor", spread(window.floor));
    row("hit",
        spread(window.hit) + QStringLiteral(" = %1 floor, %2 scaled decode")
                                 .arg(times(hit, window.floor.median()), times(hit, refs.scaled.median())));
    // The miss is set against both kinds of scaled decode: a gap between the first two ratios
    // comes from how the decodes were timed, not from the window.
    row("miss",
        spread(window.miss) + QStringLiteral(" = %1 scaled decode beside it, %2 in a row, %3 full decode")
                                  .arg(times(miss, window.scaledBeside.median()),
                                       times(miss, refs.scaled.median()), times(miss, refs.full.median())));
    row("", QStringLiteral("in turn: hits %1; misses %2").arg(inTurn(window.hit), inTurn(window.miss)));
    row("sharpness", QStringLiteral("%1 dB to a Lanczos resize of the whole photo (decoded for the screen, "
                                     "then scaled for the view: %2 dB)")
                         .arg(number(result.sharpness.shown), number(result.sharpness.screenThenView)));
    // The increase is worked out only when both readings exist; otherwise it shows as a question
    // mark like the reading that is absent.
    row("memory", QStringLiteral("%1 MiB resident before the window, peak %2 MiB (%3 MiB more)")
                      .arg(mib(window.baselineMiB), mib(window.peakMiB),
                           mib(window.peakMiB && window.baselineMiB
                                   ? std::optional(*window.peakMiB - *window.baselineMiB)
                                   : std::nullopt)));
}

QString summaryLine(const KindResult &result)
{
    const WindowRunResult &window = result.window;
    // The miss is compared with the decodes beside it, not those in a row. A miss of 60 ms beside
    // a decode of 50 ms reads 1.2x. All values go in with one call, so a percent sign in the name
    // could not be taken for a marker.
    return QStringLiteral("%1: hit %2 ms = %3 floor; miss %4 ms = %5 scaled decode; peak %6 MiB; "
                          "%7 dB to Lanczos (%8 decoded for the screen first)")
        .arg(result.name, number(window.hit.median()), times(window.hit.median(), window.floor.median()),
             number(window.miss.median()), times(window.miss.median(), window.scaledBeside.median()),
             mib(window.peakMiB), number(result.sharpness.shown), number(result.sharpness.screenThenView));
}

QString enlargedLine(const KindResult &small, const KindResult &large)
{
    const double hit = small.window.hit.median();
    // The small photo's hit is divided by the large one's: 12 ms against 10 ms reads 1.2x, within
    // the target.
    return QStringLiteral("%1 hit %2 ms = %3 %4 hit; target within 1.5x")
        .arg(small.name, number(hit), times(hit, large.window.hit.median()), large.name);
}

QString blockingLine(const LoopBlocking &blocking)
{
    // Each call fills the lowest marker still open, so the calls have to follow the order of the
    // numbers in the text.
    return QStringLiteral("event loop blocked: at most %1 ms stepping (n=%2), %3 ms renaming (n=%4); "
                          "target under 50 ms")
        .arg(number(blocking.steppingMs))
        .arg(blocking.steps)
        .arg(number(blocking.renamingMs))
        .arg(blocking.renames);
}

QString stalledReturnLine(const StalledReturn &stalled)
{
    return QStringLiteral("event loop blocked pressing Return in a folder that stalls %1 ms a look: at most %2 ms "
                          "(n=%3), next photo up after %4 ms; target under 50 ms")
        .arg(stalled.stallMs)
        .arg(number(stalled.blockedMs))
        .arg(stalled.renames)
        .arg(number(stalled.nextUpMs));
}

QString heldGroupLoadLine(const HeldGroupLoad &load)
{
    return QStringLiteral("event loop blocked loading a list of %1 entries while a group's moves were held: "
                          "at most %2 ms, its first photo up after %3 ms; target under 50 ms")
        .arg(load.entries)
        .arg(number(load.blockedMs))
        .arg(number(load.loadedMs));
}

QString readingLine(const ReadingBlocking &reading)
{
    // Strings can share a call but counts cannot, so the chain breaks at %2 and %7: one string,
    // the entries, four strings for %3 to %6, the photos, and the last string for %8. A figure
    // added to the text has to be added at the same place in the chain.
    return QStringLiteral("event loop blocked while reading: at most %1 ms loading a list of %2 entries (all in "
                          "%3 ms), %4 ms saving it (all in %5 ms), %6 ms opening a folder of %7 photos (all in "
                          "%8 ms); target under 50 ms")
        .arg(number(reading.listBlockedMs))
        .arg(reading.listEntries)
        .arg(number(reading.listLoadMs), number(reading.saveBlockedMs), number(reading.saveMs),
             number(reading.folderBlockedMs))
        .arg(reading.folderPhotos)
        .arg(number(reading.folderLoadMs));
}

QString longListLine(const LongListResult &result)
{
    const ListSteps &small = result.shortList, &large = result.longList;
    // Each ratio sets the long list against the short one, so a step whose cost does not depend on
    // the length stays near 1x. Loading 500 ms against 0.05 ms would read 10000x. The peak is the
    // long list's alone.
    return QStringLiteral("%1 entries: load %2 ms = %3 %4 entries (peak %5 MiB); Return %6 ms = %7; "
                          "add 200 photos %8 ms = %9")
        .arg(large.entries)
        .arg(number(large.loadMs), times(large.loadMs, small.loadMs))
        .arg(small.entries)
        .arg(mib(large.peakMiB), number(large.returnMs.median()),
             times(large.returnMs.median(), small.returnMs.median()), number(large.addMs),
             times(large.addMs, small.addMs));
}

} // namespace bench

/*
 * Reads the date of every entry of a list in batches on a thread pool, and works out the order
 * those dates give. start() notes the entries by handle and sends out the batches; take() puts
 * each result in its place on this object's thread and hands over the whole once the count is
 * full. The list may change meanwhile, so dateOrder looks each handle up again before it sorts. An
 * order holds, at each place, the present position of the photo that goes there.
 */
#include "datesort.h"

#include "failure.h"
#include "photodetails.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>

#include <unistd.h>

namespace kez {

std::vector<qsizetype> dateOrder(const std::vector<TakenDate> &dates)
{
    std::vector<qsizetype> order(dates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&dates](qsizetype a, qsizetype b) {
        const TakenDate &first = dates[size_t(a)];
        const TakenDate &second = dates[size_t(b)];
        // An undated photo comes before nothing, so two of them compare as equal and the stable
        // sort leaves them as they stood.
        return first && (!second || *first < *second);
    });
    return order;
}

std::vector<qsizetype> dateOrder(const PhotoList &list, const TakenDates &dates)
{
    struct Dated
    {
        qsizetype position;
        TakenDate date;
    };
    std::vector<Dated> read;
    read.reserve(dates.dates.size());
    for (qsizetype i = 0; i < dates.entries.size() && size_t(i) < dates.dates.size(); ++i) {
        // An entry that has left the list has no position, and its date is dropped.
        if (const std::optional<qsizetype> position = list.positionOf(dates.entries[i]))
            read.push_back({*position, dates.dates[size_t(i)]});
    }
    // An entry may stand elsewhere by now, others having come and gone.
    std::sort(read.begin(), read.end(),
              [](const Dated &a, const Dated &b) { return a.position < b.position; });
    // Built after the sort by position, because equal dates keep the order of this vector, which
    // is then the list's present order.
    std::vector<TakenDate> readDates;
    readDates.reserve(read.size());
    for (const Dated &entry : read)
        readDates.push_back(entry.date);

    std::vector<qsizetype> order;
    order.reserve(size_t(list.count()));
    std::vector<bool> placed(size_t(list.count()), false);
    // The indexes are into read, not the list. With positions 0 and 2 read, dated 2021 and 2020,
    // this gives 1, 0, so order becomes 2, 0; position 1, added since, follows below.
    for (const qsizetype i : dateOrder(readDates)) {
        order.push_back(read[size_t(i)].position);
        placed[size_t(read[size_t(i)].position)] = true;
    }
    for (qsizetype position = 0; position < list.count(); ++position) {
        if (!placed[size_t(position)])
            order.push_back(position);
    }
    return order;
}

TakenDate readTakenDate(const FileOperations &files, const QString &path)
{
    const int descriptor = files.openForReading(path);
    if (descriptor < 0)
        return std::nullopt;
    const auto closed = qScopeGuard([descriptor] { ::close(descriptor); });
    return readPhotoDetails(descriptor).taken;
}

DateSort::DateSort(ReadDate read, QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
{
    // exiv2 mostly waits on the disk; a few readers keep it busy without taking the machine.
    m_pool.setMaxThreadCount(4);
}

DateSort::~DateSort()
{
    abandon();
    m_pool.waitForDone();
}

void DateSort::start(const PhotoList &list, Progress progress, Done done)
{
    const std::stop_token stop = m_readings.next();
    Reading reading{.dates = {}, .read = 0, .progress = std::move(progress), .done = std::move(done)};
    QStringList paths;
    paths.reserve(list.count());
    reading.dates.entries.reserve(list.count());
    for (qsizetype position = 0; position < list.count(); ++position) {
        reading.dates.entries.append(list.entryAt(position));
        // An entry that names no file keeps an empty path, so that paths and entries match by
        // index.
        paths.append(list.namesFile(position) ? list.text(position) : QString());
    }
    reading.dates.dates.resize(size_t(list.count()));
    m_reading = std::move(reading);
    if (paths.isEmpty()) {
        // No batch would run to finish an empty list, so progress (0 of 0) and done are called
        // from within start().
        take(0, {});
        return;
    }
    for (qsizetype first = 0; first < paths.size(); first += batchSize) {
        // Holds copies of the reader and the paths, so that workers touch no member of this
        // object.
        const auto work = [read = m_read, batch = paths.mid(first, batchSize)](std::stop_token stop) {
            std::vector<TakenDate> dates;
            dates.reserve(size_t(batch.size()));
            for (const QString &path : batch) {
                if (stop.stop_requested())
                    throw SilentCancel();
                dates.push_back(path.isEmpty() ? std::nullopt : read(path));
            }
            return dates;
        };
        // A batch that could not be read leaves its photos without dates, as photos that tell none.
        m_jobs.run(m_pool, work,
                   [this, first,
                    count = qMin(batchSize, paths.size() - first)](Outcome<std::vector<TakenDate>> outcome) {
                       take(first, outcome.ok() ? std::move(outcome.value())
                                                : std::vector<TakenDate>(size_t(count)));
                   },
                   {.stop = stop});
    }
}

void DateSort::abandon()
{
    m_readings.cancel();
    m_reading.reset();
}

void DateSort::take(qsizetype first, std::vector<TakenDate> dates)
{
    if (!m_reading)
        return;
    // Batches may end in any order; first tells where this one belongs.
    std::move(dates.begin(), dates.end(), m_reading->dates.dates.begin() + first);
    m_reading->read += qsizetype(dates.size());
    const qsizetype total = qsizetype(m_reading->dates.dates.size());
    if (m_reading->progress)
        m_reading->progress(m_reading->read, total);
    if (m_reading->read < total)
        return;
    // Moved out and cleared before the call, so that reading() is already false in done, which may
    // start another reading.
    Reading done = std::move(*m_reading);
    m_reading.reset();
    done.done(std::move(done.dates));
}

} // namespace kez

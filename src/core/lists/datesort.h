#pragma once

#include "fileoperations.h"
#include "photolist.h"
#include "workerjobs.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <vector>

namespace kez {

// When a photo was taken; none when it tells no date (see PhotoDetails::taken).
using TakenDate = std::optional<QDateTime>;

// The positions of photos in the order they were taken, given the date of each: earliest first,
// photos of the same date in the order they stood, and those without a date after the rest, in
// their order.
[[nodiscard]] std::vector<qsizetype> dateOrder(const std::vector<TakenDate> &dates);

// The dates of a list's entries as they stood when the reading began.
struct TakenDates
{
    QList<EntryHandle> entries;
    std::vector<TakenDate> dates; // one for each entry
};

// The order (see PhotoList::reorder) that puts the list's entries by the date each was taken
// (see the other dateOrder): those read that are still there, by their dates, then those added
// since, in their order.
[[nodiscard]] std::vector<qsizetype> dateOrder(const PhotoList &list, const TakenDates &dates);

// The date the photo at path was taken; none when its file cannot be opened or tells none.
[[nodiscard]] TakenDate readTakenDate(const FileOperations &files, const QString &path);

// Reads the dates of a list's entries on workers, in batches, so that a long list neither holds
// up the window nor leaves it without a word: each batch read is told as progress. Only the latest
// reading counts: a new one, or abandon(), stops the one under way.
class DateSort : public QObject
{
    Q_OBJECT

public:
    using ReadDate = std::function<TakenDate(const QString &path)>;
    // Takes the count of entries read so far and of all of them, on this object's thread.
    using Progress = std::function<void(qsizetype read, qsizetype total)>;
    // Takes the dates, once every entry's is read.
    using Done = std::function<void(TakenDates dates)>;

    // read is called on workers, several at once.
    explicit DateSort(ReadDate read, QObject *parent = nullptr);
    // Stops the reading under way and waits for its workers.
    ~DateSort() override;

    // Reads the dates of the entries as they stand now; an entry that names no file has none.
    void start(const PhotoList &list, Progress progress, Done done);
    void abandon();
    // From start() until its dates are handed over or it is abandoned.
    [[nodiscard]] bool reading() const { return m_reading.has_value(); }

private:
    // Large enough that a long list's batches cost the window little, small enough that its
    // progress moves.
    static constexpr qsizetype batchSize = 250;

    struct Reading
    {
        TakenDates dates;
        qsizetype read = 0;
        Progress progress;
        Done done;
    };

    void take(qsizetype first, std::vector<TakenDate> dates);

    ReadDate m_read;
    QThreadPool m_pool;
    Requests m_readings;
    std::optional<Reading> m_reading;
    WorkerJobs m_jobs{this};
};

} // namespace kez

#pragma once

#include "entrybatches.h"
#include "photolist.h"
#include "problem.h"
#include "workerjobs.h"

#include <QObject>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kez {

// Reads a list file, handing its entries to deliver in batches as they are read (see
// EntryBatches); reads it a second time when the first read fails before any entry was handed
// over, for a file that another program held for a moment. Throws as the last read does.
void readListFileTwice(const QString &fileName, std::stop_token stop, const EntryBatches::Deliver &deliver);

// Reads lists on workers, so that neither a long list nor one on a stalled share holds up the
// window, and hands their entries over in batches as they are read, each on a turn of the event
// loop of its own: a worker that reads faster than the window takes them waits. Only the latest
// load counts: a new one, or abandon(), stops the one under way at its next entry, and nothing
// more of it is handed over.
class ListLoader : public QObject
{
    Q_OBJECT

public:
    using Deliver = EntryBatches::Deliver;
    // A read on a worker: hands deliver the entries read, in order, a batch at a time; gives the
    // problem to tell once it has ended, if any, or throws it.
    using Read = std::function<std::optional<Problem>(std::stop_token stop, const Deliver &deliver)>;
    // Takes a batch on this object's thread; first for the first batch of its load.
    using Received = std::function<void(PhotoList batch, bool first)>;
    // Takes the end of a load, after its last batch: the problem to tell, if any.
    using Done = std::function<void(std::optional<Problem> problem)>;
    // How a list file is read: readListFileTwice, or in tests a stand-in that takes its time.
    using Reader = std::function<void(const QString &fileName, std::stop_token stop, const Deliver &deliver)>;

    explicit ListLoader(QObject *parent = nullptr, Reader read = readListFileTwice);
    // Stops the loads under way and waits for their workers, which hand their batches here.
    ~ListLoader() override;

    // Reads the list file on a worker, handing over its entries as start does. A list file read
    // whole comes in one batch at least, an empty one for a list of no entries, so that it
    // replaces the list all the same.
    void load(const QString &fileName, Received received, Done done);
    // Runs the read on a worker, handing received each batch and then done the end, on this
    // object's thread.
    void start(Read read, Received received, Done done);
    // Stops the load under way, if any: nothing more of it is handed over.
    void abandon();
    // From load() or start() until its end is handed over or it is abandoned.
    [[nodiscard]] bool loading() const { return m_loading; }

private:
    // The batch of a load that waits for the window to take it; at most one at a time.
    class Handover
    {
    public:
        // Waits, on the worker, until no batch waits; false when the load stopped meanwhile.
        // Else the caller's batch is the one that waits from now on.
        [[nodiscard]] bool waitUntilTaken(std::stop_token stop);
        // The window has the batch that waited.
        void taken();

    private:
        std::mutex m_mutex;
        std::condition_variable_any m_taken;
        bool m_waiting = false;
    };

    // Each load on a worker of its own, so that one held up by a stalled share, which no stop
    // reaches while the system reads, never holds up the next; past this many held up at once,
    // the next waits.
    static constexpr int maxWorkers = 8;

    Reader m_read;
    QThreadPool m_pool;
    Requests m_loads;
    WorkerJobs m_jobs{this};
    bool m_loading = false;
};

} // namespace kez

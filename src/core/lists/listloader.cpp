#include "listloader.h"

#include "failure.h"
#include "listfile.h"

#include <QFileInfo>

#include <memory>

namespace kez {

void readListFileTwice(const QString &fileName, std::stop_token stop, const EntryBatches::Deliver &deliver)
{
    const qsizetype expectedBytes = QFileInfo(fileName).size();
    EntryBatches batches(deliver, expectedBytes);
    const auto take = [&batches](QByteArrayView bytes, bool namesFile) { batches.add(bytes, namesFile); };
    try {
        readListFile(fileName, take, stop);
    } catch (const Failure &) {
        // Entries handed over stay on view, and a second read would hand them over again.
        if (batches.delivered())
            throw;
        // Qt already hands the name to the system in the system's own encoding, so there is no
        // other name to try.
        batches = EntryBatches(deliver, expectedBytes);
        readListFile(fileName, take, stop);
    }
    batches.flush();
}

bool ListLoader::Handover::waitUntilTaken(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    if (!m_taken.wait(lock, stop, [this] { return !m_waiting; }))
        return false;
    m_waiting = true;
    return true;
}

void ListLoader::Handover::taken()
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = false;
    }
    m_taken.notify_one();
}

ListLoader::ListLoader(QObject *parent, Reader read)
    : QObject(parent)
    , m_read(std::move(read))
{
    m_pool.setMaxThreadCount(maxWorkers);
}

ListLoader::~ListLoader()
{
    abandon();
    m_pool.waitForDone();
}

void ListLoader::load(const QString &fileName, Received received, Done done)
{
    const Read read = [this, fileName](std::stop_token stop,
                                       const Deliver &deliver) -> std::optional<Problem> {
        bool delivered = false;
        try {
            m_read(fileName, stop, [&](PhotoList batch) {
                delivered = true;
                deliver(std::move(batch));
            });
        } catch (const std::bad_alloc &) {
            return Problem{.reason = Reason::ListTooLarge, .file = fileName};
        } catch (const Failure &) {
            throw;
        } catch (const SilentCancel &) {
            throw;
        } catch (const std::exception &error) {
            return Problem{.reason = Reason::UnableToOpen,
                           .file = fileName,
                           .detail = QString::fromLocal8Bit(error.what())};
        }
        if (!delivered)
            deliver(PhotoList());
        return std::nullopt;
    };
    start(read, std::move(received), std::move(done));
}

void ListLoader::start(Read read, Received received, Done done)
{
    m_loading = true;
    const std::stop_token stop = m_loads.next();
    const auto work = [this, stop, read = std::move(read), received = std::move(received)] {
        const auto handover = std::make_shared<Handover>();
        bool first = true;
        const Deliver deliver = [&](PhotoList batch) {
            // A worker reads faster than the window takes batches in. Were they all posted, Qt
            // would hand the window every one posted before its next turn in one go, holding it
            // for as long as they all take; so the next batch waits until the window has this one.
            if (!handover->waitUntilTaken(stop))
                return;
            m_jobs.post(stop, [received, first, handover, batch = std::move(batch)]() mutable {
                handover->taken();
                received(std::move(batch), first);
            });
            first = false;
        };
        return read(stop, deliver);
    };
    m_jobs.run(m_pool, work,
               [this, done = std::move(done)](Outcome<std::optional<Problem>> outcome) {
                   m_loading = false;
                   done(outcome.ok() ? std::move(outcome.value()) : outcome.problem());
               },
               {.stop = stop});
}

void ListLoader::abandon()
{
    m_loads.cancel();
    m_loading = false;
}

} // namespace kez

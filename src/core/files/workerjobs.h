#pragma once

#include "failure.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>

namespace kez {

// What a job on a worker came to: the value it gave, or the problem the user is told about.
template <typename T> class Outcome
{
public:
    Outcome(T value)
        : m_result(std::in_place_index<0>, std::move(value))
    {
    }
    Outcome(Problem problem)
        : m_result(std::in_place_index<1>, std::move(problem))
    {
    }

    [[nodiscard]] bool ok() const { return m_result.index() == 0; }
    [[nodiscard]] T &value() { return std::get<0>(m_result); }
    [[nodiscard]] const T &value() const { return std::get<0>(m_result); }
    [[nodiscard]] const Problem &problem() const { return std::get<1>(m_result); }

private:
    std::variant<T, Problem> m_result;
};

// The value of a job that gives none.
using Nothing = std::monostate;

// The problem that the exception which ended a job stands for: a Failure's own, std::bad_alloc
// as outOfMemory, any other exception told by its own words. SilentCancel is not a problem: it is
// thrown on for the caller to stay silent. The one place where what a worker threw becomes a value.
[[nodiscard]] Problem problemOf(const std::exception_ptr &thrown,
                                Reason outOfMemory = Reason::NotEnoughMemory);

// Requests of which only the latest counts: a job run with the token of one is skipped when it has
// not started yet, and its result dropped, once a later request or cancel() has superseded it.
class Requests
{
public:
    // The token of a new request; every request before it is superseded.
    [[nodiscard]] std::stop_token next();
    // Supersedes every request so far.
    void cancel();

private:
    std::stop_source m_latest;
};

struct JobOptions
{
    // The job is skipped when stop is requested before it starts, and its result dropped when
    // stop is requested before it is delivered; it is handed stop to look at, if it takes one.
    std::stop_token stop = {};
    // What is told when the job runs out of memory.
    Reason outOfMemory = Reason::NotEnoughMemory;
};

// Runs jobs on worker threads and hands what came of them to a receiver, on the receiver's
// thread, as queued calls. Nothing a job throws escapes into the pool: it becomes a Problem, but
// for SilentCancel, which ends the job without a word. Nothing is handed over once the receiver
// is gone, or once this is destroyed, whichever comes first: a worker may outlive both.
class WorkerJobs
{
public:
    explicit WorkerJobs(QObject *receiver);
    ~WorkerJobs();
    WorkerJobs(const WorkerJobs &) = delete;
    WorkerJobs &operator=(const WorkerJobs &) = delete;

    // Runs work on pool (work() or work(stop)), then hands deliver its Outcome on the receiver's
    // thread.
    template <typename Work, typename Deliver>
    void run(QThreadPool &pool, Work work, Deliver deliver, JobOptions options = {})
    {
        pool.start([mailbox = m_mailbox, work = std::move(work), deliver = std::move(deliver),
                    options = std::move(options)]() mutable {
            if (options.stop.stop_requested())
                return;
            using Value = std::remove_cvref_t<decltype(call(work, options.stop))>;
            using Kept = std::conditional_t<std::is_void_v<Value>, Nothing, Value>;
            auto outcome = [&]() -> std::optional<Outcome<Kept>> {
                try {
                    if constexpr (std::is_void_v<Value>) {
                        call(work, options.stop);
                        return Outcome<Kept>(Nothing());
                    } else {
                        return Outcome<Kept>(call(work, options.stop));
                    }
                } catch (const SilentCancel &) {
                    return std::nullopt;
                } catch (...) {
                    return Outcome<Kept>(problemOf(std::current_exception(), options.outOfMemory));
                }
            }();
            if (outcome) {
                post(*mailbox, options.stop,
                     [deliver = std::move(deliver), outcome = std::move(*outcome)]() mutable {
                         deliver(std::move(outcome));
                     });
            }
        });
    }

    // Hands call to the receiver's thread from any thread, a job's batch or a preview before its
    // result; dropped as run() drops a result.
    void post(std::stop_token stop, std::function<void()> call) const
    {
        post(*m_mailbox, std::move(stop), std::move(call));
    }

private:
    struct Mailbox
    {
        std::mutex mutex;
        QObject *receiver = nullptr; // none once it is gone
    };

    template <typename Work> static decltype(auto) call(Work &work, const std::stop_token &stop)
    {
        if constexpr (std::is_invocable_v<Work &, std::stop_token>)
            return work(stop);
        else
            return work();
    }
    static void post(Mailbox &mailbox, std::stop_token stop, std::function<void()> call);

    std::shared_ptr<Mailbox> m_mailbox;
    QMetaObject::Connection m_gone;
};

} // namespace kez

/*
 * Runs small jobs on thread pools through WorkerJobs and checks what comes back to a receiver
 * object: a value, a problem, or nothing at all. A job's result is posted from the pool's thread
 * and taken when the receiver's thread turns its event loop, so the tests wait for the pool first
 * and then process events. Semaphores hold jobs at a chosen point, which makes the order of
 * cancelling, superseding and deleting certain instead of a matter of timing. Stop tokens from a
 * Requests object tie a job to a request that a later one replaces.
 */
#include "problemchecks.h"
#include "workerjobs.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

using namespace kez;

namespace {

// How the job under test ends: by returning, or by throwing one of five things. The data rows pick
// one and the job's switch acts it out.
enum class Ending { Value, Failure, OutOfMemory, OtherException, NotAnException, SilentCancel };

// Lets every job held at the gate go once the test has ended, whichever way it ended.
auto opened(QSemaphore &gate)
{
    // 100 permits are more than the jobs of a test take. The guard has to be declared after the
    // pool, so that it goes first: the destructor of QThreadPool waits for its jobs, and one still
    // blocked at the gate would hang a test that failed early.
    return qScopeGuard([&gate] { gate.release(100); });
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestWorkerJobs : public QObject
{
    Q_OBJECT

private slots:
    void whatAJobComesToIsDelivered_data();
    void whatAJobComesToIsDelivered();
    void aCancelledRequestIsNeitherRunNorDelivered();
    void aSupersededRequestIsStoppedAndDropped();
    void deliveryIsOnTheReceiversThread();
    void nothingReachesAReceiverGone();
};

void TestWorkerJobs::whatAJobComesToIsDelivered_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("delivers");
    QTest::addColumn<std::optional<Problem>>("problem"); // none: the job's value, 42

    const Problem unableToOpen{
        .reason = Reason::UnableToOpen, .file = "a.txt", .detail = "Permission denied"};
    QTest::newRow("a result") << Ending::Value << true << std::optional<Problem>();
    QTest::newRow("a Failure keeps its problem") << Ending::Failure << true << std::optional(unableToOpen);
    // The reason is not fixed by the exception: it is the one handed to run() as outOfMemory.
    QTest::newRow("std::bad_alloc is the job's out-of-memory reason")
        << Ending::OutOfMemory << true << std::optional(Problem{.reason = Reason::NotEnoughMemoryToShow});
    QTest::newRow("another exception, in its own words")
        << Ending::OtherException << true
        << std::optional(Problem{.reason = Reason::Unexpected, .detail = "disk on fire"});
    QTest::newRow("not even an exception")
        << Ending::NotAnException << true << std::optional(Problem{.reason = Reason::UnknownError});
    // The problem column is not read here, since the test returns once it has seen that nothing
    // was delivered.
    QTest::newRow("SilentCancel stays silent") << Ending::SilentCancel << false << std::optional<Problem>();
}

void TestWorkerJobs::whatAJobComesToIsDelivered()
{
    QFETCH(Ending, ending);
    QFETCH(bool, delivers);
    QFETCH(std::optional<Problem>, problem);

    QObject receiver;
    QThreadPool pool;
    // Outlives the block below, so that it can be checked once the helper is gone.
    std::vector<Outcome<int>> delivered;
    {
        WorkerJobs jobs(&receiver);
        jobs.run(
            pool,
            [ending]() -> int {
                switch (ending) {
                case Ending::Value:
                    return 42;
                case Ending::Failure:
                    throw Failure(
                        {.reason = Reason::UnableToOpen, .file = "a.txt", .detail = "Permission denied"});
                case Ending::OutOfMemory:
                    throw std::bad_alloc();
                case Ending::OtherException:
                    throw std::runtime_error("disk on fire");
                case Ending::NotAnException:
                    throw 7;
                case Ending::SilentCancel:
                    throw SilentCancel();
                }
                // No enumerator gets here; it gives the lambda a return on its last path.
                return 0;
            },
            [&delivered](const Outcome<int> &outcome) { delivered.push_back(outcome); },
            {.outOfMemory = Reason::NotEnoughMemoryToShow});
        // The result must have been posted by now, or finding nothing delivered would prove
        // nothing.
        pool.waitForDone();
        // Never on the worker: only once the receiver's thread turns its event loop.
        QVERIFY(delivered.empty());
        QCoreApplication::processEvents();
    }
    QCOMPARE(delivered.size(), delivers ? 1U : 0U);
    if (!delivers)
        return;
    QCOMPARE(delivered.front().ok(), !problem);
    if (problem)
        QCOMPARE(delivered.front().problem(), *problem);
    else
        QCOMPARE(delivered.front().value(), 42);
}

void TestWorkerJobs::aCancelledRequestIsNeitherRunNorDelivered()
{
    QObject receiver;
    WorkerJobs jobs(&receiver);
    QThreadPool pool;
    // With a second worker the queued job could start before it is cancelled.
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    const auto open = opened(gate);
    Requests requests;
    std::atomic_int ran = 0;
    QStringList delivered;
    const auto deliver = [&delivered](const QString &which) {
        return [&delivered, which](const Outcome<Nothing> &) { delivered.append(which); };
    };

    // A blocker holds the only worker, so that the request waits in the queue.
    jobs.run(
        pool,
        [&] {
            gate.acquire();
            ++ran;
        },
        deliver("blocker"));
    // Its token is cancelled while the blocker still holds the worker, so the request is already
    // dead when its turn comes and ran stops at 1.
    jobs.run(pool, [&] { ++ran; }, deliver("queued"), {.stop = requests.next()});
    requests.cancel();
    gate.release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(ran.load(), 1);
    // A job with no request, as a rename whose files moved, is never superseded.
    QCOMPARE(delivered, QStringList{"blocker"});
}

void TestWorkerJobs::aSupersededRequestIsStoppedAndDropped()
{
    QObject receiver;
    WorkerJobs jobs(&receiver);
    QThreadPool pool;
    QSemaphore gate;
    const auto open = opened(gate);
    Requests requests;
    std::atomic_bool sawStop = false;
    QStringList delivered;

    // Tells that the older job is really running before it is superseded; still in the queue, it
    // might not run at all and sawStop would stay false.
    QSemaphore started;
    jobs.run(
        pool,
        [&](std::stop_token stop) {
            started.release();
            gate.acquire();
            // Read after the gate, which opens once the second next() has stopped this token.
            sawStop = stop.stop_requested();
            return QStringLiteral("older");
        },
        [&delivered](const Outcome<QString> &outcome) { delivered.append(outcome.value()); },
        {.stop = requests.next()});
    started.acquire();
    jobs.run(
        pool, [] { return QStringLiteral("newer"); },
        [&delivered](const Outcome<QString> &outcome) { delivered.append(outcome.value()); },
        {.stop = requests.next()});
    gate.release();
    pool.waitForDone();
    QVERIFY(sawStop);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, QStringList{"newer"});

    // Superseded after its result was posted, before the receiver took it: dropped all the same.
    jobs.run(
        pool, [] { return QStringLiteral("posted"); },
        [&delivered](const Outcome<QString> &outcome) { delivered.append(outcome.value()); },
        {.stop = requests.next()});
    // The job has finished with its token still good, so the cancel that follows can take effect
    // at delivery alone.
    pool.waitForDone();
    requests.cancel();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, QStringList{"newer"});

    // Partial results posted by a job are dropped the same way.
    const std::stop_token stop = requests.next();
    // Posted from the test's own thread, with no job behind it; the next request stops its token
    // before the event loop turns.
    jobs.post(stop, [&delivered] { delivered.append("batch"); });
    (void)requests.next();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, QStringList{"newer"});
}

void TestWorkerJobs::deliveryIsOnTheReceiversThread()
{
    QThread other;
    other.start();
    // Declared before the receiver, so it runs after the receiver is destroyed. A QThread must not
    // be destroyed while it is running.
    const auto stop = qScopeGuard([&other] {
        other.quit();
        other.wait();
    });
    QObject receiver;
    // An object can be moved away only by the thread it lives in, so this is done here, and the
    // way back is run on the other thread.
    receiver.moveToThread(&other);
    WorkerJobs jobs(&receiver);
    QThreadPool pool;
    QSemaphore delivered;
    std::atomic<QThread *> workedOn = nullptr;
    std::atomic<QThread *> deliveredOn = nullptr;
    std::atomic<QThread *> postedOn = nullptr;

    jobs.run(
        pool, [&] { workedOn = QThread::currentThread(); },
        [&](const Outcome<Nothing> &) {
            deliveredOn = QThread::currentThread();
            delivered.release();
        });
    // An empty token belongs to no request, so nothing can supersede this post.
    jobs.post({}, [&] {
        postedOn = QThread::currentThread();
        delivered.release();
    });
    // One permit from the job's delivery and one from the post. This thread turns no event loop
    // meanwhile, and after ten seconds the test fails instead of hanging.
    QVERIFY(delivered.tryAcquire(2, 10000));
    QCOMPARE(deliveredOn.load(), &other);
    QCOMPARE(postedOn.load(), &other);
    QVERIFY(workedOn.load() != &other && workedOn.load() != QThread::currentThread());
    // Back to this thread, to be deleted here.
    QMetaObject::invokeMethod(
        &receiver, [&receiver, here = QThread::currentThread()] { receiver.moveToThread(here); },
        Qt::BlockingQueuedConnection);
}

void TestWorkerJobs::nothingReachesAReceiverGone()
{
    QThreadPool pool;
    QSemaphore gate;
    const auto open = opened(gate);
    QStringList delivered;
    const auto job = [&gate] {
        gate.acquire();
        return 1;
    };
    // Each delivery carries its case's name, so a failure shows which one got through.
    const auto deliver = [&delivered](const QString &which) {
        return [&delivered, which](const Outcome<int> &) { delivered.append(which); };
    };

    // Deleted while its job still runs: the worker finds no one to post to.
    auto *whileRunning = new QObject;
    WorkerJobs outlived(whileRunning);
    outlived.run(pool, job, deliver("deleted while running"));
    delete whileRunning;
    // Deleted with its result posted and not yet taken.
    auto *whilePosted = new QObject;
    WorkerJobs posted(whilePosted);
    posted.run(pool, job, deliver("deleted while posted"));
    // One permit for each of the two jobs; the first now ends with its receiver already deleted.
    gate.release(2);
    pool.waitForDone();
    delete whilePosted;
    // The receiver stays, but the helper is gone, as when it is a member of a receiver deleted.
    QObject receiver;
    auto helper = std::make_unique<WorkerJobs>(&receiver);
    helper->run(pool, job, deliver("helper gone"));
    // The job is still held at the gate, so it ends after its helper is gone while the receiver
    // could still take events.
    helper.reset();
    gate.release();
    pool.waitForDone();

    // Gives anything wrongly posted its chance to arrive before the list is checked.
    QCoreApplication::processEvents();
    QCOMPARE(delivered, QStringList());
}

QTEST_GUILESS_MAIN(TestWorkerJobs)
#include "tst_workerjobs.moc"

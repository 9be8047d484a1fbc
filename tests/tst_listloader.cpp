#include "fixtures.h"
#include "listloader.h"
#include "problemchecks.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace kez;

namespace {

const QList<std::optional<Problem>> endedWell{std::nullopt};

// What a loader handed over: each batch's entries with whether it was the first of its load,
// then how each load ended: without a problem, or with the one it tells.
struct Handed
{
    QList<QStringList> batches;
    QList<bool> firsts;
    QList<std::optional<Problem>> ends;

    ListLoader::Received received()
    {
        return [this](PhotoList batch, bool first) {
            batches.append(fixtures::textsOf(batch));
            firsts.append(first);
        };
    }
    ListLoader::Done done()
    {
        return [this](std::optional<Problem> problem) { ends.append(problem); };
    }
    [[nodiscard]] QStringList entries() const
    {
        QStringList all;
        for (const QStringList &batch : batches)
            all.append(batch);
        return all;
    }
};

// A reader that holds up the list file named "held" until released, and reads no file at all:
// every list is the one entry of its name.
struct HeldReader
{
    std::shared_ptr<QSemaphore> started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_bool> heldReturned = std::make_shared<std::atomic_bool>(false);

    ListLoader::Reader reader() const
    {
        return [*this](const QString &fileName, std::stop_token, const ListLoader::Deliver &deliver) {
            if (fileName == "held") {
                // Some entries are on their way before the read is held up.
                deliver(PhotoList({ListEntry{"before " + fileName}}));
                started->release();
                release->acquire();
                *heldReturned = true;
            }
            deliver(PhotoList({ListEntry{fileName}}));
        };
    }
};

} // namespace

class TestListLoader : public QObject
{
    Q_OBJECT

private slots:
    void handsOverTheListInBatchesAsRead_data();
    void handsOverTheListInBatchesAsRead();
    void handsOverTheFailure();
    void onlyTheLatestLoadIsHandedOver();
    void anAbandonedLoadIsNeverHandedOverAgain();
    void theEventLoopRunsWhileASlowReaderReads();
    void aFastReaderHandsOverOneBatchATurn();
    void aReaderWaitingForTheWindowStopsWithItsLoad();
};

void TestListLoader::handsOverTheListInBatchesAsRead_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("fewestBatches");
    // An empty list still replaces the list: it comes as one empty batch.
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("a few") << 3 << 1;
    QTest::newRow("several batches") << 2 * int(EntryBatches::batchEntries) + 7 << 3;
}

void TestListLoader::handsOverTheListInBatchesAsRead()
{
    QFETCH(int, entries);
    QFETCH(int, fewestBatches);
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += (i % 3 == 1 ? QByteArray("rel-") : QByteArray("/f/photo-")) + QByteArray::number(i) + ".jpg\r\n";
    // A line that is not UTF-8 among them.
    if (entries > 0)
        bytes += "/f/c\xFF.jpg\r\n";
    const QString list = fixtures::writeBytes(dir.filePath("list.txt"), bytes);

    ListLoader loader;
    Handed handed;
    loader.load(list, handed.received(), handed.done());
    // Read on a worker: nothing is handed over before the event loop runs again.
    QVERIFY(loader.loading());
    QVERIFY(handed.batches.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!loader.loading(), 20000);

    QCOMPARE(handed.ends, endedWell);
    QVERIFY(handed.batches.size() >= fewestBatches);
    QCOMPARE(handed.firsts.count(true), 1);
    QVERIFY(handed.firsts.first());
    QCOMPARE(handed.entries(), fixtures::textsOf(PhotoList(readListFile(list))));
}

void TestListLoader::handsOverTheFailure()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    ListLoader loader;
    Handed handed;
    loader.load(missing, handed.received(), handed.done());
    QTRY_VERIFY(!loader.loading());
    QVERIFY(handed.batches.isEmpty());
    QCOMPARE(handed.ends,
             (QList<std::optional<Problem>>{Problem{
                 .reason = Reason::UnableToOpen, .file = missing, .detail = "No such file or directory"}}));
}

void TestListLoader::onlyTheLatestLoadIsHandedOver()
{
    HeldReader held;
    ListLoader loader(nullptr, held.reader());
    Handed first, second;
    loader.load("held", first.received(), first.done());
    QVERIFY(held.started->tryAcquire(1, 10000));
    // The next load does not wait for the one held up, as on a stalled share.
    loader.load("next", second.received(), second.done());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(second.batches, QList<QStringList>{{"next"}});
    QCOMPARE(second.ends, endedWell);

    held.release->release();
    QTRY_VERIFY(*held.heldReturned);
    QCoreApplication::processEvents();
    QVERIFY(first.batches.isEmpty());
    QVERIFY(first.ends.isEmpty());
}

void TestListLoader::anAbandonedLoadIsNeverHandedOverAgain()
{
    HeldReader held;
    ListLoader loader(nullptr, held.reader());
    Handed abandoned, later;
    loader.load("held", abandoned.received(), abandoned.done());
    QVERIFY(held.started->tryAcquire(1, 10000));
    QTRY_COMPARE(abandoned.batches, QList<QStringList>{{"before held"}});
    loader.abandon();
    QVERIFY(!loader.loading());
    held.release->release();
    QTRY_VERIFY(*held.heldReturned);

    // Its last batch and its end, on their way by now or soon, are dropped; a load after it is
    // handed over.
    loader.load("later", later.received(), later.done());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(later.batches, QList<QStringList>{{"later"}});
    QCOMPARE(abandoned.batches, QList<QStringList>{{"before held"}});
    QVERIFY(abandoned.ends.isEmpty());
}

void TestListLoader::theEventLoopRunsWhileASlowReaderReads()
{
    // A reader that takes its time between batches, as one on a slow share does.
    const ListLoader::Reader slow = [](const QString &, std::stop_token stop, const ListLoader::Deliver &deliver) {
        for (int i = 0; i < 5 && !stop.stop_requested(); ++i) {
            QThread::msleep(40);
            deliver(PhotoList({ListEntry{QString::number(i)}}));
        }
    };
    ListLoader loader(nullptr, slow);
    Handed handed;
    // Ticks of the event loop seen while each batch came.
    QList<int> ticksAtBatch;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    const ListLoader::Received take = handed.received();
    loader.load("slow", [&](PhotoList batch, bool first) {
        ticksAtBatch.append(ticks);
        take(std::move(batch), first);
    }, handed.done());
    QTRY_VERIFY_WITH_TIMEOUT(!loader.loading(), 10000);

    QCOMPARE(handed.entries(), (QStringList{"0", "1", "2", "3", "4"}));
    // Each batch came on its own, with the loop turning in between.
    QCOMPARE(ticksAtBatch.size(), 5);
    for (qsizetype i = 1; i < ticksAtBatch.size(); ++i)
        QVERIFY2(ticksAtBatch[i] > ticksAtBatch[i - 1], qPrintable(QString::number(i)));
}

namespace {

// A reader that hands over batches of one entry each as fast as it can, and counts those it has
// handed over.
struct FastReader
{
    static constexpr int batches = 10;
    std::shared_ptr<QSemaphore> handedOver = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_int> count = std::make_shared<std::atomic_int>(0);

    ListLoader::Reader reader() const
    {
        return [*this](const QString &, std::stop_token stop, const ListLoader::Deliver &deliver) {
            for (int i = 0; i < batches && !stop.stop_requested(); ++i) {
                deliver(PhotoList({ListEntry{QString::number(i)}}));
                ++*count;
                handedOver->release();
            }
        };
    }
};

} // namespace

void TestListLoader::aFastReaderHandsOverOneBatchATurn()
{
    FastReader fast;
    ListLoader loader(nullptr, fast.reader());
    Handed handed;
    // How many batches the worker had handed over beyond those taken, as each was taken.
    QList<int> ahead;
    const ListLoader::Received take = handed.received();
    loader.load("fast", [&](PhotoList batch, bool first) {
        take(std::move(batch), first);
        ahead.append(*fast.count - int(handed.batches.size()));
    }, handed.done());

    // Until the window has taken the first batch, the worker hands over no other: batches piled
    // up would all be taken in one turn of the event loop, holding the window that long.
    QVERIFY(fast.handedOver->tryAcquire(1, 10000));
    QVERIFY(!fast.handedOver->tryAcquire(1, 100));
    QTRY_VERIFY_WITH_TIMEOUT(!loader.loading(), 10000);

    QStringList expected;
    for (int i = 0; i < FastReader::batches; ++i)
        expected.append(QString::number(i));
    QCOMPARE(handed.entries(), expected);
    QCOMPARE(handed.ends, endedWell);
    // The next one at most, handed over once the one taken was, while it was taken in.
    QVERIFY2(std::ranges::all_of(ahead, [](int batches) { return batches <= 1; }),
             qPrintable(QString::number(std::ranges::max(ahead))));
}

void TestListLoader::aReaderWaitingForTheWindowStopsWithItsLoad()
{
    FastReader fast;
    Handed handed;
    {
        ListLoader loader(nullptr, fast.reader());
        loader.load("fast", handed.received(), handed.done());
        QVERIFY(fast.handedOver->tryAcquire(1, 10000));
        // The worker now waits for the window, which never takes its batch: the loader goes,
        // and waits for its worker, which must stop waiting.
    }
    QVERIFY(fast.handedOver->available() < FastReader::batches);
    QVERIFY(handed.batches.isEmpty());
}

QTEST_GUILESS_MAIN(TestListLoader)
#include "tst_listloader.moc"

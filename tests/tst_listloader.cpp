#include "fixtures.h"
#include "listloader.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace kez;

namespace {

// The outcomes a loader handed over, as the list's entries or "failed: message".
struct Outcomes
{
    QList<QStringList> handed;

    ListLoader::Done take()
    {
        return [this](ListLoader::Outcome outcome) {
            if (const auto *failure = std::get_if<Failure>(&outcome))
                handed.append({"failed: " + failure->message()});
            else
                handed.append(fixtures::textsOf(std::get<PhotoList>(outcome)));
        };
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
        return [*this](const QString &fileName, std::stop_token) {
            if (fileName == "held") {
                started->release();
                release->acquire();
                *heldReturned = true;
            }
            return PhotoList({ListEntry{fileName}});
        };
    }
};

} // namespace

class TestListLoader : public QObject
{
    Q_OBJECT

private slots:
    void handsOverTheListOnceRead();
    void handsOverTheFailure();
    void onlyTheLatestLoadIsHandedOver();
    void anAbandonedLoadIsNeverHandedOver();
};

void TestListLoader::handsOverTheListOnceRead()
{
    QTemporaryDir dir;
    const QString list =
        fixtures::writeBytes(dir.filePath("list.txt"), "/f/a.jpg\r\nb.jpg\r\n/f/c\xFF.jpg\r\n");
    ListLoader loader;
    Outcomes outcomes;
    loader.load(list, outcomes.take());
    // Read on a worker: nothing is handed over before the event loop runs again.
    QVERIFY(loader.loading());
    QVERIFY(outcomes.handed.isEmpty());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(outcomes.handed, (QList<QStringList>{{"/f/a.jpg", dir.filePath("b.jpg"), "/f/c?.jpg"}}));
}

void TestListLoader::handsOverTheFailure()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    ListLoader loader;
    Outcomes outcomes;
    loader.load(missing, outcomes.take());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(outcomes.handed, QList<QStringList>{{"failed: Unable to open file \"" + missing + "\""}});
}

void TestListLoader::onlyTheLatestLoadIsHandedOver()
{
    HeldReader held;
    ListLoader loader(nullptr, held.reader());
    Outcomes first, second;
    loader.load("held", first.take());
    QVERIFY(held.started->tryAcquire(1, 10000));
    // The next load does not wait for the one held up, as on a stalled share.
    loader.load("next", second.take());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(second.handed, QList<QStringList>{{"next"}});

    held.release->release();
    QTRY_VERIFY(*held.heldReturned);
    QCoreApplication::processEvents();
    QVERIFY(first.handed.isEmpty());
}

void TestListLoader::anAbandonedLoadIsNeverHandedOver()
{
    HeldReader held;
    ListLoader loader(nullptr, held.reader());
    Outcomes abandoned, later;
    loader.load("held", abandoned.take());
    QVERIFY(held.started->tryAcquire(1, 10000));
    loader.abandon();
    QVERIFY(!loader.loading());
    held.release->release();
    QTRY_VERIFY(*held.heldReturned);

    // Its outcome, on its way by now or soon, is dropped; a load after it is handed over.
    loader.load("later", later.take());
    QTRY_VERIFY(!loader.loading());
    QCOMPARE(later.handed, QList<QStringList>{{"later"}});
    QVERIFY(abandoned.handed.isEmpty());
}

QTEST_GUILESS_MAIN(TestListLoader)
#include "tst_listloader.moc"

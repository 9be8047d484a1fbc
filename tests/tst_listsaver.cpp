/*
 * Checks that ListSaver writes list snapshots one after another without blocking the caller, and
 * reports how each save ended through its callback. One test swaps in a write that waits on a
 * semaphore, so file and callbacks can be examined between two writes; the other keeps the default
 * write and provokes two failures. The QTRY checks run the event loop until the ends have come in.
 */
#include "fixtures.h"
#include "listsaver.h"
#include "problemchecks.h"

#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestListSaver : public QObject
{
    Q_OBJECT

private slots:
    void savesAreWrittenOnAWorkerInTheOrderAsked();
    void aFailureIsHandedOverWithItsReason();
};

void TestListSaver::savesAreWrittenOnAWorkerInTheOrderAsked()
{
    QTemporaryDir dir;
    const QString name = fixtures::writeBytes(dir.filePath("list.txt"), "/f/old.jpg\r\n");
    // Each write waits until the test lets one through, as on a share that stalls.
    QSemaphore gate;
    ListSaver saver(nullptr, [&gate](const QString &fileName, const ListSnapshot &entries) {
        gate.acquire();
        entries.save(fileName);
    });
    // Declared after gate and saver, so it runs before either is destroyed: when a check fails and
    // returns early, writes still waiting get their permits.
    const auto release = qScopeGuard([&gate] { gate.release(100); });
    QStringList ends;
    // A save that went well adds its bare label, a failed one "first: " and the problem's text, so
    // one comparison covers both order and success.
    const auto done = [&ends](const QString &which) {
        return [&ends, which](const std::optional<Problem> &problem) {
            ends.append(problem ? which + ": " + problemText(*problem) : which);
        };
    };

    PhotoList list({{"/f/a.jpg"}, {"/f/b.jpg"}});
    saver.save(name, list.snapshot(), done("first"));
    // The list changes while the first save waits, and is saved again to the same file.
    QVERIFY(list.removeRenamed(list.firstEntry(u"/f/a.jpg")).removed);
    list.append({"/f/c.jpg"});
    saver.save(name, list.snapshot(), done("second"));
    // Both snapshots must keep their entries although the list is now empty.
    list.clear();
    QVERIFY(saver.saving());
    QCoreApplication::processEvents();
    QCOMPARE(contentsOf(name), "/f/old.jpg\r\n");
    QVERIFY(ends.isEmpty());

    // One permit lets one write through, so the second save is still pending below.
    gate.release();
    QTRY_COMPARE(ends, QStringList{"first"});
    QCOMPARE(contentsOf(name), "/f/a.jpg\r\n/f/b.jpg\r\n");
    QVERIFY(saver.saving());
    gate.release();
    QTRY_VERIFY(!saver.saving());
    QCOMPARE(ends, (QStringList{"first", "second"}));
    QCOMPARE(contentsOf(name), "/f/b.jpg\r\n/f/c.jpg\r\n");
}

void TestListSaver::aFailureIsHandedOverWithItsReason()
{
    QTemporaryDir dir;
    const QString name = fixtures::writeBytes(dir.filePath("list.txt"), "/f/old.jpg\r\n");
    const QString unwritable = dir.filePath("no-such-folder/list.txt");
    ListSaver saver;
    QList<std::optional<Problem>> ends;
    const auto done = [&ends](const std::optional<Problem> &problem) { ends.append(problem); };
    // A line break cannot go into a list file: refused before the old file is touched.
    saver.save(name, PhotoList({{"/f/a.jpg"}, {"/f/trip\nbeach.jpg"}}).snapshot(), done);
    saver.save(unwritable, PhotoList({{"/f/a.jpg"}}).snapshot(), done);
    QTRY_VERIFY(!saver.saving());

    QCOMPARE(ends.size(), 2);
    QVERIFY(ends[0] && ends[1]);
    QCOMPARE(ends[0]->reason, Reason::UnableToCreate);
    QCOMPARE(ends[0]->file, name);
    QVERIFY(ends[0]->detail.contains("holds a line break"));
    QCOMPARE(ends[1], (Problem{.reason = Reason::UnableToCreate,
                               .file = unwritable,
                               .detail = "No such file or directory"}));
    QCOMPARE(contentsOf(name), "/f/old.jpg\r\n");
}

QTEST_GUILESS_MAIN(TestListSaver)
#include "tst_listsaver.moc"

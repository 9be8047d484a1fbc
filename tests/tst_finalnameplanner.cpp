#include "finalnameplanner.h"
#include "problemchecks.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <new>

using namespace kez;

namespace {

// A folder that holds the given names, and whose first answer can be held back, as a slow
// network share would.
class SlowFolder final : public FileOperations
{
public:
    QSet<QString> names;
    mutable QSemaphore firstAnswer{0};
    mutable std::atomic_bool holdFirst = false;
    mutable std::atomic<int> looks = 0;

    EntryKind entryKind(const QString &path, PathForm) const override
    {
        ++looks;
        if (holdFirst.exchange(false))
            firstAnswer.acquire();
        return names.contains(path) || path == "/f/IMG_1.jpg" ? EntryKind::File : EntryKind::Missing;
    }
    qsizetype longestName(const QString &, PathForm) const override { return 255; }
    // The hint only plans: it never asks which file stands at a path.
    std::optional<FileIdentity> identity(const QString &, Links) const override { return std::nullopt; }
    RenameStatus renameNoReplace(const QString &, const QString &, PathForm) override { return {EPERM}; }
};

// A folder whose every look runs out of memory.
class ExhaustedFolder final : public FileOperations
{
public:
    EntryKind entryKind(const QString &, PathForm) const override { throw std::bad_alloc(); }
    qsizetype longestName(const QString &, PathForm) const override { throw std::bad_alloc(); }
    std::optional<FileIdentity> identity(const QString &, Links) const override { throw std::bad_alloc(); }
    RenameStatus renameNoReplace(const QString &, const QString &, PathForm) override { return {EPERM}; }
};

RenamePlan answerOf(const QSignalSpy &spy, qsizetype i)
{
    return spy.at(i).at(0).value<RenamePlan>();
}

} // namespace

class TestFinalNamePlanner : public QObject
{
    Q_OBJECT

private slots:
    void givesTheNameReturnWouldGive();
    void neverGivesAStaleAnswer();
    void followsTheFolder();
    void aSlowFolderIsNotAskedAgainMeanwhile();
    void aPlanThatCannotBeMadeIsRefusedWithTheReason();
};

void TestFinalNamePlanner::givesTheNameReturnWouldGive()
{
    SlowFolder folder;
    folder.names = {"/f/beach.jpg", "/f/beach_1.jpg"};
    FinalNamePlanner planner(folder);
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);

    planner.ask("/f/IMG_1.jpg", {{}, "beach", {}, ".jpg"});
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 0).target(), "/f/beach_2.jpg");
    planner.ask("/f/IMG_1.jpg", {"P-", "sea", {}, ".jpg"});
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 1).target(), "/f/P-sea.jpg");
    planner.ask("/f/IMG_1.jpg", {{}, "a/b", {}, ".jpg"});
    QVERIFY(answered.wait());
    QVERIFY(answerOf(answered, 2).refused());
    QCOMPARE(refusalHint({{}, "a/b", {}, ".jpg"}), "no slashes");
    QCOMPARE(refusalHint({{}, "a", "\t", ".jpg"}), "no control characters");
    QCOMPARE(refusalHint({{}, "a:b", {}, ".jpg"}, windowsSeparators), "no slashes or colons");
    QCOMPARE(refusalHint({{}, "a:b", {}, ".jpg"}, posixSeparators), QString());
}

void TestFinalNamePlanner::neverGivesAStaleAnswer()
{
    // The first question is held up in a slow folder while the user types on: its answer, when
    // it comes, is dropped, and only the latest question is answered.
    SlowFolder folder;
    folder.holdFirst = true;
    FinalNamePlanner planner(folder);
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);
    planner.ask("/f/IMG_1.jpg", {{}, "b", {}, ".jpg"});
    QTest::qWait(20);
    planner.ask("/f/IMG_1.jpg", {{}, "be", {}, ".jpg"});
    planner.ask("/f/IMG_1.jpg", {{}, "bea", {}, ".jpg"});
    folder.firstAnswer.release();
    QVERIFY(answered.wait());
    QTest::qWait(50);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answerOf(answered, 0).target(), "/f/bea.jpg");

    // Forgotten questions are not answered at all.
    planner.ask("/f/IMG_1.jpg", {{}, "sea", {}, ".jpg"});
    planner.forget();
    QVERIFY(!answered.wait(200));
}

void TestFinalNamePlanner::followsTheFolder()
{
    QTemporaryDir dir;
    const auto path = [&dir](const char *name) { return dir.filePath(name); };
    QVERIFY(QFile(path("IMG_1.jpg")).open(QIODevice::NewOnly));
    const SystemFileOperations files;
    FinalNamePlanner planner(files, nullptr, std::chrono::milliseconds(20));
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);
    planner.ask(path("IMG_1.jpg"), {{}, "beach", {}, ".jpg"});
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 0).target(), path("beach.jpg"));

    // Not following, the answer stands whatever the folder does.
    QVERIFY(QFile(path("beach.jpg")).open(QIODevice::NewOnly));
    QVERIFY(!answered.wait(200));

    // Following, a change answers again, and no change gives no answer.
    planner.follow(true);
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 1).target(), path("beach_1.jpg"));
    QVERIFY(!answered.wait(200));
    QVERIFY(QDir(dir.path()).mkdir("beach_1.jpg"));
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 2).refusal, fixtures::problem(Reason::FolderHasName));
    QVERIFY(QFile::remove(path("IMG_1.jpg")));
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 3).refusal, fixtures::problem(Reason::PhotoGone));

    // A forgotten question is not worked out again.
    planner.forget();
    QVERIFY(QFile(path("IMG_1.jpg")).open(QIODevice::NewOnly));
    QVERIFY(!answered.wait(200));
    QCOMPARE(answered.size(), 4);
}

void TestFinalNamePlanner::aSlowFolderIsNotAskedAgainMeanwhile()
{
    // Held up in a stalled folder, the question is not asked again and again behind it.
    SlowFolder folder;
    folder.holdFirst = true;
    FinalNamePlanner planner(folder, nullptr, std::chrono::milliseconds(10));
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);
    planner.ask("/f/IMG_1.jpg", {{}, "beach", {}, ".jpg"});
    planner.follow(true);
    QTest::qWait(200);
    QCOMPARE(folder.looks.load(), 1);
    folder.firstAnswer.release();
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 0).target(), "/f/beach.jpg");
}

void TestFinalNamePlanner::aPlanThatCannotBeMadeIsRefusedWithTheReason()
{
    const ExhaustedFolder folder;
    FinalNamePlanner planner(folder);
    QSignalSpy answered(&planner, &FinalNamePlanner::answered);
    planner.ask("/f/IMG_1.jpg", {{}, "beach", {}, ".jpg"});
    QVERIFY(answered.wait());
    QCOMPARE(answerOf(answered, 0).refusal, fixtures::problem(Reason::NotEnoughMemory));
    QVERIFY(answerOf(answered, 0).moves.isEmpty());
}

QTEST_GUILESS_MAIN(TestFinalNamePlanner)
#include "tst_finalnameplanner.moc"

#include "fixtures.h"
#include "problemchecks.h"
#include "renamingsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <mutex>

#include <unistd.h>

using namespace kez;

Q_DECLARE_METATYPE(kez::RenameOutcome::Kind)
Q_DECLARE_METATYPE(kez::MovesResult::Kind)
Q_DECLARE_METATYPE(kez::ViewOutcome::Holds)

namespace {

// The system's file operations, with faults put in on request, counted in moves from 1 (a move
// being every call for one source and target, in either form): the moves numbered in failMoves
// fail, and just before move takeTargetAt another program takes its target.
class FaultyFileOperations final : public SystemFileOperations
{
public:
    QList<int> failMoves;
    int failWith = EACCES;
    int takeTargetAt = 0;

    // No fault any more, and the moves counted from here on.
    void reset()
    {
        const std::lock_guard lock(m_mutex);
        failMoves.clear();
        failWith = EACCES;
        takeTargetAt = 0;
        m_moves = 0;
        m_lastFrom.clear();
        m_lastTo.clear();
    }

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        {
            const std::lock_guard lock(m_mutex);
            if (from != m_lastFrom || to != m_lastTo) {
                ++m_moves;
                m_lastFrom = from;
                m_lastTo = to;
                if (m_moves == takeTargetAt)
                    fixtures::writeBytes(to, "arrived meanwhile");
            }
            if (failMoves.contains(m_moves))
                return {failWith};
        }
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    std::mutex m_mutex;
    int m_moves = 0;
    QString m_lastFrom, m_lastTo;
};

// A decode of a photo as a worker gives it: its picture, or why it cannot be shown.
Decoded decodedAs(const QString &path, const std::optional<Problem> &failure = std::nullopt,
                  const DecodeTarget &target = {})
{
    QImage image;
    if (!failure) {
        image = QImage(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
    }
    return {target, fileStamp(path), {image, {4, 3}}, failure};
}

// Pictures decoded already, as the preloader hands them out.
class ReadyPictures final : public PictureSource
{
public:
    std::function<std::optional<Decoded>(const QString &path)> lookUp;

    std::optional<Decoded> ready(const QString &path) const override { return lookUp(path); }
};

} // namespace

class TestRenamingSession : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void photoOnViewFollowsTheSelection();
    void listGrowsAndClears();
    void photoNotShownCanStillBeRenamed_data();
    void photoNotShownCanStillBeRenamed();
    void entryThatNamesNoFileIsNotRenamed();
    void listChangesAreAnnouncedWithTheirPositions();
    void renameMovesTheFileAndTheListOn_data();
    void renameMovesTheFileAndTheListOn();
    void refusedRenameChangesNothing_data();
    void refusedRenameChangesNothing();
    void fileReplacedSinceShownIsLookedAtAgain_data();
    void fileReplacedSinceShownIsLookedAtAgain();
    void undoAndRedoMoveTheSameFile_data();
    void undoAndRedoMoveTheSameFile();
    void refusedUndoOrRedoChangesNothing_data();
    void refusedUndoOrRedoChangesNothing();
    void failedMoveOfAPlanUndoesTheOthers_data();
    void failedMoveOfAPlanUndoesTheOthers();
    void groupLeavesTheListAndComesBackTogether_data();
    void groupLeavesTheListAndComesBackTogether();
    void companionEntriesGoHoweverSpelled_data();
    void companionEntriesGoHoweverSpelled();
    void failedMoveOfAGroupTakesTheOthersBack_data();
    void failedMoveOfAGroupTakesTheOthersBack();

    void stepWrapsAroundAndTellsTheEnd_data();
    void stepWrapsAroundAndTellsTheEnd();
    void photoBroughtUpShowsWhatIsDecoded_data();
    void photoBroughtUpShowsWhatIsDecoded();
    void decodesAreTakenOnlyForThePhotoOnView();
    void aPreviewStandsInForThePhotoAwaitedUntilItsDecode();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList folder() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }
    // The file names of the list's entries, in order.
    QStringList listed() const
    {
        QStringList names;
        for (const QString &text : fixtures::textsOf(m_session->list()))
            names.append(QFileInfo(text).fileName());
        return names;
    }
    // A session on the photos named, each a file written now, the one at onView shown.
    void start(const QStringList &names, qsizetype onView);
    // The selected photo brought up, and its picture decoded from the file as it is now.
    void showSelected();
    PhotoOnView &onView() { return m_session->photoOnView(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    FaultyFileOperations m_files;
    std::unique_ptr<RenamingSession> m_session;
};

void TestRenamingSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files.reset();
}

void TestRenamingSession::start(const QStringList &names, qsizetype onView)
{
    m_session = std::make_unique<RenamingSession>(m_files);
    for (const QString &name : names) {
        if (!QFile::exists(path(name)))
            fixtures::writeBytes(path(name), name.toUtf8());
        m_session->drop(path(name));
    }
    m_session->select(onView);
    showSelected();
}

void TestRenamingSession::showSelected()
{
    QVERIFY(m_session->showSelected().names);
    const QString &photo = m_session->currentPath();
    QCOMPARE(onView().pictureDecoded(photo, decodedAs(photo), {}).use, DecodedOutcome::Use::ForView);
}

void TestRenamingSession::photoOnViewFollowsTheSelection()
{
    start({"a.jpg", "b.jpg"}, 0);
    const QString a = path("a.jpg");
    QVERIFY(onView().shows(a, fileStamp(a)));

    // With nothing selected, the photo on view stays as it was.
    m_session->select(-1);
    const ScreenUpdate none = m_session->showSelected();
    QVERIFY(!none.names && !none.view && !none.nameReady);
    QCOMPARE(m_session->currentPath(), a);
    QVERIFY(onView().shows(a, fileStamp(a)));

    // Brought up, the photo is named in the boxes; with no picture decoded, the view waits.
    m_session->select(1);
    const ScreenUpdate brought = m_session->showSelected();
    QVERIFY(brought.names);
    QCOMPARE(brought.names->baseName, "b");
    QCOMPARE(brought.names->extension, ".jpg");
    QVERIFY(brought.view);
    QCOMPARE(brought.view->holds, ViewOutcome::Holds::Awaited);
    QVERIFY(!brought.nameReady && !brought.listDone);
    const QString b = path("b.jpg");
    QCOMPARE(m_session->currentPath(), b);
    QVERIFY(m_session->currentNamesFile());
    QVERIFY(!onView().shows(b, fileStamp(b)));
    QVERIFY(onView().awaits(b));
    QVERIFY(!onView().awaits(a));
    QVERIFY(onView().tellsFailure());
    QCOMPARE(onView().pictureDecoded(b, decodedAs(b), {}).use, DecodedOutcome::Use::ForView);
    QVERIFY(!onView().awaited());
    QVERIFY(onView().shows(b, fileStamp(b)));
    QVERIFY(!onView().shows(b, std::nullopt));

    const ScreenUpdate forgotten = m_session->forgetPhoto();
    QVERIFY(forgotten.names && forgotten.names->baseName.isEmpty() && forgotten.names->extension.isEmpty());
    QCOMPARE(forgotten.view->holds, ViewOutcome::Holds::Nothing);
    QCOMPARE(m_session->currentPath(), QString());
    QVERIFY(!onView().shows(b, fileStamp(b)));
    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Refused);
}

void TestRenamingSession::listGrowsAndClears()
{
    start({"a.jpg", "b.jpg"}, 1);
    m_session->add({path("a.jpg"), path("c.jpg"), path("c.jpg")});
    m_session->drop(path("a.jpg"));
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "a.jpg"}));
    QCOMPARE(m_session->list().selection(), 1);

    m_session->clear();
    QCOMPARE(listed(), QStringList());
    QCOMPARE(m_session->currentPath(), QString());
    QCOMPARE(onView().state(), PhotoOnView::State::None);
    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Nothing);
}

void TestRenamingSession::photoNotShownCanStillBeRenamed_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("awaited") << "awaited";
    QTest::newRow("cannot be looked at") << "no stamp";
    QTest::newRow("cannot be shown") << "notice";
}

void TestRenamingSession::photoNotShownCanStillBeRenamed()
{
    QFETCH(QString, picture);
    start({"a.jpg", "b.jpg"}, 0);
    const QString a = path("a.jpg");
    // Whatever the view holds, the file the name was typed for is the one at the path.
    if (picture != "notice") {
        QVERIFY(m_session->showSelected().names);
        if (picture == "no stamp") {
            Decoded unread = decodedAs(a, fixtures::problem(Reason::UnableToOpen));
            unread.stamp.reset();
            QCOMPARE(onView().pictureDecoded(a, unread, {}).view.holds, ViewOutcome::Holds::Notice);
        }
    }
    fixtures::writeBytes(path("other.jpg"), "another photo");
    QVERIFY(QFile::rename(a, path("old.jpg")));
    QVERIFY(QFile::rename(path("other.jpg"), a));
    if (picture == "notice") {
        QVERIFY(m_session->showSelected().names);
        QCOMPARE(onView().pictureDecoded(a, decodedAs(a, fixtures::problem(Reason::UnknownFormat)), {}).view.holds,
                 ViewOutcome::Holds::Notice);
    }

    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(folder(), (QStringList{"b.jpg", "beach.jpg", "old.jpg"}));
}

void TestRenamingSession::entryThatNamesNoFileIsNotRenamed()
{
    m_session = std::make_unique<RenamingSession>(m_files);
    fixtures::writeBytes(path("a.jpg"), "a");
    // A line whose bytes are not UTF-8, shown by a text that happens to name a file.
    PhotoList line;
    line.append({path("a.jpg"), false, QFile::encodeName(path("a")) + "\xff.jpg"});
    m_session->append(line);
    m_session->select(0);
    QCOMPARE(m_session->showSelected().view->holds, ViewOutcome::Holds::Notice);
    QVERIFY(!m_session->currentNamesFile());

    const RenameOutcome outcome = m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome;

    QCOMPARE(outcome.kind, RenameOutcome::Kind::Refused);
    QCOMPARE(outcome.message->details, problemText({.reason = Reason::EntryNamesNoFile}));
    QCOMPARE(folder(), QStringList{"a.jpg"});
}

void TestRenamingSession::listChangesAreAnnouncedWithTheirPositions()
{
    // The photo on view stands twice: its first entry is the one taken out.
    start({"b.jpg", "a.jpg", "c.jpg", "a.jpg"}, 3);
    QSignalSpy removing(&m_session->photos(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(&m_session->photos(), &QAbstractItemModel::rowsInserted);
    // The list box follows the selection as announced: the last announcement is where it stands.
    QSignalSpy selected(&m_session->photos(), &PhotoListModel::selected);
    const auto announced = [&selected] { return selected.isEmpty() ? -2 : selected.last()[0].toInt(); };

    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Made);

    QCOMPARE(removing.size(), 1);
    QCOMPARE(removing[0][1].toInt(), 1);
    QCOMPARE(removing[0][2].toInt(), 1);
    QCOMPARE(listed(), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));
    // The entry that took the renamed one's place is selected, and brought up.
    QCOMPARE(m_session->list().selection(), 1);
    QCOMPARE(announced(), 1);
    QCOMPARE(m_session->currentPath(), path("c.jpg"));

    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);

    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(inserted[0][2].toInt(), 1);
    QCOMPARE(listed(), (QStringList{"b.jpg", "a.jpg", "c.jpg", "a.jpg"}));
    QCOMPARE(m_session->list().selection(), 1);
    QCOMPARE(announced(), 1);

    selected.clear();
    m_session->select(3);
    QCOMPARE(announced(), 3);
    m_session->drop(path("d.jpg"));
    QCOMPARE(announced(), 3);
    m_session->clear();
    QCOMPARE(announced(), -1);
}

void TestRenamingSession::renameMovesTheFileAndTheListOn_data()
{
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<int>("onView");
    QTest::addColumn<bool>("dropRenamed");
    QTest::addColumn<bool>("arrivesMeanwhile"); // beach.jpg, between the plan and the move
    QTest::addColumn<QStringList>("folderAfter");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<int>("selected"); // once the rename is made, while "Done:)" would be up
    QTest::addColumn<bool>("done");    // "Done:)" is told
    QTest::addColumn<int>("next");     // the entry brought up then; -1: none, the view cleared
    QTest::addColumn<bool>("quiet");   // a next photo that will not show is not told

    const QStringList abc{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("first of three") << abc << 0 << true << false << QStringList{"b.jpg", "beach.jpg", "c.jpg"}
                                    << QStringList{"b.jpg", "c.jpg"} << 0 << false << 0 << true;
    QTest::newRow("last of three") << abc << 2 << true << false << QStringList{"a.jpg", "b.jpg", "beach.jpg"}
                                   << QStringList{"a.jpg", "b.jpg"} << 1 << true << 0 << true;
    QTest::newRow("the only one") << QStringList{"a.jpg"} << 0 << true << false << QStringList{"beach.jpg"}
                                  << QStringList{} << -1 << true << -1 << false;
    QTest::newRow("kept in the list")
        << abc << 1 << false << false << QStringList{"a.jpg", "beach.jpg", "c.jpg"} << abc << 2 << false << 2
        << false;
    QTest::newRow("kept, the last") << abc << 2 << false << false
                                    << QStringList{"a.jpg", "b.jpg", "beach.jpg"} << abc << 2 << true << 0
                                    << false;
    QTest::newRow("name taken between plan and move")
        << abc << 0 << true << true << QStringList{"b.jpg", "beach.jpg", "beach_1.jpg", "c.jpg"}
        << QStringList{"b.jpg", "c.jpg"} << 0 << false << 0 << true;
}

void TestRenamingSession::renameMovesTheFileAndTheListOn()
{
    QFETCH(QStringList, photos);
    QFETCH(int, onView);
    QFETCH(bool, dropRenamed);
    QFETCH(bool, arrivesMeanwhile);
    QFETCH(bool, done);
    QFETCH(int, next);
    QFETCH(bool, quiet);
    start(photos, onView);
    if (arrivesMeanwhile)
        m_files.takeTargetAt = 1;

    ScreenUpdate update = m_session->rename({{}, "beach", {}, ".jpg"}, dropRenamed);

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::Made);
    QVERIFY(!update.outcome.message);
    QVERIFY(!update.finalNameStale);
    QTEST(folder(), "folderAfter");
    QTEST(listed(), "listAfter");
    QTEST(int(m_session->list().selection()), "selected");
    QCOMPARE(update.listDone, done);
    // Past the end of the list, the step waits until "Done:)" is closed; once the list is empty,
    // "Done:)" comes after the view is cleared.
    QCOMPARE(update.goesOn, done && next >= 0);
    if (update.goesOn) {
        QVERIFY(!update.names && !update.view && !update.nameReady);
        update = m_session->goOn();
        QVERIFY(!update.goesOn);
        QVERIFY(!m_session->goOn().names);
    }
    const QStringList listAfter = listed();
    if (next < 0) {
        QVERIFY(update.names && update.names->baseName.isEmpty());
        QCOMPARE(update.view->holds, ViewOutcome::Holds::Nothing);
        QVERIFY(!update.nameReady);
        QCOMPARE(m_session->currentPath(), QString());
    } else {
        QCOMPARE(int(m_session->list().selection()), next);
        QVERIFY(update.names);
        QCOMPARE(update.names->baseName + update.names->extension, listAfter[next]);
        QCOMPARE(update.view->holds, ViewOutcome::Holds::Awaited);
        QVERIFY(update.nameReady);
        QCOMPARE(m_session->currentPath(), path(listAfter[next]));
        QCOMPARE(m_session->photoOnView().tellsFailure(), !quiet);
    }
    const QString renamedTo = arrivesMeanwhile ? "beach_1.jpg" : "beach.jpg";
    QCOMPARE(m_session->undoName(), renamedTo);
    QCOMPARE(m_session->redoName(), QString());
    // The photo moved, and nothing replaced what arrived meanwhile.
    QFile moved(path(renamedTo));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), photos[onView].toUtf8());
    if (arrivesMeanwhile) {
        QFile arrived(path("beach.jpg"));
        QVERIFY(arrived.open(QIODevice::ReadOnly));
        QCOMPARE(arrived.readAll(), QByteArray("arrived meanwhile"));
    }
}

void TestRenamingSession::refusedRenameChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("failMove");
    QTest::addColumn<RenameOutcome::Kind>("kind");
    QTest::addColumn<Reason>("reason"); // why, when refused

    QTest::newRow("no name") << "" << 0 << RenameOutcome::Kind::Nothing << Reason::UnknownError;
    QTest::newRow("a slash") << "be/ach" << 0 << RenameOutcome::Kind::Refused << Reason::NameNotAcceptable;
    QTest::newRow("the move fails") << "beach" << 1 << RenameOutcome::Kind::Refused
                                    << Reason::PermissionDenied;
}

void TestRenamingSession::refusedRenameChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, failMove);
    QFETCH(Reason, reason);
    start({"a.jpg", "b.jpg"}, 0);
    m_files.failMoves = {failMove};

    const ScreenUpdate update = m_session->rename({{}, name, {}, ".jpg"}, true);
    const RenameOutcome &outcome = update.outcome;

    QTEST(outcome.kind, "kind");
    // The boxes keep what was typed, and the view what it holds.
    QVERIFY(!update.names && !update.view && !update.listDone && !update.nameReady);
    if (outcome.kind == RenameOutcome::Kind::Refused) {
        QVERIFY(outcome.message);
        const Problem box{.reason = Reason::RenameFailed};
        QCOMPARE(*outcome.message,
                 (UserMessage{problemCaption(box), problemText(box), problemText({.reason = reason})}));
    }
    QCOMPARE(folder(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(m_session->list().selection(), 0);
    QCOMPARE(m_session->currentPath(), path("a.jpg"));
    QCOMPARE(m_session->undoName(), QString());
}

void TestRenamingSession::fileReplacedSinceShownIsLookedAtAgain_data()
{
    QTest::addColumn<bool>("byAFolder");
    QTest::addColumn<std::optional<Problem>>("refusal"); // why Return then renames nothing
    QTest::newRow("by another photo") << false << std::optional<Problem>();
    // Looked at again before it is refused, so that the user sees what is refused.
    QTest::newRow("by a folder") << true << fixtures::problem(Reason::NotAPhoto, EntryKind::Folder);
}

void TestRenamingSession::fileReplacedSinceShownIsLookedAtAgain()
{
    QFETCH(bool, byAFolder);
    QFETCH(std::optional<Problem>, refusal);
    start({"a.jpg", "b.jpg"}, 0);
    // Edited in place, it is still the file the name was typed for.
    {
        QFile edited(path("a.jpg"));
        QVERIFY(edited.open(QIODevice::Append));
        edited.write("edited");
    }
    QCOMPARE(m_session->rename({{}, "edited", {}, ".jpg"}, false).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    m_session->select(0);
    showSelected();
    // Another file put in its place while the old one still stands, so that it cannot get its
    // inode number; after the job was made, as while its file work waits on a worker.
    const std::optional<RenameJob> job = m_session->renameJob({{}, "beach", {}, ".jpg"}, true);
    QVERIFY(job);
    QVERIFY(QFile::rename(path("a.jpg"), path("old.jpg")));
    if (byAFolder)
        QVERIFY(QDir(m_dir->path()).mkdir("a.jpg"));
    else
        fixtures::writeBytes(path("a.jpg"), "another photo");
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const ScreenUpdate update = m_session->finish(*job, carryOut(m_files, *job));

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::LookAgain);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(m_session->undoName(), QString());
    // The view waits for the file now there, never the earlier decode; the boxes keep what was
    // typed, and the hint asks to look again.
    QVERIFY(!update.names && !update.nameReady);
    QCOMPARE(update.view->holds, ViewOutcome::Holds::Awaited);
    QVERIFY(update.finalNameStale);
    QVERIFY(onView().lookingAgain());
    QVERIFY(onView().awaits(path("a.jpg")));
    // Once the file now there is shown, Return renames it, or tells why not, and the hint no
    // longer asks to look again.
    QCOMPARE(onView().pictureDecoded(path("a.jpg"), decodedAs(path("a.jpg")), {}).use,
             DecodedOutcome::Use::ForView);
    const ScreenUpdate returned = m_session->rename({{}, "beach", {}, ".jpg"}, true);
    const RenameOutcome &again = returned.outcome;
    QVERIFY(returned.finalNameStale);
    QVERIFY(!onView().lookingAgain());
    if (!refusal) {
        QCOMPARE(again.kind, RenameOutcome::Kind::Made);
        QCOMPARE(folder(), (QStringList{"b.jpg", "beach.jpg", "old.jpg"}));
    } else {
        QCOMPARE(again.kind, RenameOutcome::Kind::Refused);
        QCOMPARE(again.message->details, problemText(*refusal));
    }
}

void TestRenamingSession::undoAndRedoMoveTheSameFile_data()
{
    QTest::addColumn<bool>("dropRenamed");
    QTest::addColumn<bool>("clearedBetween");
    QTest::addColumn<QStringList>("listAfterUndo");
    QTest::addColumn<int>("selectedAfterUndo");
    QTest::addColumn<QStringList>("listAfterRedo");

    QTest::newRow("entry taken out") << true << false << QStringList{"a.jpg", "b.jpg", "c.jpg"} << 1
                                     << QStringList{"a.jpg", "c.jpg"};
    QTest::newRow("entry kept") << false << false << QStringList{"a.jpg", "b.jpg", "c.jpg"} << 1
                                << QStringList{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("list cleared since") << true << true << QStringList{"b.jpg"} << 0 << QStringList{};
}

void TestRenamingSession::undoAndRedoMoveTheSameFile()
{
    QFETCH(bool, dropRenamed);
    QFETCH(bool, clearedBetween);
    start({"a.jpg", "b.jpg", "c.jpg"}, 1);
    QCOMPARE(m_session->rename({"x-", "beach", {}, ".png"}, dropRenamed).outcome.kind,
             RenameOutcome::Kind::Made);
    if (clearedBetween)
        m_session->clear();

    const ScreenUpdate undone = m_session->undo();

    QCOMPARE(undone.outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(folder(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QTEST(listed(), "listAfterUndo");
    QTEST(int(m_session->list().selection()), "selectedAfterUndo");
    // The photo given back comes on view, its name ready, and told if it will not show.
    QVERIFY(undone.names);
    QCOMPARE(undone.names->baseName, "b");
    QVERIFY(undone.nameReady && !undone.listDone);
    QCOMPARE(m_session->currentPath(), path("b.jpg"));
    QVERIFY(onView().tellsFailure());
    QCOMPARE(m_session->undoName(), QString());
    QCOMPARE(m_session->redoName(), QStringLiteral("b.jpg"));

    const RenameOutcome redone = m_session->redo(dropRenamed).outcome;

    QCOMPARE(redone.kind, RenameOutcome::Kind::Made);
    QCOMPARE(folder(), (QStringList{"a.jpg", "c.jpg", "x-beach.png"}));
    QTEST(listed(), "listAfterRedo");
    QCOMPARE(m_session->undoName(), QStringLiteral("x-beach.png"));
    QCOMPARE(m_session->redoName(), QString());
    QCOMPARE(m_session->redo(dropRenamed).outcome.kind, RenameOutcome::Kind::Nothing);
}

void TestRenamingSession::refusedUndoOrRedoChangesNothing_data()
{
    QTest::addColumn<bool>("redo");
    QTest::addColumn<QString>("meanwhile"); // what happens to the files before undo or redo
    QTest::addColumn<Reason>("reason");

    QTest::newRow("undo: former name taken") << false << "former name taken" << Reason::NameTaken;
    QTest::newRow("undo: renamed file replaced")
        << false << "renamed file replaced" << Reason::AnotherFileInPhotosPlace;
    QTest::newRow("undo: renamed file gone") << false << "renamed file gone" << Reason::PhotoGone;
    QTest::newRow("undo: the move fails") << false << "move fails" << Reason::PermissionDenied;
    QTest::newRow("redo: new name taken") << true << "former name taken" << Reason::NameTaken;
    QTest::newRow("redo: the move fails") << true << "move fails" << Reason::PermissionDenied;
}

void TestRenamingSession::refusedUndoOrRedoChangesNothing()
{
    QFETCH(bool, redo);
    QFETCH(QString, meanwhile);
    QFETCH(Reason, reason);
    start({"a.jpg", "b.jpg"}, 0);
    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Made);
    if (redo)
        QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    // The name the file would move to, and the place it would move from.
    const QString to = path(redo ? "beach.jpg" : "a.jpg");
    const QString from = path(redo ? "a.jpg" : "beach.jpg");
    if (meanwhile == "former name taken") {
        fixtures::writeBytes(to, "someone else's");
    } else if (meanwhile == "renamed file replaced") {
        fixtures::writeBytes(path("other.jpg"), "another photo");
        QVERIFY(QFile::rename(from, path("kept.jpg")));
        QVERIFY(QFile::rename(path("other.jpg"), from));
    } else if (meanwhile == "renamed file gone") {
        QVERIFY(QFile::remove(from));
    } else {
        m_files.reset();
        m_files.failMoves = {1};
    }
    const QStringList folderBefore = folder();
    const QStringList listBefore = listed();
    const QString undoBefore = m_session->undoName();
    const QString redoBefore = m_session->redoName();

    const RenameOutcome outcome = (redo ? m_session->redo(true) : m_session->undo()).outcome;

    QCOMPARE(outcome.kind, RenameOutcome::Kind::Refused);
    QVERIFY(outcome.message);
    const Problem box = redo ? Problem{.reason = Reason::CannotRedo, .file = "a.jpg"}
                             : Problem{.reason = Reason::CannotUndo, .file = "beach.jpg"};
    QCOMPARE(*outcome.message,
             (UserMessage{problemCaption(box), problemText(box), problemText({.reason = reason})}));
    QCOMPARE(folder(), folderBefore);
    QCOMPARE(listed(), listBefore);
    // Still there to be tried again.
    QCOMPARE(m_session->undoName(), undoBefore);
    QCOMPARE(m_session->redoName(), redoBefore);
}

void TestRenamingSession::failedMoveOfAPlanUndoesTheOthers_data()
{
    QTest::addColumn<QList<int>>("failMoves");
    QTest::addColumn<int>("takeTargetAt");
    QTest::addColumn<MovesResult::Kind>("kind");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<bool>("aStaysMoved"); // a.heic could not be moved back to a.jpg
    QTest::addColumn<QStringList>("folderAfter");

    const QStringList before{"a.jpg", "b.jpg", "c.jpg"};
    const MovesResult::Kind failed = MovesResult::Kind::Failed;
    const Reason denied = Reason::PermissionDenied;
    QTest::newRow("first fails") << QList<int>{1} << 0 << failed << denied << false << before;
    QTest::newRow("second fails") << QList<int>{2} << 0 << failed << denied << false << before;
    QTest::newRow("third fails") << QList<int>{3} << 0 << failed << denied << false << before;
    QTest::newRow("third's target taken")
        << QList<int>{} << 3 << MovesResult::Kind::TargetTaken << Reason::NameTaken << false
        << QStringList{"a.jpg", "b.jpg", "c.heic", "c.jpg"};
    // Moves 1 and 2 made, 3 failed; move 4 takes b back, move 5 cannot take a back.
    QTest::newRow("third fails, and the first cannot go back")
        << QList<int>{3, 5} << 0 << failed << denied << true << QStringList{"a.heic", "b.jpg", "c.jpg"};
}

void TestRenamingSession::failedMoveOfAPlanUndoesTheOthers()
{
    QFETCH(QList<int>, failMoves);
    QFETCH(int, takeTargetAt);
    QFETCH(Reason, reason);
    QFETCH(bool, aStaysMoved);
    QList<FileMove> moves;
    for (const char *name : {"a", "b", "c"}) {
        fixtures::writeBytes(path(QString::fromLatin1(name) + ".jpg"), name);
        moves.append({path(QString::fromLatin1(name) + ".jpg"), path(QString::fromLatin1(name) + ".heic"),
                      fileIdentity(path(QString::fromLatin1(name) + ".jpg"))});
    }
    m_files.failMoves = failMoves;
    m_files.takeTargetAt = takeTargetAt;

    const MovesResult result = commitMoves(m_files, moves);

    QTEST(result.kind, "kind");
    QCOMPARE(result.problem, fixtures::problem(reason));
    QList<Problem> notMovedBack;
    if (aStaysMoved) {
        notMovedBack.append({.reason = Reason::NotMovedBack,
                             .file = path("a.heic"),
                             .detail = problemText({.reason = Reason::PermissionDenied}),
                             .other = path("a.jpg")});
    }
    QCOMPARE(result.notMovedBack, notMovedBack);
    QVERIFY(result.made.isEmpty());
    QTEST(folder(), "folderAfter");

    // With no fault, all are made, each file known where it now stands.
    if (!folder().contains("a.jpg"))
        return;
    QFile::remove(path("c.heic"));
    m_files.reset();
    const MovesResult done = commitMoves(m_files, moves);
    QVERIFY(done.done());
    QCOMPARE(folder(), (QStringList{"a.heic", "b.heic", "c.heic"}));
    QCOMPARE(done.made.size(), 3);
    QCOMPARE(done.made[1].identity, moves[1].identity);
    QCOMPARE(reversed(done.made).first().from, path("c.heic"));
}

void TestRenamingSession::groupLeavesTheListAndComesBackTogether_data()
{
    QTest::addColumn<bool>("dropRenamed");
    QTest::addColumn<QStringList>("listAfterRename");
    QTest::addColumn<QStringList>("listAfterUndo");

    const QStringList whole{"a.jpg", "IMG.jpg", "b.jpg", "IMG.png", "z.jpg"};
    QTest::newRow("renamed entries dropped") << true << QStringList{"a.jpg", "b.jpg", "z.jpg"} << whole;
    QTest::newRow("renamed entries kept") << false << whole << whole;
}

// A photo with its RAW, its sidecar and a picture of its stem that is an entry of the list too:
// Return, undo and redo move the four files together, and the listed companion's entry goes and
// comes back with the photo's.
void TestRenamingSession::groupLeavesTheListAndComesBackTogether()
{
    QFETCH(bool, dropRenamed);
    start({"a.jpg", "IMG.jpg", "b.jpg", "IMG.png", "z.jpg"}, 1);
    fixtures::writeBytes(path("IMG.cr3"), "IMG.cr3");
    fixtures::writeBytes(path("IMG.jpg.xmp"), "IMG.jpg.xmp");
    const QMap<QString, QString> renamed{{"beach.jpg", "IMG.jpg"}, {"beach.png", "IMG.png"},
                                         {"beach.cr3", "IMG.cr3"}, {"beach.jpg.xmp", "IMG.jpg.xmp"},
                                         {"a.jpg", "a.jpg"},       {"b.jpg", "b.jpg"},
                                         {"z.jpg", "z.jpg"}};
    const auto contents = [this] {
        QMap<QString, QString> files;
        for (const QString &name : folder()) {
            QFile file(path(name));
            files[name] = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<unreadable>";
        }
        return files;
    };
    QMap<QString, QString> former;
    for (const QString &name : renamed)
        former[name] = name;

    const RenameOutcome outcome =
        m_session->rename({{}, "beach", {}, ".jpg"}, dropRenamed, CompanionFiles::Moved).outcome;

    QCOMPARE(outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(contents(), renamed);
    QTEST(listed(), "listAfterRename");
    // The next photo is the one that followed the photo's entry, not the companion's.
    if (dropRenamed)
        QCOMPARE(m_session->list().text(m_session->list().selection()), path("b.jpg"));
    QCOMPARE(m_session->undoName(), QStringLiteral("beach.jpg"));

    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(contents(), former);
    QTEST(listed(), "listAfterUndo");
    QCOMPARE(m_session->list().selection(), 1);

    QCOMPARE(m_session->redo(dropRenamed).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(contents(), renamed);
    QTEST(listed(), "listAfterRename");

    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(contents(), former);
    QTEST(listed(), "listAfterUndo");
}

void TestRenamingSession::companionEntriesGoHoweverSpelled_data()
{
    // Entries of the photo's RAW, IMG.cr3, "%1" standing for the photos' folder.
    QTest::addColumn<QStringList>("spellings");
    QTest::addColumn<QStringList>("staying");

    QTest::newRow("listed twice") << QStringList{"%1/IMG.cr3", "%1/IMG.cr3"} << QStringList{};
    QTest::newRow("its folder spelled otherwise")
        << QStringList{"%1/./IMG.cr3", "%1//IMG.cr3", "%1/sub/../IMG.cr3", "%1/link/IMG.cr3"}
        << QStringList{};
    // A file of its name in another folder, and a hard link to it there, are other entries of
    // that folder, which the rename leaves as they were.
    QTest::newRow("its name in another folder")
        << QStringList{"%1/./IMG.cr3", "%1/sub/IMG.cr3", "%1/sub/hard/IMG.cr3"}
        << QStringList{"%1/sub/IMG.cr3", "%1/sub/hard/IMG.cr3"};
}

// However its path is spelled, an entry of a companion is that file: it leaves the list with
// the photo, and undo brings it back in its place.
void TestRenamingSession::companionEntriesGoHoweverSpelled()
{
    QFETCH(QStringList, spellings);
    QFETCH(QStringList, staying);
    start({"a.jpg", "IMG.jpg", "z.jpg"}, 1);
    fixtures::writeBytes(path("IMG.cr3"), "IMG.cr3");
    QDir folder(m_dir->path());
    QVERIFY(folder.mkpath("sub/hard"));
    fixtures::writeBytes(path("sub/IMG.cr3"), "another photo's RAW");
    QVERIFY(QFile::link(m_dir->path(), path("link")));
    QVERIFY(::link(QFile::encodeName(path("IMG.cr3")).constData(),
                   QFile::encodeName(path("sub/hard/IMG.cr3")).constData()) == 0);
    const auto spelled = [this](const QStringList &texts) {
        QStringList paths;
        for (const QString &text : texts)
            paths.append(text.arg(m_dir->path()));
        return paths;
    };
    for (const QString &entry : spelled(spellings))
        m_session->drop(entry);
    const QStringList whole = fixtures::textsOf(m_session->list());
    const QStringList renamed = QStringList{path("a.jpg"), path("z.jpg")} + spelled(staying);

    QCOMPARE(m_session->rename({{}, "beach", {}, ".jpg"}, true, CompanionFiles::Moved).outcome.kind,
             RenameOutcome::Kind::Made);
    QVERIFY(QFile::exists(path("beach.cr3")));
    QCOMPARE(fixtures::textsOf(m_session->list()), renamed);
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(fixtures::textsOf(m_session->list()), whole);
    QCOMPARE(m_session->redo(true).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(fixtures::textsOf(m_session->list()), renamed);
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(fixtures::textsOf(m_session->list()), whole);
}

void TestRenamingSession::failedMoveOfAGroupTakesTheOthersBack_data()
{
    QTest::addColumn<QList<int>>("failMoves");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("folderAfter");
    QTest::addColumn<QString>("details");

    // The moves: 1 the photo, 2 its RAW, 3 its sidecar; then those made go back, the last first.
    const QStringList before{"IMG.cr3", "IMG.jpg", "IMG.xmp", "z.jpg"};
    QTest::newRow("the second fails") << QList<int>{2} << EACCES << before
                                      << "IMG.cr3 could not be renamed: Permission denied\n"
                                         "No file of the group was renamed.";
    QTest::newRow("the last fails") << QList<int>{3} << EACCES << before
                                    << "IMG.xmp could not be renamed: Permission denied\n"
                                       "No file of the group was renamed.";
    // Moves 4 and 5 take the RAW and the photo back: the photo's fails.
    QTest::newRow("the last fails, and the photo cannot go back")
        << QList<int>{3, 5} << EACCES << QStringList{"IMG.cr3", "IMG.xmp", "beach.jpg", "z.jpg"}
        << "IMG.xmp could not be renamed: Permission denied\n"
           "Taking the renames back failed too. These files now carry these names:\n"
           "IMG.jpg is now beach.jpg\n"
           "Every other file of the group has its former name.\n"
           "%1 could not be moved back to %2: Permission denied";
    // A companion the system no longer finds is a file, not the photo, which stands there.
    QTest::newRow("the sidecar is gone") << QList<int>{3} << ENOENT << before
                                         << "IMG.xmp could not be renamed: The file no longer exists\n"
                                            "No file of the group was renamed.";
}

void TestRenamingSession::failedMoveOfAGroupTakesTheOthersBack()
{
    QFETCH(QList<int>, failMoves);
    QFETCH(int, error);
    QFETCH(QString, details);
    start({"IMG.jpg", "z.jpg"}, 0);
    for (const char *name : {"IMG.cr3", "IMG.xmp"})
        fixtures::writeBytes(path(QString::fromLatin1(name)), name);
    m_files.failMoves = failMoves;
    m_files.failWith = error;

    const RenameOutcome outcome =
        m_session->rename({{}, "beach", {}, ".jpg"}, true, CompanionFiles::Moved).outcome;

    QCOMPARE(outcome.kind, RenameOutcome::Kind::Refused);
    QCOMPARE(outcome.message->caption, QStringLiteral("Erro"));
    QCOMPARE(outcome.message->details,
             details.contains(u'%') ? details.arg(path("beach.jpg"), path("IMG.jpg")) : details);
    QTEST(folder(), "folderAfter");
    // Each file that moved back is itself, not a copy.
    if (folder().contains("IMG.cr3")) {
        QFile raw(path("IMG.cr3"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), QByteArray("IMG.cr3"));
    }
    QCOMPARE(listed(), (QStringList{"IMG.jpg", "z.jpg"}));
    QCOMPARE(m_session->undoName(), QString());
}

void TestRenamingSession::stepWrapsAroundAndTellsTheEnd_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("to"); // -2: the step leads nowhere
    QTest::addColumn<bool>("tellDone");

    QTest::newRow("empty list") << 0 << -1 << 1 << -2 << false;
    QTest::newRow("forward") << 3 << 0 << 1 << 1 << false;
    QTest::newRow("back") << 3 << 2 << -1 << 1 << false;
    QTest::newRow("forward from the last") << 3 << 2 << 1 << 0 << true;
    QTest::newRow("back from the first") << 3 << 0 << -1 << 2 << false;
    QTest::newRow("again, after a rename") << 3 << 1 << 0 << 1 << false;
    QTest::newRow("single entry, forward") << 1 << 0 << 1 << 0 << true;
    QTest::newRow("single entry, back") << 1 << 0 << -1 << 0 << false;
    QTest::newRow("none selected, forward") << 3 << -1 << 1 << 0 << false;
    QTest::newRow("none selected, back") << 3 << -1 << -1 << -1 << false;
}

void TestRenamingSession::stepWrapsAroundAndTellsTheEnd()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, step);
    QFETCH(int, to);
    QFETCH(bool, tellDone);
    m_session = std::make_unique<RenamingSession>(m_files);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names.append(QStringLiteral("photo %1.jpg").arg(i));
        m_session->drop(path(names.last()));
    }
    m_session->select(selected);

    ScreenUpdate update = m_session->moveBy(step, RenamingSession::NameBox::Ready);

    QCOMPARE(update.listDone, tellDone);
    QCOMPARE(update.goesOn, tellDone);
    if (tellDone) {
        // "Done:)" is told with the list as it was: the move is made only once it is closed.
        QCOMPARE(int(m_session->list().selection()), selected);
        QVERIFY(!update.names && !update.nameReady);
        update = m_session->goOn();
        QVERIFY(!update.listDone);
    }
    if (to == -2) {
        QVERIFY(!update.names && !update.view && !update.nameReady);
        QCOMPARE(int(m_session->list().selection()), selected);
        return;
    }
    QCOMPARE(int(m_session->list().selection()), to);
    QCOMPARE(update.names.has_value(), to >= 0);
    // Asked for, the name box is made ready even when no photo came on view.
    QVERIFY(update.nameReady);
    if (update.names) {
        QCOMPARE(update.names->baseName, QStringLiteral("photo %1").arg(to));
        QCOMPARE(update.names->extension, ".jpg");
        QCOMPARE(m_session->currentPath(), path(names[to]));
    }
}

void TestRenamingSession::photoBroughtUpShowsWhatIsDecoded_data()
{
    QTest::addColumn<QString>("decoded"); // "picture", "failure", or none yet
    QTest::addColumn<bool>("namesFile");
    QTest::addColumn<bool>("afterRename"); // brought up by a rename, its entry taken out
    QTest::addColumn<ViewOutcome::Holds>("holds");
    QTest::addColumn<std::optional<Reason>>("told"); // why the user is told it cannot be shown

    const std::optional<Reason> none;
    const std::optional<Reason> unreadable = Reason::UnknownFormat;
    QTest::newRow("decoded") << "picture" << true << false << ViewOutcome::Holds::Picture << none;
    QTest::newRow("not decoded yet") << "" << true << false << ViewOutcome::Holds::Awaited << none;
    // An earlier failure is told once the decode is announced again, after a worker's look.
    QTest::newRow("cannot be shown") << "failure" << true << false << ViewOutcome::Holds::Awaited
                                     << unreadable;
    // The rename was made, and must not look as if it had failed.
    QTest::newRow("cannot be shown, after a rename")
        << "failure" << true << true << ViewOutcome::Holds::Awaited << none;
    QTest::newRow("decoded, after a rename")
        << "picture" << true << true << ViewOutcome::Holds::Picture << none;
    QTest::newRow("its list line names no file")
        << "picture" << false << false << ViewOutcome::Holds::Notice << std::optional(Reason::UnableToOpen);
    QTest::newRow("its list line names no file, after a rename")
        << "picture" << false << true << ViewOutcome::Holds::Notice << none;
}

void TestRenamingSession::photoBroughtUpShowsWhatIsDecoded()
{
    QFETCH(QString, decoded);
    QFETCH(bool, namesFile);
    QFETCH(bool, afterRename);
    QFETCH(ViewOutcome::Holds, holds);
    QFETCH(std::optional<Reason>, told);
    const QString a = fixtures::writeBytes(path("a.jpg"), "a");
    const std::optional<Problem> unreadable = fixtures::problem(Reason::UnknownFormat);
    QStringList lookedUp;
    ReadyPictures pictures;
    pictures.lookUp = [&](const QString &photo) -> std::optional<Decoded> {
        lookedUp.append(photo);
        if (decoded.isEmpty())
            return std::nullopt;
        return decodedAs(photo, decoded == "failure" ? unreadable : std::nullopt);
    };
    m_session = std::make_unique<RenamingSession>(m_files, &pictures);
    PhotoList entries;
    if (afterRename)
        entries.append({fixtures::writeBytes(path("x.jpg"), "x")});
    entries.append({a, namesFile, QFile::encodeName(a)});
    m_session->append(entries);
    m_session->select(0);

    ScreenUpdate update;
    if (afterRename) {
        QVERIFY(m_session->showSelected().names);
        lookedUp.clear();
        update = m_session->rename({{}, "beach", {}, ".jpg"}, true);
        QCOMPARE(update.outcome.kind, RenameOutcome::Kind::Made);
        // The name is made ready to be typed over only for a photo that can be looked at.
        QCOMPARE(update.nameReady, holds != ViewOutcome::Holds::Notice);
    } else {
        update = m_session->showSelected();
        QVERIFY(!update.nameReady);
    }

    QVERIFY(update.names && update.view);
    // The boxes name the photo whatever becomes of its picture.
    QCOMPARE(update.names->baseName, "a");
    QCOMPARE(update.names->extension, ".jpg");
    QCOMPARE(m_session->currentPath(), a);
    QCOMPARE(update.view->holds, holds);
    QCOMPARE(onView().awaited(), holds == ViewOutcome::Holds::Awaited);
    QCOMPARE(update.view->picture.image.isNull(), holds != ViewOutcome::Holds::Picture);
    QCOMPARE(lookedUp, namesFile ? QStringList{a} : QStringList{});
    ViewOutcome view = *update.view;
    if (decoded == "failure") {
        QVERIFY(!view.failure);
        const DecodedOutcome again = onView().pictureDecoded(a, decodedAs(a, unreadable), {});
        QCOMPARE(again.use, DecodedOutcome::Use::ForView);
        QCOMPARE(again.view.holds, ViewOutcome::Holds::Notice);
        view = again.view;
    }
    if (!told) {
        QVERIFY(!view.failure);
        return;
    }
    // The file is named below a message that does not name it.
    const bool named = told == Reason::UnableToOpen;
    const Problem problem{.reason = *told, .file = named ? a : QString()};
    QCOMPARE(view.failure,
             (UserMessage{problemCaption(problem), problemText(problem), named ? QString() : a}));
}

void TestRenamingSession::decodesAreTakenOnlyForThePhotoOnView()
{
    using Use = DecodedOutcome::Use;
    const DecodeTarget small{{{400, 300}, 1}, {}};
    const DecodeTarget large{{{800, 600}, 1}, {}};
    start({"a.jpg", "b.jpg", "c.jpg"}, 0);
    const QString a = path("a.jpg"), b = path("b.jpg"), c = path("c.jpg");
    m_session->select(1);
    QVERIFY(m_session->showSelected().names);
    QVERIFY(onView().awaits(b));

    // A preload of another photo, and one of the photo no longer on view, leave the view waiting.
    QCOMPARE(onView().pictureDecoded(c, decodedAs(c, {}, small), small).use, Use::None);
    QCOMPARE(onView().pictureDecoded(a, decodedAs(a, {}, small), small).use, Use::None);
    QVERIFY(onView().awaits(b));

    const Decoded before = decodedAs(b, {}, small);
    const DecodedOutcome arrived = onView().pictureDecoded(b, before, small);
    QCOMPARE(arrived.use, Use::ForView);
    QCOMPARE(arrived.view.holds, ViewOutcome::Holds::Picture);
    QVERIFY(!onView().awaited());
    QVERIFY(onView().shows(b, before.stamp));

    // Decoded again once the view has grown: sharper only for the view as it is now.
    QCOMPARE(onView().pictureDecoded(b, decodedAs(b, {}, large), small).use, Use::None);
    QCOMPARE(onView().pictureDecoded(b, decodedAs(b, {}, large), large).use, Use::Sharper);

    // The file was replaced since it was read, and a worker that found so had it decoded again:
    // the decode of the file as it is now takes the place of the picture, whatever its size.
    fixtures::writeBytes(path("other.jpg"), "another photo");
    QVERIFY(QFile::rename(b, path("old.jpg")));
    QVERIFY(QFile::rename(path("other.jpg"), b));
    const DecodedOutcome replaced = onView().pictureDecoded(b, decodedAs(b, {}, small), large);
    QCOMPARE(replaced.use, Use::ForView);
    QVERIFY(onView().shows(b, fileStamp(b)));
    QVERIFY(!onView().shows(b, before.stamp));

    // One that cannot be shown is told once it arrives, and no later decode replaces its notice.
    m_session->select(2);
    QVERIFY(m_session->showSelected().names);
    const DecodedOutcome failed =
        onView().pictureDecoded(c, decodedAs(c, fixtures::problem(Reason::UnknownFormat), large), large);
    QCOMPARE(failed.use, Use::ForView);
    QCOMPARE(failed.view.holds, ViewOutcome::Holds::Notice);
    QVERIFY(failed.view.failure);
    QCOMPARE(failed.view.failure->text, problemText({.reason = Reason::UnknownFormat}));
    QCOMPARE(failed.view.failure->details, c);
    QCOMPARE(onView().pictureDecoded(c, decodedAs(c, {}, large), large).use, Use::None);
    // Gone from view, a photo's decodes are no one's.
    QVERIFY(m_session->forgetPhoto().names);
    QCOMPARE(onView().pictureDecoded(c, decodedAs(c, {}, large), large).use, Use::None);
}

void TestRenamingSession::aPreviewStandsInForThePhotoAwaitedUntilItsDecode()
{
    using Use = DecodedOutcome::Use;
    const DecodeTarget earlier{{{400, 300}, 1}, {}};
    const DecodeTarget now{{{800, 600}, 1}, {}};
    start({"a.jpg", "b.jpg"}, 0);
    const QString a = path("a.jpg"), b = path("b.jpg");
    const auto previewOf = [&now](const QString &photo) {
        Decoded preview = decodedAs(photo, {}, now);
        preview.preview = true;
        return preview;
    };
    m_session->select(1);
    QVERIFY(m_session->showSelected().names);

    // Only the photo awaited takes a preview, and only while it is awaited.
    QCOMPARE(onView().pictureDecoded(a, previewOf(a), now).use, Use::None);
    const DecodedOutcome shown = onView().pictureDecoded(b, previewOf(b), now);
    QCOMPARE(shown.use, Use::ForView);
    QCOMPARE(shown.view.holds, ViewOutcome::Holds::Picture);
    QVERIFY(!onView().awaited());
    QCOMPARE(onView().pictureDecoded(b, previewOf(b), now).use, Use::None);
    // Its decode takes its place, even one made for the view as it was.
    QCOMPARE(onView().pictureDecoded(b, decodedAs(b, {}, earlier), now).use, Use::Sharper);
    QCOMPARE(onView().pictureDecoded(b, decodedAs(b, {}, earlier), now).use, Use::None);

    // A decode that fails after its preview is told as it would have been without it.
    QVERIFY(m_session->showSelected().names);
    QCOMPARE(onView().pictureDecoded(b, previewOf(b), now).use, Use::ForView);
    const DecodedOutcome failed =
        onView().pictureDecoded(b, decodedAs(b, fixtures::problem(Reason::UnknownFormat), now), now);
    QCOMPARE(failed.use, Use::ForView);
    QCOMPARE(failed.view.holds, ViewOutcome::Holds::Notice);
    QVERIFY(failed.view.failure);
    QCOMPARE(failed.view.failure->text, problemText({.reason = Reason::UnknownFormat}));
}

QTEST_GUILESS_MAIN(TestRenamingSession)
#include "tst_renamingsession.moc"

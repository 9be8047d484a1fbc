#include "fixtures.h"
#include "renamingsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kez;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A folder's files by name, each with what it holds.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden))
        files[name] = contentOf(folder + u'/' + name);
    return files;
}

} // namespace

// A photo set aside from the session: into the trash of a temporary home, its entry out of the
// list and the next photo up, and back with undo.
class TestTrashSession : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void trashMovesThePhotoAndTheListOn_data();
    void trashMovesThePhotoAndTheListOn();
    void groupGoesAndComesBackTogether();
    void fileReplacedSinceShownIsLookedAtAgain();
    void photoNoLongerOnViewStillLeavesTheList();
    void refusedTrashMovesNothing_data();
    void refusedTrashMovesNothing();
    void undoNeverOverAFileThatTookTheName();

private:
    QString path(const QString &name) const { return m_dir->filePath(QStringLiteral("photos/") + name); }
    QString photos() const { return m_dir->filePath(QStringLiteral("photos")); }
    QString trashed(const QString &part) const { return m_dir->filePath(QStringLiteral("Trash/") + part); }
    QStringList listed() const
    {
        QStringList names;
        for (const QString &text : fixtures::textsOf(m_session->list()))
            names.append(QFileInfo(text).fileName());
        return names;
    }
    // A session on the photos named, each a file holding its name, the one at onView shown and
    // its picture decoded; its trash is home (empty: the temporary folder's Trash).
    void start(const QStringList &names, qsizetype onView, QString home = {});
    void showSelected();

    std::unique_ptr<QTemporaryDir> m_dir;
    SystemFileOperations m_files;
    std::unique_ptr<RenamingSession> m_session;
};

void TestTrashSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("photos")));
}

void TestTrashSession::start(const QStringList &names, qsizetype onView, QString home)
{
    if (home.isEmpty())
        home = m_dir->filePath(QStringLiteral("Trash"));
    m_session = std::make_unique<RenamingSession>(m_files, nullptr, TrashUser{home, ::getuid()});
    for (const QString &name : names) {
        if (!QFileInfo::exists(path(name)))
            fixtures::writeBytes(path(name), name.toUtf8());
        m_session->drop(path(name));
    }
    m_session->select(onView);
    showSelected();
}

void TestTrashSession::showSelected()
{
    QVERIFY(m_session->showSelected().names);
    const QString &photo = m_session->currentPath();
    const Decoded decoded{{}, fileStamp(photo), {fixtures::solid({4, 3}), {4, 3}}, {}};
    QCOMPARE(m_session->photoOnView().pictureDecoded(photo, decoded, {}).use, DecodedOutcome::Use::ForView);
}

void TestTrashSession::trashMovesThePhotoAndTheListOn_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("onView");
    QTest::addColumn<bool>("dropRenamed");
    QTest::addColumn<QString>("next"); // the photo brought up; empty when the list is emptied
    QTest::addColumn<bool>("pastEnd"); // "Done:)" is told before it comes up

    const QStringList three{"a.jpg", "b.jpg", "c.jpg"};
    QTest::newRow("drop renamed") << three << 1 << true << "c" << false;
    // The photo is gone: its entry leaves the list whatever the option says.
    QTest::newRow("renamed entries kept") << three << 1 << false << "c" << false;
    QTest::newRow("the last entry") << three << 2 << true << "a" << true;
    QTest::newRow("the only entry") << QStringList{"b.jpg"} << 0 << true << QString() << false;
}

void TestTrashSession::trashMovesThePhotoAndTheListOn()
{
    QFETCH(QStringList, names);
    QFETCH(int, onView);
    QFETCH(bool, dropRenamed);
    QFETCH(QString, next);
    QFETCH(bool, pastEnd);
    start(names, onView);
    const QString photo = names[onView];
    const QStringList whole = listed();
    QStringList without = whole;
    without.removeAt(onView);
    const QMap<QString, QByteArray> before = filesIn(photos());

    ScreenUpdate update = m_session->trash(dropRenamed);

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::Made);
    QVERIFY(!QFileInfo::exists(path(photo)));
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{{photo, photo.toUtf8()}}));
    QVERIFY(contentOf(trashed("info/" + photo + ".trashinfo"))
                .contains("Path=" + QFile::encodeName(path(photo))));
    QCOMPARE(listed(), without);
    if (next.isEmpty()) {
        QVERIFY(update.listDone);
        QCOMPARE(update.view->holds, ViewOutcome::Holds::Nothing);
        QCOMPARE(m_session->currentPath(), QString());
    } else {
        // As after a rename: the next photo, its name ready to be typed over; past the end of
        // the list, once "Done:)" is told.
        QCOMPARE(update.goesOn, pastEnd);
        QCOMPARE(update.listDone, pastEnd);
        if (pastEnd)
            update = m_session->goOn();
        QVERIFY(update.names && update.nameReady);
        QCOMPARE(update.names->baseName, next);
        QCOMPARE(m_session->currentPath(), path(next + ".jpg"));
    }
    QVERIFY(m_session->undoesTrash());
    QCOMPARE(m_session->undoName(), photo);

    const ScreenUpdate undone = m_session->undo();

    QCOMPARE(undone.outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(filesIn(photos()), before);
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{}));
    QCOMPARE(filesIn(trashed("info")), (QMap<QString, QByteArray>{}));
    QCOMPARE(listed(), whole);
    QCOMPARE(m_session->list().selection(), onView);
    QCOMPARE(m_session->currentPath(), path(photo));
    QVERIFY(undone.nameReady);
    QVERIFY(m_session->redoesTrash() && !m_session->undoesTrash());
    QCOMPARE(m_session->redoName(), photo);

    QCOMPARE(m_session->redo(dropRenamed).outcome.kind, RenameOutcome::Kind::Made);
    QVERIFY(!QFileInfo::exists(path(photo)));
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{{photo, photo.toUtf8()}}));
    QCOMPARE(listed(), without);
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(filesIn(photos()), before);
    QCOMPARE(listed(), whole);
}

// With the companions, the RAW and the sidecar go with the photo; the RAW's entries, however its
// folder is spelled, leave the list with it, since the trash holds the very file they named.
void TestTrashSession::groupGoesAndComesBackTogether()
{
    fixtures::writeBytes(path("IMG.cr3"), "raw");
    fixtures::writeBytes(path("IMG.jpg.xmp"), "sidecar");
    start({"a.jpg", "IMG.jpg", "z.jpg"}, 1);
    m_session->drop(photos() + "/./IMG.cr3");
    m_session->drop(photos() + "//IMG.cr3");
    const QMap<QString, QByteArray> before = filesIn(photos());
    const QStringList whole = fixtures::textsOf(m_session->list());

    QCOMPARE(m_session->trash(true, CompanionFiles::Moved).outcome.kind, RenameOutcome::Kind::Made);

    QCOMPARE(filesIn(photos()), (QMap<QString, QByteArray>{{"a.jpg", "a.jpg"}, {"z.jpg", "z.jpg"}}));
    QCOMPARE(
        filesIn(trashed("files")),
        (QMap<QString, QByteArray>{{"IMG.jpg", "IMG.jpg"}, {"IMG.cr3", "raw"}, {"IMG.jpg.xmp", "sidecar"}}));
    QCOMPARE(filesIn(trashed("info")).size(), 3);
    QCOMPARE(listed(), (QStringList{"a.jpg", "z.jpg"}));
    QCOMPARE(m_session->currentPath(), path("z.jpg"));

    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(filesIn(photos()), before);
    QCOMPARE(filesIn(trashed("info")), (QMap<QString, QByteArray>{}));
    QCOMPARE(fixtures::textsOf(m_session->list()), whole);

    QCOMPARE(m_session->redo(true).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(filesIn(trashed("files")).size(), 3);
    QCOMPARE(listed(), (QStringList{"a.jpg", "z.jpg"}));
}

// A file put in the photo's place since it was shown goes nowhere: it is shown afresh, and the
// trash key then sets that one aside.
void TestTrashSession::fileReplacedSinceShownIsLookedAtAgain()
{
    start({"a.jpg", "b.jpg"}, 0);
    const std::optional<RenameJob> job = m_session->trashJob(true);
    QVERIFY(job);
    QVERIFY(QFile::rename(path("a.jpg"), path("old.jpg")));
    fixtures::writeBytes(path("a.jpg"), "another photo");

    const ScreenUpdate update = m_session->finish(*job, carryOut(m_files, *job));

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::LookAgain);
    QVERIFY(update.finalNameStale && !update.names);
    QCOMPARE(update.view->holds, ViewOutcome::Holds::Awaited);
    QVERIFY(m_session->photoOnView().awaits(path("a.jpg")));
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{}));
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(m_session->undoName(), QString());

    showSelected();
    QCOMPARE(m_session->trash(true).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{{"a.jpg", "another photo"}}));
    QCOMPARE(filesIn(photos()), (QMap<QString, QByteArray>{{"b.jpg", "b.jpg"}, {"old.jpg", "a.jpg"}}));
}

// The user has brought another photo up while the files moved: the trashed photo's entry leaves
// the list all the same, and the photo chosen stays on view, selected.
void TestTrashSession::photoNoLongerOnViewStillLeavesTheList()
{
    start({"a.jpg", "b.jpg", "c.jpg"}, 0);
    const std::optional<RenameJob> job = m_session->trashJob(false);
    QVERIFY(job);
    m_session->select(2);
    showSelected();

    const ScreenUpdate update = m_session->finish(*job, carryOut(m_files, *job));

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::Made);
    QVERIFY(!update.names && !update.view);
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{{"a.jpg", "a.jpg"}}));
    QCOMPARE(listed(), (QStringList{"b.jpg", "c.jpg"}));
    QCOMPARE(m_session->list().selection(), 1);
    QCOMPARE(m_session->currentPath(), path("c.jpg"));
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

void TestTrashSession::refusedTrashMovesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("details"); // a part of why
    QTest::newRow("no trash can be made") << "trash"
                                          << "plain/Trash could not be made";
    QTest::newRow("a FIFO") << "fifo"
                            << "It is a FIFO, not a photo";
}

void TestTrashSession::refusedTrashMovesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, details);
    // A home whose Trash would be made inside a file.
    fixtures::writeBytes(m_dir->filePath("plain"), "a file");
    if (fault == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path("a.jpg")).constData(), 0600), 0);
    start({"a.jpg", "b.jpg"}, 0, fault == "trash" ? m_dir->filePath("plain/Trash") : QString());
    const QStringList before =
        QDir(photos()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    const ScreenUpdate update = m_session->trash(true);

    QCOMPARE(update.outcome.kind, RenameOutcome::Kind::Refused);
    QCOMPARE(update.outcome.message->text, QStringLiteral("a.jpg cannot be moved to the trash"));
    QVERIFY2(update.outcome.message->details.contains(details), qPrintable(update.outcome.message->details));
    QVERIFY(!update.names && !update.view);
    QCOMPARE(QDir(photos()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{}));
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(m_session->undoName(), QString());
}

// A file that has taken the photo's name since it was trashed stays: the photo stays in the
// trash, its entry out of the list, and the undo can be tried again once the name is free.
void TestTrashSession::undoNeverOverAFileThatTookTheName()
{
    start({"a.jpg", "b.jpg"}, 0);
    QCOMPARE(m_session->trash(true).outcome.kind, RenameOutcome::Kind::Made);
    fixtures::writeBytes(path("a.jpg"), "a newcomer");

    const ScreenUpdate refused = m_session->undo();

    QCOMPARE(refused.outcome.kind, RenameOutcome::Kind::Refused);
    QCOMPARE(refused.outcome.message->text,
             QStringLiteral("The move to the trash of a.jpg cannot be undone"));
    QCOMPARE(contentOf(path("a.jpg")), "a newcomer");
    QCOMPARE(filesIn(trashed("files")), (QMap<QString, QByteArray>{{"a.jpg", "a.jpg"}}));
    QCOMPARE(filesIn(trashed("info")).size(), 1);
    QCOMPARE(listed(), QStringList{"b.jpg"});
    QVERIFY(m_session->undoesTrash());

    QVERIFY(QFile::remove(path("a.jpg")));
    QCOMPARE(m_session->undo().outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(contentOf(path("a.jpg")), "a.jpg");
    QCOMPARE(listed(), (QStringList{"a.jpg", "b.jpg"}));
}

QTEST_GUILESS_MAIN(TestTrashSession)
#include "tst_trashsession.moc"

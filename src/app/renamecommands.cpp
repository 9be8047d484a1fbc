/*
 * Runs renames, moves to trash, undos and redos as jobs, one at a time. A request has the session
 * make a job and start hands it to the runner; when the runner reports the end, done passes the
 * result to the session, refreshes the undo and redo items and then emits the signals. The
 * runner's busy state holds back both new requests and the two items.
 */
#include "renamecommands.h"

#include <QAction>
#include <QWidget>

#include <utility>

RenameCommands::RenameCommands(kez::RenamingSession &session, kez::FileOperations &files, QWidget *window,
                               QAction *undo, QAction *redo, HandlerGuard guard)
    : m_session(session)
    , m_window(window)
    , m_undo(undo)
    , m_redo(redo)
    , m_guard(std::move(guard))
    , m_runner(files)
{
    connect(&m_runner, &kez::RenameRunner::finished, this,
            [this](const kez::RenameJob &job, const kez::JobResult &result) {
                m_guard([&] { done(job, result); });
            });
    // Ctrl+Shift+Z redoes as in most programs, Ctrl+Y as on Windows.
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // A job over in 150 ms never shows the busy cursor; one that takes 500 ms shows it for about
    // the last 300.
    m_slow.setSingleShot(true);
    m_slow.setInterval(200);
    connect(&m_slow, &QTimer::timeout, this, [this] { m_window->setCursor(Qt::BusyCursor); });
    updateItems();
}

void RenameCommands::rename(const kez::NewName &newName, bool dropRenamed, kez::CompanionFiles companions)
{
    // Tested before the job is made, since the session takes the result of the job under way only
    // in done.
    if (!busy())
        start(m_session.renameJob(newName, dropRenamed, companions));
}

void RenameCommands::trash(bool dropRenamed, kez::CompanionFiles companions)
{
    if (!busy())
        start(m_session.trashJob(dropRenamed, companions));
}

void RenameCommands::undo()
{
    if (!busy())
        start(m_session.undoJob());
}

void RenameCommands::redo(bool dropRenamed)
{
    if (!busy())
        start(m_session.redoJob(dropRenamed));
}

void RenameCommands::start(const std::optional<kez::RenameJob> &job)
{
    // With no job, or one the runner does not start, neither the timer nor the items are touched.
    if (!job || !m_runner.start(*job))
        return;
    m_slow.start();
    updateItems();
}

void RenameCommands::done(const kez::RenameJob &job, const kez::JobResult &result)
{
    // Stopped before the cursor is reset: a timeout after this point would set the busy cursor
    // with no job left to unset it.
    m_slow.stop();
    m_window->unsetCursor();
    // Must precede updateItems, which reads the undo and redo names from the session. The items
    // come back on only if busy() is already false here.
    const kez::ScreenUpdate update = m_session.finish(job, result);
    updateItems();
    if (update.outcome.kind == kez::RenameOutcome::Kind::Made && job.kind == kez::RenameJob::Kind::Rename)
        emit named(job.newName.name);
    emit finished(update);
}

void RenameCommands::updateItems()
{
    // Off while a job is under way: the next is made from the history as that one leaves it.
    const QString undo = m_session.undoName();
    m_undo->setEnabled(!undo.isEmpty() && !busy());
    m_undo->setText(undo.isEmpty()            ? tr("Undo rename")
                    : m_session.undoesTrash() ? tr("Undo move to trash of %1").arg(undo)
                                              : tr("Undo rename of %1").arg(undo));
    const QString redo = m_session.redoName();
    m_redo->setEnabled(!redo.isEmpty() && !busy());
    m_redo->setText(redo.isEmpty()            ? tr("Redo rename")
                    : m_session.redoesTrash() ? tr("Redo move to trash of %1").arg(redo)
                                              : tr("Redo rename of %1").arg(redo));
}

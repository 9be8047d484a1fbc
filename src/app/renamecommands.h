#pragma once

#include "handlerguard.h"
#include "renamerunner.h"
#include "renamingsession.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QAction;
class QWidget;

// Return, "Move to trash", "Undo rename" and "Redo rename": each makes a job from the session, a
// worker moves its files while the window answers, and the session then takes what came of it and
// moves on, the window being handed what the screen is to show. One job at a time: the next is
// made from the history as the last one left it. The undo and redo items name the photo they
// would rename (or take out of the trash, or put in it), and are off meanwhile.
class RenameCommands : public QObject
{
    Q_OBJECT

public:
    // The busy cursor goes on window; undo and redo are the history's items.
    RenameCommands(kez::RenamingSession &session, kez::FileOperations &files, QWidget *window, QAction *undo,
                   QAction *redo, HandlerGuard guard);

    // True while a worker moves the files of a rename, a trash, an undo or a redo.
    [[nodiscard]] bool busy() const { return m_runner.busy(); }
    // Each does nothing while a job is under way, or when there is nothing to do.
    void rename(const kez::NewName &newName, bool dropRenamed,
                kez::CompanionFiles companions = kez::CompanionFiles::Ignored);
    void trash(bool dropRenamed, kez::CompanionFiles companions = kez::CompanionFiles::Ignored);
    void undo();
    void redo(bool dropRenamed);

signals:
    // The session has taken what came of a job, a rename, a trash, an undo or a redo made or
    // refused, and moved on: the screen is to show update.
    void finished(const kez::ScreenUpdate &update);
    // A photo was renamed with this base name, as typed (undo and redo give no name).
    void named(const QString &name);

private:
    void start(const std::optional<kez::RenameJob> &job);
    void done(const kez::RenameJob &job, const kez::JobResult &result);
    // Enables the undo and redo items, and names in them the photo they would rename or trash.
    void updateItems();

    kez::RenamingSession &m_session;
    QWidget *m_window;
    QAction *m_undo;
    QAction *m_redo;
    HandlerGuard m_guard;
    kez::RenameRunner m_runner;
    // The cursor tells that the window is busy only once a rename takes long enough to notice.
    QTimer m_slow;
};

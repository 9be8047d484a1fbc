#pragma once

#include "renamejob.h"
#include "workerjobs.h"

#include <QObject>
#include <QThreadPool>

namespace kez {

// Does the file work of a rename, a move to the trash, an undo or a redo on a worker, so that a
// folder that stalls never holds the window, and hands what came of it back on the UI thread.
// One job at a time: the next one is made from the session as the last one left it.
class RenameRunner : public QObject
{
    Q_OBJECT

public:
    explicit RenameRunner(FileOperations &files, QObject *parent = nullptr);
    // Waits for the job under way: its files are being moved, and may not be left half done.
    ~RenameRunner() override;

    // Starts the job's file work; false, and nothing starts, while another job is under way.
    bool start(const RenameJob &job);
    // From start() until finished() has been emitted.
    [[nodiscard]] bool busy() const { return m_busy; }

signals:
    // The job's file work has ended; busy() is false again by then.
    void finished(const kez::RenameJob &job, const kez::JobResult &result);

private:
    FileOperations &m_files;
    QThreadPool m_worker;
    WorkerJobs m_jobs{this};
    bool m_busy = false;
};

} // namespace kez

#include "renamerunner.h"

namespace kez {

RenameRunner::RenameRunner(FileOperations &files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
    m_worker.setMaxThreadCount(1);
    // A stalled share may keep the worker for minutes; it is not worth starting it again each time.
    m_worker.setExpiryTimeout(-1);
}

RenameRunner::~RenameRunner()
{
    m_worker.waitForDone();
}

bool RenameRunner::start(const RenameJob &job)
{
    if (m_busy)
        return false;
    m_busy = true;
    // Never superseded: once its files moved, what came of a rename must reach the history.
    m_jobs.run(
        m_worker, [this, job] { return carryOut(m_files, job); },
        [this, job](Outcome<JobResult> outcome) {
            m_busy = false;
            // The moves never throw, but memory may run out.
            const JobResult result = outcome.ok()
                                         ? outcome.value()
                                         : JobResult{{MovesResult::Kind::Failed, {}, outcome.problem()}, {}};
            emit finished(job, result);
        });
    return true;
}

} // namespace kez

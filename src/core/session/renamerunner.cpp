#include "renamerunner.h"

#include <exception>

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
    m_worker.start([this, job] {
        JobResult result;
        // Nothing may escape into the pool; the moves never throw, but memory may run out.
        try {
            result = carryOut(m_files, job);
        } catch (const std::exception &failure) {
            result = {{MovesResult::Kind::Failed, {}, QString::fromUtf8(failure.what())}, {}};
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, result] {
                m_busy = false;
                emit finished(job, result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace kez

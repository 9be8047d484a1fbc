#include "workerjobs.h"

#include <new>

namespace kez {

Problem problemOf(const std::exception_ptr &thrown, Reason outOfMemory)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const Failure &failure) {
        return failure.problem();
    } catch (const SilentCancel &) {
        throw;
    } catch (const std::bad_alloc &) {
        return {.reason = outOfMemory};
    } catch (const std::exception &error) {
        return {.reason = Reason::Unexpected, .detail = QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {.reason = Reason::UnknownError};
    }
}

std::stop_token Requests::next()
{
    m_latest.request_stop();
    m_latest = std::stop_source();
    return m_latest.get_token();
}

void Requests::cancel()
{
    m_latest.request_stop();
}

WorkerJobs::WorkerJobs(QObject *receiver)
    : m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = receiver;
    // Emitted on the receiver's own thread as it is deleted, before Qt drops the calls posted to it.
    m_gone = QObject::connect(receiver, &QObject::destroyed, [mailbox = m_mailbox] {
        const std::lock_guard lock(mailbox->mutex);
        mailbox->receiver = nullptr;
    });
}

WorkerJobs::~WorkerJobs()
{
    QObject::disconnect(m_gone);
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
}

void WorkerJobs::post(Mailbox &mailbox, std::stop_token stop, std::function<void()> call)
{
    // Results come back as queued calls, never as QFuture continuations: through those (Qt 6.4),
    // one decode in a few thousand was never announced under load, leaving the view waiting.
    const std::lock_guard lock(mailbox.mutex);
    if (!mailbox.receiver)
        return;
    QMetaObject::invokeMethod(
        mailbox.receiver,
        [stop = std::move(stop), call = std::move(call)] {
            // Superseded while it travelled: the receiver has moved on.
            if (!stop.stop_requested())
                call();
        },
        Qt::QueuedConnection);
}

} // namespace kez

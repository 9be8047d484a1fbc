/*
 * Runs one decode ahead of the window on a thread of its own and hands it over through a state
 * that the thread and the reader share. The thread publishes the path it found, waits for a
 * target, decodes without the lock, then stores a result or a failure. The reader waits for the
 * path, claims the decode if path and target both match, and otherwise calls the plain read
 * itself. One mutex guards what changes in the state, and one condition variable announces each
 * step.
 */
#include "firstphotodecode.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace kez {

struct FirstPhotoDecode::State
{
    Reader read;
    std::mutex mutex;
    std::condition_variable changed;
    bool found = false;
    QString path; // empty for no photo
    std::optional<DecodeTarget> target;
    bool abandoned = false;
    // The preview the decode handed on, and where to pass one on while the window waits.
    std::optional<LoadedPicture> preview;
    ShowPreview passOn;
    bool done = false;
    std::optional<LoadedPicture> result;
    std::exception_ptr failure;
    bool taken = false; // by the window, or given up for another target
};

FirstPhotoDecode::FirstPhotoDecode(std::function<QString()> find, Reader read)
    : m_state(std::make_shared<State>())
{
    m_state->read = std::move(read);
    m_thread = std::jthread([state = m_state, find = std::move(find)] {
        QString path;
        try {
            path = find();
        } catch (...) {
            // No photo found: the window reads it as it goes.
        }
        std::unique_lock lock(state->mutex);
        // Set even when the search threw or found nothing, since a reader waits for this with no
        // time limit.
        state->found = true;
        state->path = path;
        state->changed.notify_all();
        if (!path.isEmpty())
            state->changed.wait(lock, [&] { return state->target || state->abandoned; });
        if (path.isEmpty() || state->abandoned) {
            state->done = true;
            state->changed.notify_all();
            return;
        }
        const DecodeTarget target = *state->target;
        lock.unlock();
        const ShowPreview keepPreview = [&state](const LoadedPicture &preview) {
            ShowPreview passOn;
            {
                // Keeping the preview and looking up the receiver under one lock means a reader
                // arriving meanwhile either finds the preview kept or has its receiver called, not
                // both. The call itself is made unlocked.
                const std::lock_guard kept(state->mutex);
                state->preview = preview;
                passOn = state->passOn;
            }
            if (passOn)
                passOn(preview);
        };
        std::optional<LoadedPicture> result;
        std::exception_ptr failure;
        try {
            result = state->read(path, target, {}, keepPreview);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        state->result = std::move(result);
        state->failure = failure;
        state->done = true;
        state->changed.notify_all();
    });
}

FirstPhotoDecode::~FirstPhotoDecode()
{
    {
        const std::lock_guard lock(m_state->mutex);
        // This ends only a wait for a target; a decode under way runs to its end, as the thread
        // member joins when it is destroyed.
        m_state->abandoned = true;
    }
    m_state->changed.notify_all();
}

void FirstPhotoDecode::decodeFor(const DecodeTarget &target)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->target = target;
    }
    m_state->changed.notify_all();
}

FirstPhotoDecode::Reader FirstPhotoDecode::reader() const
{
    // Holds the state by shared pointer, so the reader stays usable after this object is gone.
    return [state = m_state](const QString &path, const DecodeTarget &target, const ReserveMemory &reserve,
                             const ShowPreview &showPreview) {
        std::unique_lock lock(state->mutex);
        if (!state->taken)
            state->changed.wait(lock, [&] { return state->found; });
        if (state->taken || path != state->path) {
            lock.unlock();
            return state->read(path, target, reserve, showPreview);
        }
        state->taken = true;
        // A target not yet given also counts as different, so the reader never waits for a decode
        // that has not been asked for.
        if (state->target != target) {
            lock.unlock();
            return state->read(path, target, reserve, showPreview);
        }
        std::optional<LoadedPicture> preview;
        if (!state->done && showPreview) {
            state->passOn = showPreview;
            preview = state->preview;
        }
        lock.unlock();
        if (preview)
            showPreview(*preview);
        lock.lock();
        state->changed.wait(lock, [&] { return state->done; });
        state->passOn = {};
        if (state->failure)
            std::rethrow_exception(state->failure);
        if (state->result)
            return std::move(*state->result);
        // Abandoned before it began.
        lock.unlock();
        return state->read(path, target, reserve, showPreview);
    };
}

} // namespace kez

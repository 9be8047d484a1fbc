#pragma once

#include "fileoperations.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The system's file operations, whose moves a test can hold, as a share that stalls would: a
// move made while held waits until the hold ends. A move held longer than ten seconds goes on
// all the same, so that a window that waited for it fails its test instead of hanging it.
class HeldFiles : public kez::SystemFileOperations
{
public:
    // Holds the moves while it lives.
    class Hold
    {
    public:
        explicit Hold(HeldFiles &files)
            : m_files(files)
        {
            const std::lock_guard lock(m_files.m_mutex);
            m_files.m_holding = true;
            m_files.m_held = 0;
        }
        ~Hold()
        {
            {
                const std::lock_guard lock(m_files.m_mutex);
                m_files.m_holding = false;
            }
            m_files.m_released.notify_all();
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        HeldFiles &m_files;
    };

    [[nodiscard]] Hold hold() { return Hold(*this); }
    // The moves held since the last hold began.
    [[nodiscard]] int held() const { return m_held; }
    // The files whose identity was looked at on the window's thread, which must never wait on one.
    [[nodiscard]] int identitiesOnWindowThread() const { return m_identitiesOnWindowThread; }

    [[nodiscard]] std::optional<kez::FileIdentity> identity(const QString &path,
                                                            kez::Links links) const override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_identitiesOnWindowThread;
        return SystemFileOperations::identity(path, links);
    }

    [[nodiscard]] kez::RenameStatus renameNoReplace(const QString &from, const QString &to,
                                                    kez::PathForm form) override
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_holding) {
                ++m_held;
                m_released.wait_for(lock, std::chrono::seconds(10), [this] { return !m_holding; });
            }
        }
        return SystemFileOperations::renameNoReplace(from, to, form);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    std::atomic_int m_held = 0;
    mutable std::atomic_int m_identitiesOnWindowThread = 0;
};

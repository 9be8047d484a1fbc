#pragma once

#include "problem.h"

#include <QByteArray>

#include <exception>

namespace kez {

// A problem thrown from deep inside a reader, whose libraries throw anyway. It never leaves the
// reader's worker: the job's boundary (problemOf, WorkerJobs) hands the problem on as a value.
class Failure : public std::exception
{
public:
    explicit Failure(Problem problem)
        : m_problem(std::move(problem))
        , m_utf8(problemText(m_problem).toUtf8())
    {
    }

    const Problem &problem() const noexcept { return m_problem; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Problem m_problem;
    QByteArray m_utf8;
};

// Abandons a job without any message, for operations the user has already cancelled.
class SilentCancel : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation cancelled"; }
};

} // namespace kez

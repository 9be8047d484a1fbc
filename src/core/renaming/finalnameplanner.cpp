#include "finalnameplanner.h"

namespace kez {

FinalNamePlanner::FinalNamePlanner(const FileOperations &files, QObject *parent,
                                   std::chrono::milliseconds lookAgainEvery)
    : QObject(parent)
    , m_files(files)
{
    // One question at a time: the folder is looked at in turn, never by several threads at once.
    m_pool.setMaxThreadCount(1);
    m_lookAgain.setInterval(lookAgainEvery);
    connect(&m_lookAgain, &QTimer::timeout, this, &FinalNamePlanner::lookAgain);
}

FinalNamePlanner::~FinalNamePlanner()
{
    m_requests.cancel();
    m_pool.waitForDone();
}

void FinalNamePlanner::ask(const QString &photoPath, const NewName &newName, CompanionFiles companions)
{
    m_question = Question{photoPath, newName, companions};
    put(*m_question, false);
}

void FinalNamePlanner::forget()
{
    m_requests.cancel();
    m_question.reset();
    m_working = false;
}

void FinalNamePlanner::follow(bool on)
{
    if (on)
        m_lookAgain.start();
    else
        m_lookAgain.stop();
}

void FinalNamePlanner::lookAgain()
{
    if (m_question && !m_working)
        put(*m_question, true);
}

void FinalNamePlanner::put(const Question &question, bool again)
{
    m_working = true;
    m_jobs.run(
        m_pool,
        [this, question] {
            return planRename(m_files, question.photoPath, question.newName, std::nullopt, LongestName::Ask,
                              question.companions);
        },
        [this, again](Outcome<RenamePlan> outcome) {
            m_working = false;
            // A plan that could not be made is refused with the problem, as Return would be.
            RenamePlan planned = outcome.ok() ? std::move(outcome.value())
                                              : RenamePlan{.moves = {}, .refusal = outcome.problem()};
            if (again && planned == m_given)
                return;
            m_given = planned;
            emit answered(planned);
        },
        {.stop = m_requests.next()});
}

} // namespace kez

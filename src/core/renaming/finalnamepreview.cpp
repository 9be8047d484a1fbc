/*
 * Plans a photo's new name on a single worker thread and emits the answer on the thread this
 * object lives in. ask and the timer's lookAgain both go through put, which drops waiting work and
 * takes a new serial for the plan it starts.
 */
#include "finalnamepreview.h"

namespace kez {

FinalNamePreview::FinalNamePreview(const FileOperations &files, QObject *parent,
                                   std::chrono::milliseconds lookAgainEvery)
    : QObject(parent)
    , m_files(files)
{
    // One question at a time: the folder is looked at in turn, never by several threads at once.
    m_pool.setMaxThreadCount(1);
    m_lookAgain.setInterval(lookAgainEvery);
    connect(&m_lookAgain, &QTimer::timeout, this, &FinalNamePreview::lookAgain);
}

FinalNamePreview::~FinalNamePreview()
{
    // clear drops only work not yet started; a running plan still uses m_files and this, so it is
    // waited for.
    m_pool.clear();
    m_pool.waitForDone();
}

void FinalNamePreview::ask(const QString &photoPath, const NewName &newName, CompanionFiles companions)
{
    m_question = Question{photoPath, newName, companions};
    put(*m_question, false);
}

void FinalNamePreview::forget()
{
    m_pool.clear();
    // A plan already running cannot be dropped, so its serial is outdated instead.
    ++m_latest;
    m_question.reset();
    m_working = false;
}

void FinalNamePreview::follow(bool on)
{
    if (on)
        m_lookAgain.start();
    else
        m_lookAgain.stop();
}

void FinalNamePreview::lookAgain()
{
    // put outdates the running plan, so without the m_working test a folder slower than the
    // interval would never get an answer.
    if (m_question && !m_working)
        put(*m_question, true);
}

void FinalNamePreview::put(const Question &question, bool again)
{
    m_pool.clear();
    const quint64 serial = ++m_latest;
    m_working = true;
    m_pool.start([this, serial, again, question] {
        RenamePlan planned = planRename(m_files, question.photoPath, question.newName, std::nullopt,
                                        LongestName::Ask, question.companions);
        QMetaObject::invokeMethod(
            this,
            [this, serial, again, planned = std::move(planned)] {
                // Returns before m_working is cleared, since a newer question may still be in
                // work.
                if (serial != m_latest)
                    return;
                m_working = false;
                if (again && planned == m_given)
                    return;
                m_given = planned;
                emit answered(planned);
            },
            Qt::QueuedConnection);
    });
}

} // namespace kez

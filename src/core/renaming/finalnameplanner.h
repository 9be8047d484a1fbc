#pragma once

#include "photorename.h"
#include "workerjobs.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <optional>

namespace kez {

// Works out, off the UI thread, the name Return would give the photo, so that typing never waits
// on a slow folder. Only the answer to the latest question is ever given: answers to questions
// asked since are dropped.
class FinalNamePlanner : public QObject
{
    Q_OBJECT

public:
    explicit FinalNamePlanner(const FileOperations &files, QObject *parent = nullptr,
                              std::chrono::milliseconds lookAgainEvery = std::chrono::seconds(1));
    // Waits for a question being worked on: it looks at the file operations, which may go with it.
    ~FinalNamePlanner() override;

    // Asks for the name the photo would get, and what of its companions; a question not started
    // yet is dropped.
    void ask(const QString &photoPath, const NewName &newName,
             CompanionFiles companions = CompanionFiles::Ignored);
    // Drops every question asked so far: none of them is answered.
    void forget();
    // While on, the latest question is worked out again every so often, and answered again when
    // the folder has changed the answer: a name taken or freed since, the photo gone. A question
    // held up by a slow folder is not asked again until it is answered.
    void follow(bool on);

signals:
    void answered(const kez::RenamePlan &planned);

private:
    struct Question
    {
        QString photoPath;
        NewName newName;
        CompanionFiles companions;
    };

    // Works the question out on the worker; again: it was answered before, so an unchanged
    // answer is not given again.
    void put(const Question &question, bool again);
    void lookAgain();

    const FileOperations &m_files;
    QThreadPool m_pool;
    Requests m_requests;
    WorkerJobs m_jobs{this};
    std::optional<Question> m_question; // the latest question, until it is forgotten
    bool m_working = false;             // the latest question is being worked out
    std::optional<RenamePlan> m_given;  // the answer given to it last
    QTimer m_lookAgain;
};

} // namespace kez

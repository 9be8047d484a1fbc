#pragma once

#include "photorename.h"

#include <QObject>
#include <QThreadPool>

namespace kez {

// Works out, off the UI thread, the name Return would give the photo, so that typing never waits
// on a slow folder. Only the answer to the latest question is ever given: answers to questions
// asked since are dropped.
class FinalNamePreview : public QObject
{
    Q_OBJECT

public:
    explicit FinalNamePreview(const FileOperations &files, QObject *parent = nullptr);
    // Waits for a question being worked on: it looks at the file operations, which may go with it.
    ~FinalNamePreview() override;

    // Asks for the name the photo would get; a question not started yet is dropped.
    void ask(const QString &photoPath, const NewName &newName);
    // Drops every question asked so far: none of them is answered.
    void forget();

signals:
    void answered(const kez::RenameResult &planned);

private:
    const FileOperations &m_files;
    QThreadPool m_pool;
    quint64 m_latest = 0;
};

} // namespace kez

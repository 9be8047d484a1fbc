#include "finalnamepreview.h"

namespace kez {

FinalNamePreview::FinalNamePreview(const FileOperations &files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
    // One question at a time: the folder is looked at in turn, never by several threads at once.
    m_pool.setMaxThreadCount(1);
}

FinalNamePreview::~FinalNamePreview()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void FinalNamePreview::ask(const QString &photoPath, const NewName &newName)
{
    m_pool.clear();
    const quint64 question = ++m_latest;
    m_pool.start([this, question, photoPath, newName] {
        RenameResult planned = plannedRename(m_files, photoPath, newName);
        QMetaObject::invokeMethod(
            this,
            [this, question, planned = std::move(planned)] {
                if (question == m_latest)
                    emit answered(planned);
            },
            Qt::QueuedConnection);
    });
}

void FinalNamePreview::forget()
{
    m_pool.clear();
    ++m_latest;
}

} // namespace kez

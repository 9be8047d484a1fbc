#include "listsaver.h"

#include <exception>
#include <utility>

namespace kez {

ListSaver::ListSaver(QObject *parent, Writer write)
    : QObject(parent)
    , m_write(write ? std::move(write)
                    : [](const QString &fileName, const ListSnapshot &entries) { entries.save(fileName); })
{
    m_worker.setMaxThreadCount(1);
}

ListSaver::~ListSaver()
{
    m_worker.waitForDone();
}

void ListSaver::save(const QString &fileName, ListSnapshot entries, Done done)
{
    ++m_saving;
    m_worker.start([this, fileName, entries = std::move(entries), done = std::move(done)] {
        std::optional<Failure> failure;
        // Nothing may escape into the pool.
        try {
            m_write(fileName, entries);
        } catch (const Failure &caught) {
            failure = caught;
        } catch (const std::exception &caught) {
            failure = Failure(QString::fromUtf8(caught.what()));
        }
        QMetaObject::invokeMethod(
            this,
            [this, done, failure] {
                --m_saving;
                done(failure);
            },
            Qt::QueuedConnection);
    });
}

} // namespace kez

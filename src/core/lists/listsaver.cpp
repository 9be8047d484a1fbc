/*
 * Queues each snapshot for a one-thread pool to write, counting it as pending until its outcome
 * comes back.
 */
#include "listsaver.h"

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
    // Needed here: members go in reverse order, so m_jobs would be destroyed before m_worker, with
    // writes still running.
    m_worker.waitForDone();
}

void ListSaver::save(const QString &fileName, ListSnapshot entries, Done done)
{
    ++m_saving;
    m_jobs.run(
        m_worker, [this, fileName, entries = std::move(entries)] { m_write(fileName, entries); },
        [this, done = std::move(done)](const Outcome<Nothing> &outcome) {
            // Lowered before done runs, so that saving() is already false there after the last
            // save.
            --m_saving;
            done(outcome.ok() ? std::nullopt : std::optional(outcome.problem()));
        });
}

} // namespace kez

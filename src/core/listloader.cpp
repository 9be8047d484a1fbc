/*
 * Runs list-file reads on a thread pool and brings each outcome back to the loader's own thread by
 * a queued call. The serial number and the loading flag decide there whether the outcome is still
 * wanted; the stop token only lets a worker give up early. Neither field is locked, so load() and
 * abandon() belong on that thread too.
 */
#include "listloader.h"

#include "filemessages.h"

namespace kez {

PhotoList readListFileTwice(const QString &fileName, std::stop_token stop)
{
    try {
        return PhotoList::fromListFile(fileName, stop);
    } catch (const Failure &) {
        // Qt already hands the name to the system in the system's own encoding, so there is no
        // other name to try.
        return PhotoList::fromListFile(fileName, stop);
    }
}

ListLoader::ListLoader(QObject *parent, Reader read)
    : QObject(parent)
    , m_read(std::move(read))
{
    m_pool.setMaxThreadCount(maxWorkers);
}

ListLoader::~ListLoader()
{
    abandon();
    m_pool.waitForDone();
}

void ListLoader::load(const QString &fileName, Done done)
{
    abandon();
    m_loading = true;
    const quint64 serial = ++m_latest;
    m_pool.start([this, serial, fileName, stop = m_stop.get_token(), done = std::move(done)] {
        std::optional<Outcome> outcome;
        try {
            outcome.emplace(m_read(fileName, stop));
        } catch (const SilentCancel &) {
            return;
        } catch (const Failure &failure) {
            outcome.emplace(failure);
        } catch (const std::bad_alloc &) {
            outcome.emplace(
                Failure(QStringLiteral("The list file \"%1\" does not fit in memory").arg(fileName)));
        } catch (const std::exception &error) {
            outcome.emplace(Failure(unableToOpen(fileName), QString::fromLocal8Bit(error.what())));
        }
        QMetaObject::invokeMethod(
            this,
            [this, serial, done, outcome = std::move(*outcome)]() mutable {
                // A stop can come after the outcome was queued. A newer load() has raised m_latest
                // by then; abandon() leaves the serial as it was, so the flag is needed too.
                if (serial != m_latest || !m_loading)
                    return;
                m_loading = false;
                done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void ListLoader::abandon()
{
    m_stop.request_stop();
    // A stop source stays stopped once asked, so the next load needs a new one.
    m_stop = std::stop_source();
    m_loading = false;
}

} // namespace kez

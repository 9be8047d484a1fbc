#pragma once

#include "failure.h"
#include "photolist.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <stop_token>
#include <variant>

namespace kez {

// Reads a list file into a photo list, a second time when the first fails, for a file that
// another program held for a moment; throws as the second read does.
[[nodiscard]] PhotoList readListFileTwice(const QString &fileName, std::stop_token stop);

// Reads list files on workers, so that neither a long list nor one on a stalled share holds up
// the window. Only the latest load counts: a new one, or abandon(), stops the one under way at
// its next entry, and its outcome is never handed over.
class ListLoader : public QObject
{
    Q_OBJECT

public:
    // The list read, or why it could not be.
    using Outcome = std::variant<PhotoList, Failure>;
    using Done = std::function<void(Outcome outcome)>;
    // How a list file is read: readListFileTwice, or in tests a stand-in that takes its time.
    using Reader = std::function<PhotoList(const QString &fileName, std::stop_token stop)>;

    explicit ListLoader(QObject *parent = nullptr, Reader read = readListFileTwice);
    // Stops the loads under way and waits for their workers, which hand their outcome here.
    ~ListLoader() override;

    // Reads the list file on a worker and hands done the outcome on this object's thread.
    void load(const QString &fileName, Done done);
    // Stops the load under way, if any: its outcome is not handed over.
    void abandon();
    // From load() until its outcome is handed over or it is abandoned.
    [[nodiscard]] bool loading() const { return m_loading; }

private:
    // Each load on a worker of its own, so that one held up by a stalled share, which no stop
    // reaches while the system reads, never holds up the next; past this many held up at once,
    // the next waits.
    static constexpr int maxWorkers = 8;

    Reader m_read;
    QThreadPool m_pool;
    std::stop_source m_stop;
    quint64 m_latest = 0;
    bool m_loading = false;
};

} // namespace kez

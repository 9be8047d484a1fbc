#pragma once

#include "photolist.h"
#include "problem.h"
#include "workerjobs.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace kez {

// Writes lists on a worker, so that a long list or one on a stalled share never holds up the
// window. Each save writes the entries as they stood when it was asked for, whatever the list
// does meanwhile; saves run one after another in the order asked, so that of two saves to one
// file the later one is what the file holds.
class ListSaver : public QObject
{
    Q_OBJECT

public:
    // How a list is written: ListSnapshot::save when none is given, or in tests a stand-in that
    // takes its time.
    using Writer = std::function<void(const QString &fileName, const ListSnapshot &entries)>;
    // Takes the end of a save on this object's thread: the problem to tell, if any.
    using Done = std::function<void(std::optional<Problem> problem)>;

    explicit ListSaver(QObject *parent = nullptr, Writer write = {});
    // Waits for the saves asked for: a list the user saved is written before the program ends.
    ~ListSaver() override;

    void save(const QString &fileName, ListSnapshot entries, Done done);
    // From save() until the end of the last save asked for is handed over.
    [[nodiscard]] bool saving() const { return m_saving > 0; }

private:
    Writer m_write;
    QThreadPool m_worker;
    WorkerJobs m_jobs{this};
    int m_saving = 0;
};

} // namespace kez

/*
 * Puts the photo list in order of date taken when the menu item is triggered. The session's list
 * goes to m_dates, whose progress drives a status bar gauge and whose finished dates go back to
 * the session for the reordering. A list read that begins meanwhile abandons the dates.
 */
#include "datesortcommand.h"

#include "listreading.h"

#include <QAction>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <memory>

DateSortCommand::DateSortCommand(QAction *item, QMainWindow *window, kez::RenamingSession &session,
                                 ListReading &reading, const kez::FileOperations &files, HandlerGuard guard)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_reading(reading)
    , m_guard(std::move(guard))
    , m_dates([&files](const QString &path) { return kez::readTakenDate(files, path); }, this)
{
    connect(item, &QAction::triggered, this, [this] { m_guard([this] { sort(); }); });
    // A list read meanwhile replaces the list or adds to it: the dates read would sort too few.
    connect(&reading, &ListReading::listCommandsEnabled, this, [this, item](bool enabled) {
        item->setEnabled(enabled);
        if (!enabled && m_dates.reading()) {
            m_dates.abandon();
            showProgress(0, 0);
        }
    });
}

void DateSortCommand::sortAfterNextRead()
{
    // The handler needs its own connection to disconnect it, but connect() returns that only after
    // the lambda is made, so both share it through a pointer.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&m_reading, &ListReading::listCommandsEnabled, this, [this, connection](bool enabled) {
            // False marks a read beginning; the sort waits for the true that follows, then runs
            // once.
            if (!enabled)
                return;
            disconnect(*connection);
            m_guard([this] { sort(); });
        });
}

void DateSortCommand::sort()
{
    m_dates.start(
        m_session.list(),
        [this](qsizetype read, qsizetype total) { m_guard([&] { showProgress(read, total); }); },
        [this](const kez::TakenDates &dates) { m_guard([&] { sorted(dates); }); });
}

void DateSortCommand::showProgress(qsizetype read, qsizetype total)
{
    // The last step hides the bar, since read equals total; so does (0, 0), as 0 < 0 is false
    // whatever longList is.
    const bool shown = total >= longList && read < total;
    if (!shown) {
        if (m_progress)
            m_window->statusBar()->hide();
        return;
    }
    // Made at the first long read and reused afterwards.
    if (!m_progress) {
        m_progress = new QProgressBar(m_window);
        m_progress->setFormat(tr("Reading the dates taken: %p%"));
        m_window->statusBar()->addPermanentWidget(m_progress, 1);
    }
    m_progress->setMaximum(int(total));
    m_progress->setValue(int(read));
    m_window->statusBar()->show();
}

void DateSortCommand::sorted(const kez::TakenDates &dates)
{
    showProgress(0, 0);
    m_session.sortByDate(dates);
}

#pragma once

#include "datesort.h"
#include "handlerguard.h"
#include "renamingsession.h"

#include <QObject>

class ListReading;
class QAction;
class QMainWindow;
class QProgressBar;

// "Sort by date taken": the List menu's item, off while a list is read, puts the list in the order
// its photos were taken. The dates are read on workers; meanwhile the window stays at hand, and a
// long list's progress shows in the status bar.
class DateSortCommand : public QObject
{
    Q_OBJECT

public:
    // A child of window, which holds reading and, as long as it lives, session and files.
    DateSortCommand(QAction *item, QMainWindow *window, kez::RenamingSession &session, ListReading &reading,
                    const kez::FileOperations &files, HandlerGuard guard);

    // Sorts the list once the read about to start has ended, as --by-date asks of the photos the
    // command line names.
    void sortAfterNextRead();

private:
    void sort();
    void showProgress(qsizetype read, qsizetype total);
    void sorted(const kez::TakenDates &dates);

    // Lists shorter than this are read in a moment: no bar comes and goes.
    static constexpr qsizetype longList = 500;

    QMainWindow *m_window;
    kez::RenamingSession &m_session;
    ListReading &m_reading;
    HandlerGuard m_guard;
    kez::DateSort m_dates;
    QProgressBar *m_progress = nullptr;
};

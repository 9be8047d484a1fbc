#pragma once

#include "handlerguard.h"
#include "listloader.h"
#include "renamingsession.h"

#include <QObject>

#include <functional>

class PhotoListView;

// Lists and the photos the command line names, read on a worker and put into the session's list
// as they come, the list box telling meanwhile what is read and how many photos have come. While a
// read is under way the window works on the list on view, but what would add to it or save it
// waits (see listCommandsEnabled). Nothing here waits on a file.
class ListReading : public QObject
{
    Q_OBJECT

public:
    using Tell = std::function<void(const kez::UserMessage &message)>;

    ListReading(PhotoListView *box, kez::RenamingSession &session, HandlerGuard guard, Tell tell);

    // From the start of a read until its end, or until it is stopped.
    [[nodiscard]] bool loading() const { return m_loader.loading(); }
    // Reads a list file whose entries replace the list: the first batch replaces it (see
    // listReplaced) and the others are appended. Then runs after the last, or after the problem
    // went to the error box (a failure part-way leaves the entries read). Loading again starts
    // over with the new file.
    void loadList(const QString &fileName, const std::function<void()> &then = {});
    // Opens what the command line names, in the system's bytes: the list file, then the photos,
    // which a worker looks at and whose folders it reads, added as "Add images..." adds them (see
    // namedPhotosCame). The paths that could not be opened are told in one box at the end, and
    // on standard error.
    void openFromCommandLine(const QByteArray &listFile, const QList<QByteArray> &paths);
    // Stops the read under way: nothing more of it reaches the list, nor runs then.
    void stop();

signals:
    // Off at the start of a read, on at its end or stop: "Add images...", drops and "Save
    // list..." wait for a read that is to replace the list or add to it.
    void listCommandsEnabled(bool enabled);
    // A list loaded has replaced the list with its first entries.
    void listReplaced();
    // The first of the photos the command line names are in the list.
    void namedPhotosCame();
    // The command line's photos are read, and none was found.
    void noNamedPhotos();

private:
    // Reads the named photos; problems are those found in the names already.
    void openPhotos(const QList<QByteArray> &paths, const QStringList &problems);
    void takeLoadedList(kez::PhotoList batch, bool first);
    void takeNamedPhotos(const kez::PhotoList &batch, bool first);
    // Tells the named paths that could not be opened.
    void tellProblems(const QStringList &problems);
    // A read begins: reading is what the list box says it reads meanwhile.
    void begin(const QString &reading);
    void end();
    // Counts the entries a read has handed over, in the list box's notice.
    void countRead(qsizetype entries);

    PhotoListView *m_box;
    kez::RenamingSession &m_session;
    HandlerGuard m_guard;
    Tell m_tell;
    kez::ListLoader m_loader;
    QString m_reading;    // what the read under way reads, as the list box says
    qsizetype m_read = 0; // the entries it has handed over
};

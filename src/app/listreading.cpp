/*
 * Fills the session's list from a list file, from photos named on the command line, or from the
 * first and then the second. A read starts with begin(), takes its batches through countRead()
 * into the session, and finishes with end(), which gives the list commands back. Failures are
 * gathered as text or problems and told once the read is over.
 */
#include "listreading.h"

#include "commandlinephotos.h"
#include "photolistview.h"

#include <cstdio>
#include <utility>

namespace {

// The problems as the user reads them, one a line.
QStringList texts(const QList<kez::Problem> &problems)
{
    QStringList lines;
    for (const kez::Problem &problem : problems)
        lines.append(kez::problemText(problem));
    return lines;
}

} // namespace

ListReading::ListReading(PhotoListView *box, kez::RenamingSession &session, HandlerGuard guard, Tell tell)
    : m_box(box)
    , m_session(session)
    , m_guard(std::move(guard))
    , m_tell(std::move(tell))
{
}

void ListReading::loadList(const QString &fileName, const std::function<void()> &then)
{
    begin(tr("Reading list…"));
    m_loader.load(
        fileName,
        [this](kez::PhotoList batch, bool first) {
            m_guard([&] { takeLoadedList(std::move(batch), first); });
        },
        [this, then](std::optional<kez::Problem> problem) {
            // Outside the guard and before the message, so that the list commands are back
            // whatever the telling does. The message and then have a guard each: then runs after a
            // failed load too, which is how named photos still open when the list file does not.
            end();
            m_guard([&] {
                if (problem)
                    m_tell(kez::messageFor(*problem));
            });
            if (then)
                m_guard(then);
        });
}

void ListReading::takeLoadedList(kez::PhotoList batch, bool first)
{
    // Counted before the batch is moved from below.
    countRead(batch.count());
    // The old list gives way only to the first batch: a load that fails before it leaves the list
    // as it was.
    if (!first) {
        m_session.append(batch);
        return;
    }
    m_session.replace(std::move(batch));
    emit listReplaced();
}

void ListReading::openFromCommandLine(const QByteArray &listFile, const QList<QByteArray> &paths)
{
    // The list file's name alone: no file is looked at here.
    const kez::CommandLinePhotos named = kez::photosToOpen(listFile, {});
    // Problems with the list file's name are not told yet; they travel along and are told together
    // with those of the photos.
    if (named.listFile.isEmpty())
        openPhotos(paths, texts(named.problems));
    else
        loadList(named.listFile,
                 [this, paths, problems = texts(named.problems)] { openPhotos(paths, problems); });
}

void ListReading::openPhotos(const QList<QByteArray> &paths, const QStringList &problems)
{
    begin(tr("Reading photos…"));
    // Holds a copy of the paths and nothing of this object, so the reading itself touches neither
    // session nor window.
    const kez::ListLoader::Read read = [paths](std::stop_token stop, const kez::ListLoader::Deliver &deliver) {
        kez::EntryBatches batches(deliver);
        const QStringList found = texts(kez::readPhotosToOpen(
            paths, [&batches](const QString &photo) { batches.add(photo); }, stop));
        // Hands on the photos still waiting in a batch that did not fill up.
        batches.flush();
        return found.isEmpty() ? std::nullopt
                               : std::optional(kez::Problem{.reason = kez::Reason::SomeFilesNotOpened,
                                                            .detail = found.join(u'\n')});
    };
    m_loader.start(
        read, [this](kez::PhotoList batch, bool first) { m_guard([&] { takeNamedPhotos(batch, first); }); },
        [this, problems](std::optional<kez::Problem> problem) {
            // Taken before end(), whose signal could lead to another read and so to begin(), which
            // sets the count to zero.
            const bool noPhotos = m_read == 0;
            end();
            if (noPhotos)
                emit noNamedPhotos();
            QStringList told = problems;
            // The details replace the problem's own text where there are any, since tellProblems()
            // puts the same general reason over them all.
            if (problem) {
                const QString details = kez::problemDetails(*problem);
                told.append(details.isEmpty() ? kez::problemText(*problem) : details);
            }
            m_guard([&] { tellProblems(told); });
        });
}

void ListReading::takeNamedPhotos(const kez::PhotoList &batch, bool first)
{
    // Counts what was read, not what is added: naming only photos already listed adds none, yet
    // does not count as having found no photos.
    countRead(batch.count());
    m_session.append(m_session.list().notListed(batch));
    // Sent after the append, so that a slot finds the new photos in the session.
    if (first)
        emit namedPhotosCame();
}

void ListReading::tellProblems(const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    // Told where the program was started too, as a command-line program tells them.
    for (const QString &problem : problems)
        std::fprintf(stderr, "kez-photo-voreruz: %s\n", qPrintable(problem));
    m_tell(kez::messageFor({.reason = kez::Reason::SomeFilesNotOpened, .detail = problems.join(u'\n')}));
}

void ListReading::stop()
{
    // Calls end() itself rather than leave the cursor, the notice and the commands to the read's
    // own finish.
    m_loader.abandon();
    end();
}

void ListReading::begin(const QString &reading)
{
    m_reading = reading;
    m_read = 0;
    // The list box says that another list is on its way; its own entries stay at hand.
    m_box->viewport()->setCursor(Qt::BusyCursor);
    m_box->setNotice(m_reading);
    emit listCommandsEnabled(false);
}

void ListReading::end()
{
    m_box->viewport()->unsetCursor();
    m_box->setNotice({});
    emit listCommandsEnabled(true);
}

void ListReading::countRead(qsizetype entries)
{
    // Batches of 200 and 50 photos make the notice end in "200 photos", then "250 photos".
    m_read += entries;
    m_box->setNotice(
        tr("%1 %L2 %3").arg(m_reading).arg(m_read).arg(m_read == 1 ? tr("photo") : tr("photos")));
}

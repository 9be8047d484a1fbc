#include "renamingsession.h"

#include "pathrules.h"

namespace kez {

RenamingSession::RenamingSession(FileOperations &files, ReadyPicture ready)
    : m_files(files)
    , m_ready(std::move(ready))
{
}

void RenamingSession::clear()
{
    m_photos.clear();
    forgetCurrent();
}

bool RenamingSession::takeSelected()
{
    const qsizetype selected = list().selection();
    if (selected < 0)
        return false;
    m_current = {
        .path = list().text(selected), .namesFile = list().namesFile(selected), .stamp = std::nullopt};
    return true;
}

void RenamingSession::forgetCurrent()
{
    m_current = {};
}

void RenamingSession::onView(const std::optional<FileStamp> &stamp)
{
    m_current.picture = Picture::Shown;
    m_current.stamp = stamp;
}

void RenamingSession::awaitPicture(bool tellFailure)
{
    m_current.picture = Picture::Awaited;
    m_current.stamp.reset();
    m_current.preview = false;
    m_current.tellFailure = tellFailure;
}

bool RenamingSession::shows(const QString &path, const std::optional<FileStamp> &stamp) const
{
    return m_current.picture == Picture::Shown && m_current.path == path && m_current.stamp == stamp;
}

RenameOutcome RenamingSession::rename(const NewName &newName, bool dropRenamed, CompanionFiles companions)
{
    return runNow(renameJob(newName, dropRenamed, companions));
}

RenameOutcome RenamingSession::undo()
{
    return runNow(undoJob());
}

RenameOutcome RenamingSession::redo(bool dropRenamed)
{
    return runNow(redoJob(dropRenamed));
}

RenameOutcome RenamingSession::runNow(const std::optional<RenameJob> &job)
{
    return job ? finish(*job, carryOut(m_files, *job)) : RenameOutcome{};
}

std::optional<RenameJob> RenamingSession::renameJob(const NewName &newName, bool dropRenamed,
                                                    CompanionFiles companions) const
{
    if (list().selection() < 0 || newName.name.isEmpty())
        return std::nullopt;
    RenameJob job;
    job.photo = m_current.path;
    job.namesFile = m_current.namesFile;
    job.newName = newName;
    job.companions = companions;
    // The name was typed for the picture on view, not for a file that has taken its place since;
    // a file touched, edited or linked is still that one.
    if (m_current.picture == Picture::Shown && m_current.stamp)
        job.shown = m_current.stamp->identity();
    job.entry = list().firstEntry(m_current.path);
    job.dropRenamed = dropRenamed;
    if (dropRenamed && companions == CompanionFiles::Moved)
        job.listed = listedCompanions(m_current.path);
    return job;
}

std::optional<RenameJob> RenamingSession::undoJob() const
{
    const RenameRecord *last = m_history.toUndo();
    if (!last)
        return std::nullopt;
    RenameJob job;
    job.kind = RenameJob::Kind::Undo;
    job.moves = reversed(last->moves);
    return job;
}

std::optional<RenameJob> RenamingSession::redoJob(bool dropRenamed) const
{
    const RenameRecord *last = m_history.toRedo();
    if (!last)
        return std::nullopt;
    RenameJob job;
    job.kind = RenameJob::Kind::Redo;
    job.moves = last->moves;
    job.entry = last->entry;
    job.companionEntries = last->companionEntries;
    job.dropRenamed = dropRenamed;
    if (dropRenamed && last->moves.size() > 1)
        job.listed = listedCompanions(last->moves.first().from);
    return job;
}

QList<PhotoList::Named> RenamingSession::listedCompanions(const QString &photo) const
{
    // Every companion's name begins with the photo's stem and a dot.
    return list().entriesNamedFrom(QString(baseName(photo) + u'.'));
}

RenameOutcome RenamingSession::finish(const RenameJob &job, const JobResult &done)
{
    const MovesResult &result = done.moves;
    switch (job.kind) {
    case RenameJob::Kind::Rename: {
        const bool onView = m_current.path == job.photo;
        if (onView)
            m_current.lookingAgain = false;
        if (result.kind == MovesResult::Kind::AnotherFile)
            return {onView ? RenameOutcome::Kind::LookAgain : RenameOutcome::Kind::Nothing, std::nullopt};
        if (!result.done()) {
            return {RenameOutcome::Kind::Refused,
                    movesFailed(Reason::RenameFailed, {}, result, job.companions == CompanionFiles::Moved)};
        }
        RenameRecord record{result.made, std::nullopt, {}};
        RenameOutcome outcome = onView ? moveOn(record, job, done) : stayOn(record, job, done);
        m_history.push(std::move(record));
        return outcome;
    }
    case RenameJob::Kind::Undo:
        return finishUndo(result, job.moves.size() > 1);
    case RenameJob::Kind::Redo: {
        if (!result.done()) {
            return {RenameOutcome::Kind::Refused,
                    movesFailed(Reason::CannotRedo, fileNamePart(job.moves.first().from), result,
                                job.moves.size() > 1)};
        }
        RenameRecord record{result.made, std::nullopt, {}};
        RenameOutcome outcome = moveOn(record, job, done);
        m_history.redone(std::move(record));
        return outcome;
    }
    }
    return {};
}

RenameOutcome RenamingSession::finishUndo(const MovesResult &result, bool group)
{
    const RenameRecord *last = m_history.toUndo();
    if (!last)
        return {};
    if (!result.done()) {
        return {RenameOutcome::Kind::Refused,
                movesFailed(Reason::CannotUndo, fileNamePart(last->moves.first().to), result, group)};
    }
    // Its entry goes back where it was; one that stayed in the list names the photo again.
    EntryHandle entry =
        last->removed && m_photos.restore(*last->removed) ? last->removed->handle() : last->entry;
    if (!list().positionOf(entry)) {
        // The list was cleared or replaced since: an entry of the photo's path stands for it.
        const QString &photo = last->moves.first().from;
        if (list().findFirst(photo) < 0)
            m_photos.append({photo});
        entry = list().firstEntry(photo);
    }
    // The companions' entries come back in their places too, unless the list is another now.
    QList<EntryHandle> companions;
    for (const RemovedEntry &removed : last->companionsRemoved) {
        if (m_photos.restore(removed))
            companions.append(removed.handle());
    }
    m_photos.select(*list().positionOf(entry));
    m_history.undone({reversed(result.made), std::nullopt, entry, {}, companions});
    return {RenameOutcome::Kind::Made, std::nullopt};
}

QString RenamingSession::undoName() const
{
    const RenameRecord *last = m_history.toUndo();
    return last ? fileNamePart(last->moves.first().to) : QString();
}

QString RenamingSession::redoName() const
{
    const RenameRecord *last = m_history.toRedo();
    return last ? fileNamePart(last->moves.first().from) : QString();
}

RenameOutcome RenamingSession::moveOn(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    if (!job.dropRenamed) {
        record.entry = job.entry;
        return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Step, 1};
    }
    takeOutCompanions(record, job, done);
    PhotoList::AfterRename after = m_photos.removeRenamed(job.entry);
    record.removed = std::move(after.removed);
    if (after.emptied)
        return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Clear};
    return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Step, after.step, true};
}

RenameOutcome RenamingSession::stayOn(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    if (!job.dropRenamed) {
        record.entry = job.entry;
        return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Stay};
    }
    const qsizetype selected = list().selection();
    const EntryHandle chosen = list().entryAt(selected);
    takeOutCompanions(record, job, done);
    PhotoList::AfterRename after = m_photos.removeRenamed(job.entry);
    record.removed = std::move(after.removed);
    // Taking the entry out selects the one to move on from; the user's own choice stands instead,
    // unless it was an entry taken out.
    if (selected < 0)
        m_photos.select(-1);
    else if (const std::optional<qsizetype> position = list().positionOf(chosen))
        m_photos.select(*position);
    return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Stay};
}

void RenamingSession::takeOutCompanions(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    // Those that came back with an undo, those the worker found under another spelling, and
    // every entry spelled as a companion's former path, one listed since the job began too.
    QList<EntryHandle> entries = job.companionEntries + done.companions;
    for (qsizetype i = 1; i < record.moves.size(); ++i)
        entries.append(list().entriesOf(record.moves[i].from));
    for (const EntryHandle &entry : entries) {
        if (std::optional<RemovedEntry> removed = m_photos.remove(entry))
            record.companionsRemoved.append(std::move(*removed));
    }
}

} // namespace kez

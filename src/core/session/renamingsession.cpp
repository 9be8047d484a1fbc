#include "renamingsession.h"

#include "pathrules.h"

namespace kez {

RenamingSession::RenamingSession(FileOperations &files, const PictureSource *pictures)
    : m_files(files)
    , m_onView(pictures)
{
}

void RenamingSession::clear()
{
    m_photos.clear();
    m_onView.forget();
}

ScreenUpdate RenamingSession::rename(const NewName &newName, bool dropRenamed, CompanionFiles companions)
{
    return runNow(renameJob(newName, dropRenamed, companions));
}

ScreenUpdate RenamingSession::undo()
{
    return runNow(undoJob());
}

ScreenUpdate RenamingSession::redo(bool dropRenamed)
{
    return runNow(redoJob(dropRenamed));
}

ScreenUpdate RenamingSession::runNow(const std::optional<RenameJob> &job)
{
    return job ? finish(*job, carryOut(m_files, *job)) : ScreenUpdate{};
}

std::optional<RenameJob> RenamingSession::renameJob(const NewName &newName, bool dropRenamed,
                                                    CompanionFiles companions) const
{
    if (list().selection() < 0 || newName.name.isEmpty())
        return std::nullopt;
    RenameJob job;
    job.photo = m_onView.path();
    job.namesFile = m_onView.namesFile();
    job.newName = newName;
    job.companions = companions;
    // The name was typed for the picture on view, not for a file that has taken its place since;
    // a file touched, edited or linked is still that one.
    job.shown = m_onView.shownFile();
    job.entry = list().firstEntry(m_onView.path());
    job.dropRenamed = dropRenamed;
    if (dropRenamed && companions == CompanionFiles::Moved)
        job.listed = listedCompanions(m_onView.path());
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

ScreenUpdate RenamingSession::finish(const RenameJob &job, const JobResult &done)
{
    const MovesResult &result = done.moves;
    switch (job.kind) {
    case RenameJob::Kind::Rename:
        return finishRename(job, done);
    case RenameJob::Kind::Undo:
        return finishUndo(result, job.moves.size() > 1);
    case RenameJob::Kind::Redo: {
        if (!result.done()) {
            return {.outcome = {RenameOutcome::Kind::Refused,
                                movesFailed(Reason::CannotRedo, fileNamePart(job.moves.first().from), result,
                                            job.moves.size() > 1)}};
        }
        RenameRecord record{result.made, std::nullopt, {}};
        ScreenUpdate update = moveOn(record, job, done);
        m_history.redone(std::move(record));
        return update;
    }
    }
    return {};
}

ScreenUpdate RenamingSession::finishRename(const RenameJob &job, const JobResult &done)
{
    const MovesResult &result = done.moves;
    const bool onView = m_onView.path() == job.photo;
    // Return was pressed again: the hint no longer asks to look again.
    const bool lookedAgain = onView && m_onView.lookingAgain();
    if (onView)
        m_onView.returnPressed();
    if (result.kind == MovesResult::Kind::AnotherFile) {
        if (!onView)
            return {};
        // The file that has taken the place of the one on view is shown instead, the hint says
        // why, the boxes keep what was typed, and Return renames it.
        return {.finalNameStale = true,
                .outcome = {.kind = RenameOutcome::Kind::LookAgain, .message = std::nullopt},
                .view = m_onView.lookAgain()};
    }
    if (!result.done()) {
        return {.finalNameStale = lookedAgain,
                .outcome = {RenameOutcome::Kind::Refused,
                            movesFailed(Reason::RenameFailed, {}, result, job.companions == CompanionFiles::Moved)}};
    }
    RenameRecord record{result.made, std::nullopt, {}};
    ScreenUpdate update;
    if (onView) {
        update = moveOn(record, job, done);
    } else {
        stayOn(record, job, done);
        update.outcome.kind = RenameOutcome::Kind::Made;
    }
    update.finalNameStale = update.finalNameStale || lookedAgain;
    m_history.push(std::move(record));
    return update;
}

ScreenUpdate RenamingSession::finishUndo(const MovesResult &result, bool group)
{
    const RenameRecord *last = m_history.toUndo();
    if (!last)
        return {};
    if (!result.done()) {
        return {.outcome = {RenameOutcome::Kind::Refused,
                            movesFailed(Reason::CannotUndo, fileNamePart(last->moves.first().to), result, group)}};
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
    const qsizetype position = *list().positionOf(entry);
    m_history.undone({reversed(result.made), std::nullopt, entry, {}, companions});
    ScreenUpdate update = bringUp(position, NameBox::Ready, Telling::Failure);
    update.outcome.kind = RenameOutcome::Kind::Made;
    return update;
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

ScreenUpdate RenamingSession::moveOn(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    ScreenUpdate update;
    if (!job.dropRenamed) {
        record.entry = job.entry;
        update = moveBy(1, NameBox::Ready, Telling::Failure);
    } else {
        takeOutCompanions(record, job, done);
        PhotoList::AfterRename after = m_photos.removeRenamed(job.entry);
        record.removed = std::move(after.removed);
        if (after.emptied) {
            update = forgetPhoto();
            update.listDone = true;
        } else {
            // A next photo that will not show is not told: the rename was made, and it must not
            // look as if it had failed.
            update = moveBy(after.step, NameBox::Ready, Telling::Quiet);
        }
    }
    update.outcome.kind = RenameOutcome::Kind::Made;
    return update;
}

void RenamingSession::stayOn(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    if (!job.dropRenamed) {
        record.entry = job.entry;
        return;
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

#include "renamingsession.h"

#include "pathrules.h"

namespace kez {

RenamingSession::RenamingSession(FileOperations &files, const PictureSource *pictures, TrashUser trashUser)
    : m_files(files)
    , m_trashUser(std::move(trashUser))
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

ScreenUpdate RenamingSession::trash(bool dropRenamed, CompanionFiles companions)
{
    return runNow(trashJob(dropRenamed, companions));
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
    RenameJob job = photoJob(RenameJob::Kind::Rename, dropRenamed, companions);
    job.newName = newName;
    return job;
}

std::optional<RenameJob> RenamingSession::trashJob(bool dropRenamed, CompanionFiles companions) const
{
    if (list().selection() < 0 || m_onView.path().isEmpty())
        return std::nullopt;
    return photoJob(RenameJob::Kind::Trash, dropRenamed, companions);
}

RenameJob RenamingSession::photoJob(RenameJob::Kind kind, bool dropRenamed, CompanionFiles companions) const
{
    RenameJob job;
    job.kind = kind;
    job.photo = m_onView.path();
    job.namesFile = m_onView.namesFile();
    job.companions = companions;
    // The name was typed for the picture on view, and the photo set aside for it, not for a file
    // that has taken its place since; a file touched, edited or linked is still that one.
    job.shown = m_onView.shownFile();
    job.trash = kind == RenameJob::Kind::Trash;
    job.trashUser = m_trashUser;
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
    job.trash = last->trash;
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
    job.trash = last->trash;
    job.trashUser = m_trashUser;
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
    case RenameJob::Kind::Trash:
        return finishPhoto(job, done);
    case RenameJob::Kind::Undo:
        return finishUndo(result, job.moves.size() > 1);
    case RenameJob::Kind::Redo: {
        if (!result.done()) {
            return {.outcome = {RenameOutcome::Kind::Refused,
                                movesFailed(job.trash ? Reason::CannotRedoTrash : Reason::CannotRedo,
                                            fileNamePart(job.moves.first().from), result, job.moves.size() > 1)}};
        }
        RenameRecord record{result.made, std::nullopt, {}};
        record.trash = job.trash;
        ScreenUpdate update = moveOn(record, job, done);
        m_history.redone(std::move(record));
        return update;
    }
    }
    return {};
}

ScreenUpdate RenamingSession::finishPhoto(const RenameJob &job, const JobResult &done)
{
    const MovesResult &result = done.moves;
    const bool onView = m_onView.path() == job.photo;
    // Return (or the trash key) was pressed again: the hint no longer asks to look again.
    const bool lookedAgain = onView && m_onView.lookingAgain();
    if (onView)
        m_onView.returnPressed();
    if (result.kind == MovesResult::Kind::AnotherFile) {
        if (!onView)
            return {};
        // The file that has taken the place of the one on view is shown instead, the hint says
        // why, the boxes keep what was typed, and Return renames it (or the trash key trashes it).
        return {.finalNameStale = true,
                .outcome = {.kind = RenameOutcome::Kind::LookAgain, .message = std::nullopt},
                .view = m_onView.lookAgain()};
    }
    const bool group = job.companions == CompanionFiles::Moved;
    if (!result.done() && job.trash) {
        return {.finalNameStale = lookedAgain,
                .outcome = {RenameOutcome::Kind::Refused,
                            movesFailed(Reason::TrashRefused, fileNamePart(job.photo), result, group)}};
    }
    if (!result.done()) {
        return {.finalNameStale = lookedAgain,
                .outcome = {RenameOutcome::Kind::Refused, movesFailed(Reason::RenameFailed, {}, result, group)}};
    }
    RenameRecord record{result.made, std::nullopt, {}};
    record.trash = job.trash;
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
                            movesFailed(last->trash ? Reason::CannotUndoTrash : Reason::CannotUndo, undoName(),
                                        result, group)}};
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
    m_history.undone({reversed(result.made), std::nullopt, entry, {}, companions, last->trash});
    ScreenUpdate update = bringUp(position, NameBox::Ready, Telling::Failure);
    update.outcome.kind = RenameOutcome::Kind::Made;
    return update;
}

QString RenamingSession::undoName() const
{
    const RenameRecord *last = m_history.toUndo();
    if (!last)
        return {};
    // A photo in the trash goes by its own name, not the one the trash gave it.
    return fileNamePart(last->trash ? last->moves.first().from : last->moves.first().to);
}

QString RenamingSession::redoName() const
{
    const RenameRecord *last = m_history.toRedo();
    return last ? fileNamePart(last->moves.first().from) : QString();
}

bool RenamingSession::undoesTrash() const
{
    const RenameRecord *last = m_history.toUndo();
    return last && last->trash;
}

bool RenamingSession::redoesTrash() const
{
    const RenameRecord *last = m_history.toRedo();
    return last && last->trash;
}

ScreenUpdate RenamingSession::moveOn(RenameRecord &record, const RenameJob &job, const JobResult &done)
{
    ScreenUpdate update;
    // A photo in the trash is no longer one to name: its entry goes whatever the option says.
    if (!job.dropRenamed && !job.trash) {
        record.entry = job.entry;
        update = moveBy(1, NameBox::Ready, Telling::Failure);
    } else {
        if (job.dropRenamed)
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
    if (!job.dropRenamed && !job.trash) {
        record.entry = job.entry;
        return;
    }
    const qsizetype selected = list().selection();
    const EntryHandle chosen = list().entryAt(selected);
    if (job.dropRenamed)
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

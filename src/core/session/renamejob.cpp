#include "renamejob.h"

#include "companions.h"
#include "pathrules.h"
#include "trashmove.h"

namespace kez {

namespace {

MovesResult movesOf(FileOperations &files, const RenameJob &job)
{
    const bool ofPhoto = job.kind == RenameJob::Kind::Rename || job.kind == RenameJob::Kind::Trash;
    if (ofPhoto && !job.namesFile) {
        return {MovesResult::Kind::Failed, {}, Problem{.reason = Reason::EntryNamesNoFile}};
    }
    switch (job.kind) {
    case RenameJob::Kind::Rename:
        return renamePhoto(files, job.photo, job.newName, job.shown, job.companions);
    case RenameJob::Kind::Trash:
        return trashPhoto(files, job.trashUser, job.photo, job.shown, job.companions);
    case RenameJob::Kind::Undo:
        // The moves out of the trash are those that undo the ones into it.
        return job.trash ? restoreFromTrash(files, reversed(job.moves)) : commitMoves(files, job.moves);
    case RenameJob::Kind::Redo:
        return job.trash ? trashAgain(files, job.trashUser, job.moves) : commitMoves(files, job.moves);
    }
    return {};
}

// The entries among listed that are one of the companions moved: spelled as its former path, or
// found by sameFile (the entry's position in listed, the move) to be the very file moved.
template <typename SameFile>
QList<EntryHandle> companionsAmong(const QList<PhotoList::Named> &listed, const QList<FileMove> &made,
                                   SameFile sameFile)
{
    QList<EntryHandle> found;
    for (qsizetype n = 0; n < listed.size(); ++n) {
        const PhotoList::Named &named = listed[n];
        const QString name = fileNamePart(named.text);
        for (qsizetype i = 1; i < made.size(); ++i) {
            const FileMove &move = made[i];
            if (comparedName(name) != comparedName(fileNamePart(move.from)))
                continue;
            if (samePathUtf8(entryUtf8(named.text), entryUtf8(move.from)) ||
                (move.identity && sameFile(n, move))) {
                found.append(named.entry);
                break;
            }
        }
    }
    return found;
}

} // namespace

JobResult carryOut(FileOperations &files, const RenameJob &job)
{
    if (!job.trash || job.kind == RenameJob::Kind::Undo) {
        JobResult result{movesOf(files, job), {}};
        if (result.moves.done() && job.kind != RenameJob::Kind::Undo)
            result.companions = movedCompanions(files, job.listed, result.moves.made);
        return result;
    }
    // A companion in the trash is no longer in any folder an entry names: which file each entry
    // names is seen before the moves. A companion link is the link itself.
    QList<std::optional<FileIdentity>> before;
    for (const PhotoList::Named &named : job.listed)
        before.append(files.identity(named.text, Links::NotFollowed));
    JobResult result{movesOf(files, job), {}};
    if (result.moves.done())
        result.companions = trashedCompanions(job.listed, before, result.moves.made);
    return result;
}

QList<EntryHandle> movedCompanions(const FileOperations &files, const QList<PhotoList::Named> &listed,
                                   const QList<FileMove> &made)
{
    // Another spelling of the folder (dir/./, dir//, a link to it) is the same folder when the
    // companion, now under its new name, is found through it. The folder stays where it is, unlike
    // the file, whose former path now names nothing.
    return companionsAmong(listed, made, [&](qsizetype n, const FileMove &move) {
        return files.identity(folderPart(listed[n].text) + fileNamePart(move.to), linksOf(move.member)) ==
               move.identity;
    });
}

QList<EntryHandle> trashedCompanions(const QList<PhotoList::Named> &listed,
                                     const QList<std::optional<FileIdentity>> &before,
                                     const QList<FileMove> &made)
{
    return companionsAmong(
        listed, made, [&](qsizetype n, const FileMove &move) { return before.value(n) == move.identity; });
}

} // namespace kez

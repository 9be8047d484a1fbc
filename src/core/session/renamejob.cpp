#include "renamejob.h"

#include "companions.h"
#include "pathrules.h"

namespace kez {

namespace {

MovesResult movesOf(FileOperations &files, const RenameJob &job)
{
    if (job.kind != RenameJob::Kind::Rename)
        return commitMoves(files, job.moves);
    if (!job.namesFile) {
        return {MovesResult::Kind::Failed, {}, Problem{.reason = Reason::EntryNamesNoFile}};
    }
    return renamePhoto(files, job.photo, job.newName, job.shown, job.companions);
}

} // namespace

JobResult carryOut(FileOperations &files, const RenameJob &job)
{
    JobResult result{movesOf(files, job), {}};
    if (result.moves.done() && job.kind != RenameJob::Kind::Undo)
        result.companions = movedCompanions(files, job.listed, result.moves.made);
    return result;
}

QList<EntryHandle> movedCompanions(const FileOperations &files, const QList<PhotoList::Named> &listed,
                                   const QList<FileMove> &made)
{
    QList<EntryHandle> found;
    for (const PhotoList::Named &named : listed) {
        const QString name = fileNamePart(named.text);
        for (qsizetype i = 1; i < made.size(); ++i) {
            const FileMove &move = made[i];
            if (comparedName(name) != comparedName(fileNamePart(move.from)))
                continue;
            // Another spelling of the folder (dir/./, dir//, a link to it) is the same folder
            // when the companion, now under its new name, is found through it. The folder stays
            // where it is, unlike the file, whose former path now names nothing.
            if (samePathUtf8(entryUtf8(named.text), entryUtf8(move.from)) ||
                (move.identity && files.identity(folderPart(named.text) + fileNamePart(move.to),
                                                 linksOf(move.member)) == move.identity)) {
                found.append(named.entry);
                break;
            }
        }
    }
    return found;
}

} // namespace kez

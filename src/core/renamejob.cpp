/*
 * Sends a job to the file work its kind needs: undo and redo make their stored moves, a rename is
 * planned from the typed name.
 */
#include "renamejob.h"

namespace kez {

MovesResult carryOut(FileOperations &files, const RenameJob &job)
{
    if (job.kind != RenameJob::Kind::Rename)
        return commitMoves(files, job.moves);
    if (!job.namesFile) {
        return {MovesResult::Kind::Failed,
                {},
                QStringLiteral("Its list line names no file: it is not UTF-8, or too long to be a path")};
    }
    return renamePhoto(files, job.photo, job.newName, job.shown, job.companions);
}

} // namespace kez

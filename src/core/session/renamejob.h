#pragma once

#include "photolist.h"
#include "photorename.h"
#include "trash.h"

#include <QList>
#include <QString>

#include <optional>

namespace kez {

// What a rename, a move to the trash, an undo or a redo is to do with the files: made by the
// renaming session on the UI thread, its file work done by carryOut() wherever it may wait, and
// what came of it applied by the session's finish(). A value: it holds no reference to the session.
struct RenameJob
{
    enum class Kind { Rename, Trash, Undo, Redo };
    Kind kind = Kind::Rename;
    // A rename or a move to the trash: the photo on view, whether its entry's text names its
    // file, the name typed for it (a rename's), and the file as shown (none when no picture of a
    // file looked at is up).
    QString photo;
    bool namesFile = true;
    NewName newName;
    std::optional<FileIdentity> shown;
    CompanionFiles companions = CompanionFiles::Ignored;
    // The moves put files in the trash or take them out of it: a move to the trash, or its undo
    // or redo, for whom.
    bool trash = false;
    TrashUser trashUser;
    // An undo or a redo: the moves to make.
    QList<FileMove> moves;
    // The photo's list entry, which a rename or a redo takes out with dropRenamed (a move to the
    // trash always), and for a redo the entries of its companions (a rename finds them once it
    // knows its companions).
    EntryHandle entry;
    QList<EntryHandle> companionEntries;
    // With dropRenamed, the entries that may be companions of the photo under another spelling
    // of their path (dir/./IMG_1.CR3): the worker tells which are.
    QList<PhotoList::Named> listed;
    bool dropRenamed = false;
};

// What came of a job's file work: the moves, and the entries of listed found to be the
// companions moved.
struct JobResult
{
    MovesResult moves;
    QList<EntryHandle> companions;
};

// Does the job's file work through files and touches nothing else, so that it may run on a
// worker thread while the session waits.
[[nodiscard]] JobResult carryOut(FileOperations &files, const RenameJob &job);

// The entries among listed that are one of the companions moved (every move but the first):
// spelled as the companion's former path, or naming, under the companion's new name in the
// entry's own folder, the very file moved. Looks at the files, so it runs with the moves.
[[nodiscard]] QList<EntryHandle> movedCompanions(const FileOperations &files,
                                                 const QList<PhotoList::Named> &listed,
                                                 const QList<FileMove> &made);

// The same for companions moved into the trash, whose new names are not in the entries' folders:
// an entry names the very file moved when its file, looked at before the moves (before, one for
// each of listed), was that one.
[[nodiscard]] QList<EntryHandle> trashedCompanions(const QList<PhotoList::Named> &listed,
                                                   const QList<std::optional<FileIdentity>> &before,
                                                   const QList<FileMove> &made);

} // namespace kez

#pragma once

#include "photolist.h"
#include "photorename.h"

#include <QList>
#include <QString>

#include <optional>

namespace kez {

// What a rename, an undo or a redo is to do with the files: made by the renaming session on the
// UI thread, its file work done by carryOut() wherever it may wait, and what came of it applied
// by the session's finish(). A value: it holds no reference to the session.
struct RenameJob
{
    enum class Kind { Rename, Undo, Redo };
    Kind kind = Kind::Rename;
    // A rename: the photo on view, whether its entry's text names its file, the name typed for
    // it, and the file as shown (none when no picture of a file looked at is up).
    QString photo;
    bool namesFile = true;
    NewName newName;
    std::optional<FileIdentity> shown;
    CompanionFiles companions = CompanionFiles::Ignored;
    // An undo or a redo: the moves to make.
    QList<FileMove> moves;
    // The photo's list entry, which a rename or a redo takes out with dropRenamed, and for a
    // redo the entries of its companions (a rename finds them once it knows its companions).
    EntryHandle entry;
    QList<EntryHandle> companionEntries;
    bool dropRenamed = false;
};

// Does the job's file work through files and touches nothing else, so that it may run on a
// worker thread while the session waits.
[[nodiscard]] MovesResult carryOut(FileOperations &files, const RenameJob &job);

} // namespace kez

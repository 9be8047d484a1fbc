#pragma once

#include "photolist.h"
#include "photorename.h"

#include <QList>
#include <QString>

#include <optional>

namespace kez {

// A rename the user made, or a photo put in the trash, with what it takes to undo it.
struct RenameRecord
{
    // The files the rename moved, in the order it moved them; a photo renamed alone is one move.
    // For a trash, each from the file's own path to where it stands in the trash.
    QList<FileMove> moves;
    // The list entry the rename took out, and its place; none when the entry stayed.
    std::optional<RemovedEntry> removed;
    // The photo's entry while it stands in the list, which redo takes out again; none of the
    // list when the rename took it out, or the list held none.
    EntryHandle entry;
    // The same for the photo's companions that are entries of the list: those the rename took
    // out, and, once undone, those that came back, which redo takes out again.
    QList<RemovedEntry> companionsRemoved{};
    QList<EntryHandle> companionEntries{};
    // The files went to the trash: undo takes them out of it and removes their records there, and
    // redo puts them in it again.
    bool trash = false;
};

// The renames since the program started, for undo and redo, the latest first. It moves no file
// itself: the renaming session moves them back (and again) and records here what came of it, so
// that a rename that could not be undone stays to be undone.
class RenameHistory
{
public:
    // The rename undo takes back: the latest not undone; nullptr when there is none.
    [[nodiscard]] const RenameRecord *toUndo() const;
    // The rename redo makes again: the latest undone; nullptr when there is none.
    [[nodiscard]] const RenameRecord *toRedo() const;

    // A new rename: what was undone before can no longer be redone.
    void push(RenameRecord record);
    // The rename toUndo() gave was undone; record is it as the undo left it (the file
    // at its former path), for redo. Does nothing when there was none.
    void undone(RenameRecord record);
    // The rename toRedo() gave was made again; record is it as it stands now, for undo. Does
    // nothing when there was none.
    void redone(RenameRecord record);

private:
    QList<RenameRecord> m_done;
    QList<RenameRecord> m_undone;
};

} // namespace kez

#pragma once

#include "datesort.h"
#include "photolistmodel.h"
#include "photoonview.h"
#include "photorename.h"
#include "renamehistory.h"
#include "renamejob.h"
#include "sessionmessages.h"

#include <QString>

#include <optional>

namespace kez {

// What came of a rename, a move to the trash, an undo or a redo.
struct RenameOutcome
{
    enum class Kind {
        Nothing,   // no photo selected, no name typed, nothing to undo or redo, or nothing done
                   // for a photo no longer on view
        LookAgain, // the photo on view was replaced by another file since it was shown: nothing
                   // was renamed or put in the trash, and the file now there is shown instead
        Refused,   // message says why; the files, the list and the history are as they were
        Made,      // the files were moved, and the list has moved on
    };

    Kind kind = Kind::Nothing;
    std::optional<UserMessage> message; // for Refused
};

// The names of a photo brought up, for the name and extension boxes.
struct PhotoNames
{
    QString baseName;
    QString extension;
};

// What the screen is to show once the session has taken a step: what follows a rename, an undo
// or a redo, or a photo brought up by the list box, "<<" or ">>". The list box follows the
// list's own selection (see PhotoListModel::selected); the rest is applied in this order.
struct ScreenUpdate
{
    // The final-name hint is to be asked for again: Return ended looking again at the photo, or
    // found it replaced.
    bool finalNameStale = false;
    // What came of a rename, a trash, an undo or a redo; Nothing for navigation. A refusal's message is
    // told, and nothing else changes.
    RenameOutcome outcome = {};
    // Names for the boxes, empty ones once no photo is on view; none leaves what was typed.
    std::optional<PhotoNames> names = std::nullopt;
    // What the view is to hold; none leaves it as it is.
    std::optional<ViewOutcome> view = std::nullopt;
    // The list is worked through: "Done:)" is told.
    bool listDone = false;
    // The step goes on past the end of the list, which stands as it was while "Done:)" is up:
    // goOn() then gives the rest.
    bool goesOn = false;
    // The name box is made ready, its text selected to be typed over.
    bool nameReady = false;
};

// The renaming session, free of widgets: the photo list, the renames and moves to the trash made
// with their undo and redo, and the photo on view, whose file is the one a rename moves. It is
// the only code that changes the list. Each operation does the file work and the changes to the
// list and the history, moves on, and gives back what the screen is to show and tell; an outcome
// the program expects is never thrown. A rename, a trash, an undo or a redo is also to be had in
// three steps, so that its file work can run on a worker: the job, made here; carryOut(),
// anywhere; finish(), here again, with no other job made in between.
class RenamingSession
{
public:
    // Pictures decoded already are taken from pictures; without it, every picture is awaited.
    // Photos set aside go to trashUser's trash.
    explicit RenamingSession(FileOperations &files, const PictureSource *pictures = nullptr,
                             TrashUser trashUser = currentTrashUser());

    // The list, as the list box shows it; its changes are announced with their positions.
    [[nodiscard]] const PhotoListModel &photos() const { return m_photos; }
    [[nodiscard]] const PhotoList &list() const { return m_photos.list(); }
    // Selects an entry, none for a position outside the list, leaving the photo on view as it is.
    void select(qsizetype position) { m_photos.select(position); }
    // Adds the paths not listed yet, as "Add images..." does.
    void add(const QStringList &paths) { m_photos.appendNotListed(paths); }
    // Adds the path at the end even when it is listed already, as a drop does.
    void drop(const QString &path) { m_photos.append({path}); }
    // Adds the entries of a batch read on a worker at the end, as they are.
    void append(const PhotoList &batch) { m_photos.appendBatch(batch); }
    // A list read from a file takes the place of the list.
    void replace(PhotoList list) { m_photos.replace(std::move(list)); }
    // Takes every entry out, for good, and forgets the photo on view.
    void clear();
    // Puts the entries in the order their photos were taken (see dateOrder), entries added since
    // the dates were read after the rest. The photo on view stays on view, its entry selected, and
    // the history's renames find their entries where they now stand.
    void sortByDate(const TakenDates &dates) { m_photos.reorder(dateOrder(list(), dates)); }

    // The photo whose names stand in the name and extension boxes, and what the view holds of it.
    [[nodiscard]] const PhotoOnView &photoOnView() const { return m_onView; }
    [[nodiscard]] PhotoOnView &photoOnView() { return m_onView; }
    // The same photo's path, empty when none; whether its entry's text names its file; whether
    // it is to be looked at again (see PhotoOnView).
    [[nodiscard]] const QString &currentPath() const { return m_onView.path(); }
    [[nodiscard]] bool currentNamesFile() const { return m_onView.namesFile(); }
    [[nodiscard]] bool lookingAgain() const { return m_onView.lookingAgain(); }

    // Navigation. Whether the name box is made ready for typing over once the photo is up; it
    // is not for a photo that cannot be shown.
    enum class NameBox { Kept, Ready };
    // The selected entry becomes the photo on view, its picture shown at once when it is decoded
    // already, else awaited; a photo that cannot be shown, now or once decoded, is told. Nothing
    // changes when no entry is selected.
    [[nodiscard]] ScreenUpdate showSelected()
    {
        return bringSelected(NameBox::Kept, PhotoOnView::Telling::Failure);
    }
    // Moves the selection by step and brings that photo up: the next or previous entry, with none
    // selected the first for a step forward; from the first back to the last. From the last
    // forward, "Done:)" is told before the first is selected (see ScreenUpdate::goesOn). Nothing
    // on an empty list.
    [[nodiscard]] ScreenUpdate moveBy(int step, NameBox nameBox)
    {
        return moveBy(step, nameBox, PhotoOnView::Telling::Failure);
    }
    // The rest of a step that went on past the end of the list: the first entry selected and
    // brought up. Nothing when no step waits.
    [[nodiscard]] ScreenUpdate goOn();
    // No photo on view any more: the view and the boxes are cleared.
    [[nodiscard]] ScreenUpdate forgetPhoto();

    // Renames the photo on view to the first free form of the new name in its own folder; with
    // dropRenamed, the first entry of its path then leaves the list. A file put in the place of
    // the one shown is left alone, and is to be looked at again. With CompanionFiles::Moved its
    // companions move with it, and those listed leave the list with it.
    [[nodiscard]] ScreenUpdate rename(const NewName &newName, bool dropRenamed,
                                      CompanionFiles companions = CompanionFiles::Ignored);
    // Puts the photo on view in the desktop's trash, with its companions under CompanionFiles::Moved,
    // as a rename checks and moves them; its entry leaves the list, and the next photo comes up
    // as after a rename. Those of its companions listed leave the list with dropRenamed.
    [[nodiscard]] ScreenUpdate trash(bool dropRenamed, CompanionFiles companions = CompanionFiles::Ignored);
    // Moves the files of the last rename not undone back, out of the trash for a trash; its entry
    // comes back where it stood.
    [[nodiscard]] ScreenUpdate undo();
    // Makes the last rename (or trash) undone again, with dropRenamed as rename does.
    [[nodiscard]] ScreenUpdate redo(bool dropRenamed);
    // The file name undo would give back, and the one redo would rename or put in the trash;
    // empty when none.
    [[nodiscard]] QString undoName() const;
    [[nodiscard]] QString redoName() const;
    // Whether undo takes a photo out of the trash, and whether redo puts one in it.
    [[nodiscard]] bool undoesTrash() const;
    [[nodiscard]] bool redoesTrash() const;

    // The jobs of rename, trash, undo and redo; none when there is nothing to do.
    [[nodiscard]] std::optional<RenameJob>
    renameJob(const NewName &newName, bool dropRenamed,
              CompanionFiles companions = CompanionFiles::Ignored) const;
    [[nodiscard]] std::optional<RenameJob>
    trashJob(bool dropRenamed, CompanionFiles companions = CompanionFiles::Ignored) const;
    [[nodiscard]] std::optional<RenameJob> undoJob() const;
    [[nodiscard]] std::optional<RenameJob> redoJob(bool dropRenamed) const;
    // Applies what came of the job's file work to the list and the history, and moves on: the
    // next photo comes on view, its name ready to be typed over (a rename or a redo with
    // dropRenamed, and a trash, go on from the entry that took the photo's place, without telling of
    // one that will not show; without dropRenamed, to the next entry; an undo, to the entry
    // given back), or the view is cleared and "Done:)" told once the list is empty. The list may
    // have changed meanwhile, and another photo been brought up: a rename whose photo is no
    // longer on view still takes its entry out with dropRenamed, but the selection stays where
    // the user put it and that photo on view, and another file found in its place is left for
    // the user to meet.
    [[nodiscard]] ScreenUpdate finish(const RenameJob &job, const JobResult &result);

private:
    using Telling = PhotoOnView::Telling;

    // The job's file work done here and now.
    [[nodiscard]] ScreenUpdate runNow(const std::optional<RenameJob> &job);
    // A rename's or a trash's.
    [[nodiscard]] ScreenUpdate finishPhoto(const RenameJob &job, const JobResult &done);
    // group: the rename undone moved more than one file.
    [[nodiscard]] ScreenUpdate finishUndo(const MovesResult &result, bool group);
    // The job's common part: the photo on view, the options, and the entries that may be its
    // companions.
    [[nodiscard]] RenameJob photoJob(RenameJob::Kind kind, bool dropRenamed, CompanionFiles companions) const;
    // The entries that may be the photo's companions, for the worker to tell which are.
    [[nodiscard]] QList<PhotoList::Named> listedCompanions(const QString &photo) const;
    // Takes the renamed photo's entry out of the list with dropRenamed (a trashed one's always),
    // and moves on.
    [[nodiscard]] ScreenUpdate moveOn(RenameRecord &record, const RenameJob &job, const JobResult &done);
    // The same for a photo no longer on view: the selection stays with its entry.
    void stayOn(RenameRecord &record, const RenameJob &job, const JobResult &done);
    // Takes every entry of the companions moved out of the list with dropRenamed, however spelled.
    void takeOutCompanions(RenameRecord &record, const RenameJob &job, const JobResult &done);

    // moveBy and showSelected, with what the user is told of the photo brought up.
    [[nodiscard]] ScreenUpdate moveBy(int step, NameBox nameBox, Telling telling);
    // Selects the entry at position and brings it up.
    [[nodiscard]] ScreenUpdate bringUp(qsizetype position, NameBox nameBox, Telling telling);
    [[nodiscard]] ScreenUpdate bringSelected(NameBox nameBox, Telling telling);

    // A step that went on past the end of the list, until goOn() takes it.
    struct StepPastEnd
    {
        qsizetype position;
        NameBox nameBox;
        Telling telling;
    };

    FileOperations &m_files;
    TrashUser m_trashUser;
    PhotoListModel m_photos;
    RenameHistory m_history;
    PhotoOnView m_onView;
    std::optional<StepPastEnd> m_pastEnd;
};

} // namespace kez

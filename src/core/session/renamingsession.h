#pragma once

#include "filestamp.h"
#include "photolistmodel.h"
#include "photorename.h"
#include "picturepreloader.h"
#include "renamehistory.h"
#include "renamejob.h"
#include "sessionmessages.h"

#include <QString>

#include <functional>
#include <optional>

namespace kez {

// What came of a rename, an undo or a redo, for the window to apply.
struct RenameOutcome
{
    enum class Kind {
        Nothing,   // no photo selected, no name typed, or nothing to undo or redo
        LookAgain, // the photo on view was replaced by another file since it was shown: nothing
                   // was renamed, and the file now there is to be shown
        Refused,   // message says why; the files, the list and the history are as they were
        Made,      // the files were moved; the list moves on as said below
    };
    // How the list moves on once the files are moved.
    enum class MoveOn {
        Step,  // navigation by step from the entry now selected, the name box then focused
        Clear, // the list is empty: the view is cleared and the user told that it is done
        Stay,  // another photo was brought up while the files were moved: it stays on view
    };

    Kind kind = Kind::Nothing;
    std::optional<UserMessage> message; // for Refused
    MoveOn moveOn = MoveOn::Step;
    int step = 0;
    // A next photo that will not show is not told: the rename was made, and it must not look
    // as if it had failed.
    bool quiet = false;
};

// What the view holds of the photo on view once it has been brought up, or once the picture it
// waited for has been decoded.
struct ViewOutcome
{
    enum class Holds {
        Awaited, // nothing, while the photo is decoded
        Picture, // the photo's picture
        Notice,  // the notice that the photo cannot be shown
    };
    Holds holds = Holds::Awaited;
    Picture picture;                    // for Picture
    std::optional<UserMessage> failure; // why it cannot be shown, when the user is to be told
};

// A photo brought up: its names for the name and extension boxes, and what the view holds.
struct PhotoOnView
{
    QString baseName;
    QString extension;
    ViewOutcome view;
};

// What a picture decoded on a worker is to the view.
struct DecodedOutcome
{
    enum class Use {
        None,        // another photo's, a preload, or no better than the picture on view
        Sharper,     // the picture on view decoded again for the view as it is now: it replaces it
        ForView,     // the one the view waited for, or the file on view decoded again once it was
                     // found changed: view says what the view now holds
    };
    Use use = Use::None;
    ViewOutcome view; // for ForView
};

// The decode of a photo once it has ended, provided that its file is as it was read; none when
// there is none yet (see PicturePreloader::ready).
using ReadyPicture = std::function<std::optional<Decoded>(const QString &path)>;

// The renaming session, free of widgets: the photo list, the renames made with their undo and
// redo, and the photo on view, whose file is the one a rename moves. Each operation does the
// file work and the changes to the list and the history, and gives back what the window is to
// show and tell; an outcome the program expects is never thrown. A rename, an undo or a redo
// is also to be had in three steps, so that its file work can run on a worker: the job, made
// here; carryOut(), anywhere; finish(), here again, with no other job made in between.
class RenamingSession
{
public:
    // Pictures already decoded are taken from ready; without it, every picture is awaited.
    explicit RenamingSession(FileOperations &files, ReadyPicture ready = {});

    // The list, as the list box shows it; its changes are announced with their positions.
    [[nodiscard]] PhotoListModel &photos() { return m_photos; }
    [[nodiscard]] const PhotoList &list() const { return m_photos.list(); }
    // Selects an entry, none for a position outside the list, leaving the photo on view as it is.
    void select(qsizetype position) { m_photos.select(position); }
    // Adds the paths not listed yet, as "Add images..." does.
    void add(const QStringList &paths) { m_photos.appendNotListed(paths); }
    // Adds the path at the end even when it is listed already, as a drop does.
    void drop(const QString &path) { m_photos.append({path}); }
    // A list read from a file takes the place of the list.
    void replace(PhotoList list) { m_photos.replace(std::move(list)); }
    // Takes every entry out, for good, and forgets the photo on view.
    void clear();

    // The photo whose names stand in the name and extension boxes; empty when none.
    [[nodiscard]] const QString &currentPath() const { return m_current.path; }
    // False when the current entry's text cannot name its file (a list line that was not UTF-8).
    [[nodiscard]] bool currentNamesFile() const { return m_current.namesFile; }
    // The selected entry becomes the photo on view, nothing shown of it yet; false, and nothing
    // changes, when no entry is selected.
    bool takeSelected();
    // No photo on view any more.
    void forgetCurrent();
    // The current photo's picture, or a notice that it cannot be shown, is on view: the file as it
    // was read, none when it could not be looked at.
    void onView(const std::optional<FileStamp> &stamp);
    // The current photo's picture is being decoded, nothing of it on view meanwhile; tellFailure:
    // the user is told when it cannot be shown.
    void awaitPicture(bool tellFailure);
    // Whether the view waits for a picture, and whether for the one at path.
    [[nodiscard]] bool pictureAwaited() const { return m_current.picture == Picture::Awaited; }
    [[nodiscard]] bool awaits(const QString &path) const
    {
        return pictureAwaited() && m_current.path == path;
    }
    // Whether the picture awaited is to be told when it cannot be shown.
    [[nodiscard]] bool tellsFailure() const { return m_current.tellFailure; }
    // Whether the photo on view is the one at path, shown from the file as stamped.
    [[nodiscard]] bool shows(const QString &path, const std::optional<FileStamp> &stamp) const;

    // Renames the photo on view to the first free form of the new name in its own folder; with
    // dropRenamed, the first entry of its path then leaves the list. A file put in the place of
    // the one shown is left alone, and is to be looked at again. With CompanionFiles::Moved its
    // companions move with it, and those listed leave the list with it.
    [[nodiscard]] RenameOutcome rename(const NewName &newName, bool dropRenamed,
                                       CompanionFiles companions = CompanionFiles::Ignored);
    // Moves the files of the last rename not undone back; its entry comes back where it stood.
    [[nodiscard]] RenameOutcome undo();
    // Makes the last rename undone again, with dropRenamed as rename does.
    [[nodiscard]] RenameOutcome redo(bool dropRenamed);
    // The file name undo would give back, and the one redo would rename; empty when none.
    [[nodiscard]] QString undoName() const;
    [[nodiscard]] QString redoName() const;

    // The jobs of rename, undo and redo; none when there is nothing to do.
    [[nodiscard]] std::optional<RenameJob>
    renameJob(const NewName &newName, bool dropRenamed,
              CompanionFiles companions = CompanionFiles::Ignored) const;
    [[nodiscard]] std::optional<RenameJob> undoJob() const;
    [[nodiscard]] std::optional<RenameJob> redoJob(bool dropRenamed) const;
    // Applies what came of the job's file work to the list and the history. The list may have
    // changed meanwhile, and another photo been brought up: a rename whose photo is no longer on
    // view still takes its entry out with dropRenamed, but the selection stays where the user
    // put it (MoveOn::Stay), and another file found in its place is left for the user to meet.
    [[nodiscard]] RenameOutcome finish(const RenameJob &job, const JobResult &result);

    // Navigation and the photo on view.

    // Where a step from the selected entry leads: the next or previous entry, with none selected
    // the first for a step forward; from the last forward to the first, the user being told first
    // that the list is done (reachedEnd); from the first back to the last. None on an empty list.
    [[nodiscard]] std::optional<PhotoList::Move> planStep(int step) const { return list().move(step); }
    // Selects the entry a step leads to and shows it (see showSelected).
    [[nodiscard]] std::optional<PhotoOnView> takeStep(const PhotoList::Move &move, bool tellFailure);
    // The selected entry becomes the photo on view, its picture shown at once when it is decoded
    // already, else awaited; none, and nothing changes, when no entry is selected. tellFailure:
    // a photo that cannot be shown, now or once decoded, is told to the user.
    [[nodiscard]] std::optional<PhotoOnView> showSelected(bool tellFailure);
    // A decode has ended, or a preview stands in for a decode under way (decoded.preview): what it
    // is to the view as it is now (target: what the view's pictures are decoded for now). A preview
    // is put up only for the photo whose picture is awaited, and the decode then takes its place,
    // or the notice that it cannot be shown.
    [[nodiscard]] DecodedOutcome pictureDecoded(const QString &path, const Decoded &decoded,
                                                const DecodeTarget &target);
    // The photo on view was found replaced by another file at Return: the file now there is
    // decoded and shown afresh, never its earlier decode, and the user asked to look again,
    // until the next Return or another photo.
    [[nodiscard]] ViewOutcome lookAgain();
    [[nodiscard]] bool lookingAgain() const { return m_current.lookingAgain; }

private:
    // What of the photo on view the view holds: nothing yet, nothing while its picture is
    // decoded, or its picture or the notice that it cannot be shown.
    enum class Picture { None, Awaited, Shown };
    struct Current
    {
        QString path;
        bool namesFile = true;
        Picture picture = Picture::None;
        std::optional<FileStamp> stamp; // the file as shown
        bool tellFailure = true;
        bool notice = false; // shown: the notice that it cannot be shown, not its picture
        bool preview = false; // shown: a preview its file carries, until its decode ends
        bool lookingAgain = false;
    };

    // The job's file work done here and now.
    [[nodiscard]] RenameOutcome runNow(const std::optional<RenameJob> &job);
    // group: the rename undone moved more than one file.
    [[nodiscard]] RenameOutcome finishUndo(const MovesResult &result, bool group);
    // The entries that may be the photo's companions, for the worker to tell which are.
    [[nodiscard]] QList<PhotoList::Named> listedCompanions(const QString &photo) const;
    // Takes the renamed photo's entry out of the list with dropRenamed, and says how to move on.
    [[nodiscard]] RenameOutcome moveOn(RenameRecord &record, const RenameJob &job, const JobResult &done);
    // The same for a photo no longer on view: the selection stays with its entry.
    [[nodiscard]] RenameOutcome stayOn(RenameRecord &record, const RenameJob &job, const JobResult &done);
    // Takes every entry of the companions moved out of the list with dropRenamed, however spelled.
    void takeOutCompanions(RenameRecord &record, const RenameJob &job, const JobResult &done);

    // Shows the current photo's picture, or awaits it.
    [[nodiscard]] ViewOutcome showCurrent(bool tellFailure);
    // The current photo's decode is on view.
    [[nodiscard]] ViewOutcome showDecoded(const Decoded &decoded, bool tellFailure);

    FileOperations &m_files;
    ReadyPicture m_ready;
    PhotoListModel m_photos;
    RenameHistory m_history;
    Current m_current;
};

} // namespace kez

#pragma once

#include "filestamp.h"
#include "photolistmodel.h"
#include "photorename.h"
#include "renamehistory.h"
#include "renamejob.h"

#include <QString>

#include <optional>

namespace kez {

// An error box for the user: its caption, its text and the details below it.
struct UserMessage
{
    QString caption;
    QString text;
    QString details;

    friend bool operator==(const UserMessage &, const UserMessage &) = default;
};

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
    };

    Kind kind = Kind::Nothing;
    std::optional<UserMessage> message; // for Refused
    MoveOn moveOn = MoveOn::Step;
    int step = 0;
    // A next photo that will not show is not told: the rename was made, and it must not look
    // as if it had failed.
    bool quiet = false;
};

// The renaming session, free of widgets: the photo list, the renames made with their undo and
// redo, and the photo on view, whose file is the one a rename moves. Each operation does the
// file work and the changes to the list and the history, and gives back what the window is to
// show and tell; an outcome the program expects is never thrown. A rename, an undo or a redo
// is also to be had in three steps, so that its file work can run on a worker: the job, made
// here; carryOut(), anywhere; finish(), here again, with no other job made in between.
class RenamingSession
{
public:
    explicit RenamingSession(FileOperations &files);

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
    // The current photo's picture, or a notice that it cannot be shown, is up: the file as it
    // was read, none when it could not be looked at.
    void shown(const std::optional<FileStamp> &stamp);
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
    // the one shown is left alone, and is to be looked at again.
    [[nodiscard]] RenameOutcome rename(const NewName &newName, bool dropRenamed);
    // Moves the files of the last rename not undone back; its entry comes back where it stood.
    [[nodiscard]] RenameOutcome undo();
    // Makes the last rename undone again, with dropRenamed as rename does.
    [[nodiscard]] RenameOutcome redo(bool dropRenamed);
    // The file name undo would give back, and the one redo would rename; empty when none.
    [[nodiscard]] QString undoName() const;
    [[nodiscard]] QString redoName() const;

    // The jobs of rename, undo and redo; none when there is nothing to do.
    [[nodiscard]] std::optional<RenameJob> renameJob(const NewName &newName, bool dropRenamed) const;
    [[nodiscard]] std::optional<RenameJob> undoJob() const;
    [[nodiscard]] std::optional<RenameJob> redoJob(bool dropRenamed) const;
    // Applies what came of the job's file work to the list and the history.
    [[nodiscard]] RenameOutcome finish(const RenameJob &job, const MovesResult &result);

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
    };

    // The job's file work done here and now.
    [[nodiscard]] RenameOutcome runNow(const std::optional<RenameJob> &job);
    [[nodiscard]] RenameOutcome finishUndo(const MovesResult &result);
    // Takes the renamed photo's entry out of the list with dropRenamed, and says how to move on.
    [[nodiscard]] RenameOutcome moveOn(RenameRecord &record, const RenameJob &job);

    FileOperations &m_files;
    PhotoListModel m_photos;
    RenameHistory m_history;
    Current m_current;
};

} // namespace kez

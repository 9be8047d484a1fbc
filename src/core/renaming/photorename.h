#pragma once

#include "companions.h"
#include "detailwords.h"
#include "fileoperations.h"
#include "filestamp.h"
#include "pathrules.h"
#include "problem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kez {

// The name the user gives a photo: the four boxes of the bottom panel, used as they stand, but for
// the words of the photo's details in the prefix and suffix when those are on.
struct NewName
{
    QString prefix;
    QString name;
    QString suffix;
    QString extension; // with its dot when it has one; may be empty
    DetailWords details{};
};

// False when a part holds a folder separator, which would lead the photo out of its own folder,
// or a control character (below U+0020): a NUL would cut the name short at the system, and a
// line break would split the photo's path in two in a list file, which holds one path a line.
[[nodiscard]] bool isAcceptableName(const NewName &newName, PathSeparators separators = platformSeparators());

// folder + prefix + name + suffix, then "_counter" for a counter above 0, then the extension.
[[nodiscard]] QString targetPath(const QString &folder, const NewName &newName, int counter = 0);

// How many forms of a name (name, name_1 ... name_99999) are tried before giving up, so that a
// folder that answers every name as taken cannot keep the search going for ever.
inline constexpr int freeNameTries = 100'000;

// A form of the name that is free: its path and the counter in it (0 for the name itself).
struct FreeName
{
    QString path;
    int counter = 0;
};

// The first of name_firstCounter, name_(firstCounter + 1) ... (name itself for the counter 0)
// that taken() turns down; none below freeNameTries.
[[nodiscard]] std::optional<FreeName> freeTargetPath(const QString &folder, const NewName &newName,
                                                     const std::function<bool(const QString &)> &taken,
                                                     int firstCounter = 0);

// What a move moves: the photo, which only a regular file is, or one of its companions, a
// regular file or a symbolic link moved as the link itself. A move finds the same kind at its
// source, or is not made.
enum class Member { Photo, CompanionFile, CompanionLink };

// One file moved from one path to another. Its identity is that of the file to move: a move
// leaves alone another file that has taken its place since (none: whatever file stands there).
struct FileMove
{
    QString from;
    QString to;
    std::optional<FileIdentity> identity;
    Member member = Member::Photo;

    friend bool operator==(const FileMove &, const FileMove &) = default;
};

// How the member's identity is looked at: a companion link is the link itself, not what it leads to.
[[nodiscard]] constexpr Links linksOf(Member member)
{
    return member == Member::CompanionLink ? Links::NotFollowed : Links::Followed;
}

// The moves that take back the given ones: each the other way round, the last first.
[[nodiscard]] QList<FileMove> reversed(const QList<FileMove> &moves);

// Whether a plan asks the folder for the longest name it takes. pathconf() may wait on a stalled
// share, so only the hint's worker asks; Return leaves it to the system, which refuses to look at
// a name too long, with the same answer.
enum class LongestName { Ask, LeaveToTheSystem };

// What a rename does with the files that belong with the photo (see companions.h).
enum class CompanionFiles {
    Ignored, // not looked for: the photo is renamed alone
    Counted, // looked for and counted, left where they are, so that the user can be told
    Moved,   // renamed with the photo under its one counter, all or none
};

// Where a rename would take the photo: the moves, all under one counter (0 for the name itself),
// or why it cannot be renamed. Made by looking only; the hint shows it and Return commits it.
struct RenamePlan
{
    QList<FileMove> moves; // the photo's first; none when refused
    int counter = 0;
    std::optional<Problem> refusal; // why the photo cannot be renamed; none when the moves can be made
    // How the free name was searched for, so that a plan made again after a target was taken
    // goes on in the same way without looking at the first name again.
    PathForm testForm = PathForm::Plain;
    qsizetype longestName = 0; // 0: the system alone tells a name too long
    CompanionFiles companions = CompanionFiles::Ignored;
    // With CompanionFiles::Counted, the companions that stay where they are.
    qsizetype companionsStaying = 0;
    // With CompanionFiles::Moved, the entries named as companions are that cannot move (a
    // folder, a FIFO...), which stay where they are.
    QList<FolderEntry> staying{};

    [[nodiscard]] bool refused() const { return refusal.has_value(); }
    // The photo's new path; empty when refused.
    [[nodiscard]] QString target() const { return moves.isEmpty() ? QString() : moves.first().to; }
    friend bool operator==(const RenamePlan &, const RenamePlan &) = default;
};

// Plans the rename of the photo, within its own folder, to the first free form of the new name,
// its prefix and suffix taking the photo's details when those are on (read through files).
// Refused, with the reason, when the name or the photo's path is refused, the photo is not a
// regular file (a folder, a symbolic link, a FIFO, a device or a socket), no free form was found,
// a folder has the name, or the name is too long for the folder. shown is the photo's identity
// as the user saw it, which the commit insists on. With CompanionFiles::Moved the photo's
// companions follow it, the photo's move first: the counter is the first at which every new
// name is free, the folder being listed once for theirs; refused too when the folder cannot be
// listed or two of the group would take one name. Only looks.
[[nodiscard]] RenamePlan planRename(const FileOperations &files, const QString &photoPath,
                                    const NewName &newName,
                                    const std::optional<FileIdentity> &shown = std::nullopt,
                                    LongestName longestName = LongestName::Ask,
                                    CompanionFiles companions = CompanionFiles::Ignored);
// The plan once a target of taken was found taken at the commit: the search goes on from the
// next counter, within the same bound, as if that file had been there from the start. A group
// keeps its members; its folder is listed again, since the name was taken by a file the listing
// did not hold.
[[nodiscard]] RenamePlan planAfterTaken(const FileOperations &files, const RenamePlan &taken,
                                        const NewName &newName);

// What came of making a list of moves: all made, or none and why.
struct MovesResult
{
    enum class Kind {
        Made,
        AnotherFile, // a file to move is another file than the one expected
        TargetTaken, // a target was taken by the time of its move: another counter mends it
        KindChanged, // a companion is no longer what the plan found: a new plan mends it
        Failed,      // for the problem given
    };
    Kind kind = Kind::Made;
    QList<FileMove> made;           // each with the identity of its file, where it now stands
    std::optional<Problem> problem; // why not all were made; none when they were
    // When not all were made: the file whose move failed, at the path it was to be moved from,
    // and the moves made that could not be taken back, each file now at its target, with why
    // each of them could not (Reason::NotMovedBack, in the order the moves back were made).
    QString refusedBy{};
    QList<FileMove> stranded{};
    QList<Problem> notMovedBack{};

    [[nodiscard]] bool done() const { return kind == Kind::Made; }
    // The photo's new path; empty when nothing was moved.
    [[nodiscard]] QString newPath() const { return made.isEmpty() ? QString() : made.first().to; }
};

// Makes the moves in order, each only of the kind of file it is for (a regular file, or a companion's
// symbolic link), looked at just before it is moved, and of the file expected; never replaces a
// file. When one fails, those made before it are moved
// back, the last first, so that either all are made or none; a move back that fails too makes
// the whole Failed, with the files named, since the user must then put them back by hand.
[[nodiscard]] MovesResult commitMoves(FileOperations &files, const QList<FileMove> &moves);

// Plans the rename and commits it, the photo's details read once into the new name when they are
// on, from the file shown; a target taken at the commit gives a new plan at the next
// counter, to which the files of the group already moved go on from where they stand. A companion
// found gone or of another kind than its plan listed sends the files moved back and gives a new
// plan from the folder as it now is, a few times at most. Fails as the plan is refused, or as the
// commit fails, with every file moved taken back.
[[nodiscard]] MovesResult renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName,
                                      const std::optional<FileIdentity> &shown = std::nullopt,
                                      CompanionFiles companions = CompanionFiles::Ignored);

// A few words on what a refused name holds that it may not ("no slashes"); empty for a name
// that isAcceptableName takes.
[[nodiscard]] QString refusalHint(const NewName &newName, PathSeparators separators = platformSeparators());

} // namespace kez

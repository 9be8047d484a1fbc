#pragma once

#include "fileoperations.h"
#include "filestamp.h"
#include "pathrules.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kez {

// The name the user gives a photo: the four boxes of the bottom panel, used as they stand.
struct NewName
{
    QString prefix;
    QString name;
    QString suffix;
    QString extension; // with its dot when it has one; may be empty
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

// What came of renaming a photo: its new path, or why it kept its name.
struct RenameResult
{
    QString newPath; // empty when the photo was not renamed
    QString reason;  // in plain English, for the user; empty when the photo was renamed

    [[nodiscard]] bool renamed() const { return !newPath.isEmpty(); }
    friend bool operator==(const RenameResult &, const RenameResult &) = default;
};

// Renames the photo within its own folder to the first free form of the new name. Only a regular
// file is renamed, looked at just before it is moved: a folder, a symbolic link, a FIFO, a device
// or a socket is refused with the reason. A form that a file takes between the search and the
// rename counts as taken, and the search goes on from there. Fails, with the reason, when the
// name or the photo's path is refused, no free form was found, a folder has the name, the name is
// too long for the folder, or the system could not rename. Never replaces a file.
[[nodiscard]] RenameResult renamePhoto(FileOperations &files, const QString &photoPath,
                                       const NewName &newName);

// Renames the file at from to exactly to, which must be free, provided that it is a regular file
// and still the file expected (undo and redo of a rename). Never replaces a file.
[[nodiscard]] RenameResult renameExactly(FileOperations &files, const QString &from, const QString &to,
                                         const std::optional<FileIdentity> &expected);

// One file moved from one path to another; its identity is that of the file moved, so that a
// move made later (an undo, a redo) leaves alone another file that has taken its place since.
struct FileMove
{
    QString from;
    QString to;
    std::optional<FileIdentity> identity; // none when the file could not be looked at
};

// The moves that take back the given ones: each the other way round, the last first.
[[nodiscard]] QList<FileMove> reversed(const QList<FileMove> &moves);

// What came of making a list of moves: all made, or none and why.
struct MovesResult
{
    QList<FileMove> made; // each with the identity of its file where it now stands
    QString reason;       // empty when all were made

    [[nodiscard]] bool done() const { return reason.isEmpty(); }
};

// Makes the moves in order, each with renameExactly; when one fails, those made before it are
// moved back, the last first, so that either all are made or none.
[[nodiscard]] MovesResult commitMoves(FileOperations &files, const QList<FileMove> &moves);

// The path renamePhoto would give the photo with the folder as it stands now, or why it would
// refuse, by the same rules: what the user sees before pressing Return. Only looks.
[[nodiscard]] RenameResult plannedRename(const FileOperations &files, const QString &photoPath,
                                         const NewName &newName);

// A few words on what a refused name holds that it may not ("no slashes"); empty for a name
// that isAcceptableName takes.
[[nodiscard]] QString refusalHint(const NewName &newName, PathSeparators separators = platformSeparators());

} // namespace kez

#pragma once

#include "fileoperations.h"

#include <QByteArray>
#include <QDateTime>
#include "problem.h"

#include <QString>

// The desktop's trash, the one the file manager shows and empties: each file put there is moved,
// never copied, into a trash of its own file system, under a name of the trash's files/ folder,
// with a record of where it was in the info/ folder beside it.
namespace kez {

// Who puts files in the trash: where their home trash is, and the number that names their trash
// on other file systems. A value, made once, so that a worker never reads the environment.
struct TrashUser
{
    QString homeTrash; // an absolute path, without a trailing slash
    uint uid = 0;
};

// $XDG_DATA_HOME/Trash, or home/.local/share/Trash where the data home is not set, or relative,
// which the desktop's rule for its folders says to ignore.
[[nodiscard]] QString homeTrashPath(const QString &dataHome, const QString &home);

// The user the program runs as, by the environment as it is now.
[[nodiscard]] TrashUser currentTrashUser();

// The trash that takes the files of one folder, or why there is none.
struct TrashPlace
{
    QString trash{};   // the trash's folder, ending in a slash; it holds files/ and info/
    QString topDir{};  // empty for the home trash; otherwise the top of the file system, ending in a
                       // slash, to which the paths the trash records are relative
    QString folder{};  // the folder whose files it takes, all links resolved, ending in a slash
    std::optional<Problem> refusal{}; // why the trash cannot be used; none when it can

    [[nodiscard]] bool refused() const { return refusal.has_value(); }
};

// The trash for the files of the folder (empty: the working folder), made where it is missing. A
// file of the home trash's file system goes to the home trash. Any other goes to a trash at the
// top of its own file system (the folder where the device changes): topDir/.Trash/uid when
// topDir/.Trash is a real folder (not a link) with the sticky bit, which an administrator made
// for every user, otherwise topDir/.Trash-uid. Every folder of a trash is made with mode 0700 and
// must be a real folder of the user, on the files' file system: one that another user put there,
// or a link, is never used. Refused, with the reason, where no trash can be found or made (a
// read-only share, a file system where the user may not make one): files are never copied into
// the trash of another file system.
[[nodiscard]] TrashPlace trashFor(FileOperations &files, const QString &folder, const TrashUser &user);

// The trash's record of the file named name of the place's folder, deleted at the time given:
// its path percent-encoded, absolute for the home trash and relative to topDir otherwise, and the
// local time without a zone.
[[nodiscard]] QByteArray trashInfo(const TrashPlace &place, const QString &name, const QDateTime &deleted);

// The record of the file kept in a trash at trashed: trash/files/NAME has trash/info/NAME.trashinfo.
[[nodiscard]] QString trashInfoPath(const QString &trashed);

// A name in the trash, reserved for one file by its record, created there already.
struct TrashSlot
{
    QString file{};    // trash/files/NAME, where the file is to be moved
    QString info{};    // trash/info/NAME.trashinfo, its record
    int counter = 0;   // 0 for the file's own name, otherwise NAME is stem_counter.extension; the
                       // stem is cut short where the record's name would be too long
    std::optional<Problem> refusal{}; // why no slot was reserved; none when it is

    [[nodiscard]] bool refused() const { return refusal.has_value(); }
};

// Reserves the first name for the file named name, from firstCounter on, that the trash holds
// neither in files/ nor in info/, by creating its record there exclusively: two programs (or two
// workers) trashing files of one name at once each get a name of their own. Refused, with the
// reason, when no record can be created.
[[nodiscard]] TrashSlot reserveTrashSlot(FileOperations &files, const TrashPlace &place, const QString &name,
                                         const QDateTime &deleted, int firstCounter = 0);

} // namespace kez

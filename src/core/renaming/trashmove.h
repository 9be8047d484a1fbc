#pragma once

#include "photorename.h"
#include "trash.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A photo set aside: put in the desktop's trash with its companion files, and put back from it.
// The moves are values, as a rename's are, for the history to take back and make again.
namespace kez {

// Puts the photo in the trash of its file system (see trashFor), with its companion files when
// companions is CompanionFiles::Moved: the members a rename moves with it. Each file's record is
// created first, then the file is moved under the name the record reserves, never over a file;
// a record whose file could not follow is removed again. All or none: when a file cannot go,
// those moved before it are put back. Only a regular file is taken, and only the file shown: one
// put in its place since gives MovesResult::Kind::AnotherFile, to be looked at first. Refused,
// with the reason and nothing moved, where the folder has no trash that can be used. The moves
// made go from each file's path to where it stands in the trash, the photo's first.
[[nodiscard]] MovesResult trashPhoto(FileOperations &files, const TrashUser &user, const QString &photoPath,
                                     const std::optional<FileIdentity> &shown = std::nullopt,
                                     CompanionFiles companions = CompanionFiles::Ignored,
                                     const QDateTime &deleted = QDateTime::currentDateTime());

// Puts the files trashPhoto or trashAgain moved back under their own names, the last first, then
// removes their records: each only the file that was put there, never over a file that has taken
// its name since, all or none. Refused as commitMoves refuses, with every file left in the trash.
[[nodiscard]] MovesResult restoreFromTrash(FileOperations &files, const QList<FileMove> &trashed);

// Puts the files of trashed, back under their own names by restoreFromTrash, in the trash again,
// as trashPhoto put them there: each only the file that was trashed, all or none. The names in
// the trash may differ from the first time's.
[[nodiscard]] MovesResult trashAgain(FileOperations &files, const TrashUser &user,
                                     const QList<FileMove> &trashed,
                                     const QDateTime &deleted = QDateTime::currentDateTime());

} // namespace kez

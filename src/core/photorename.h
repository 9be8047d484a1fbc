#pragma once

#include "fileoperations.h"
#include "pathrules.h"

#include <QString>

#include <functional>

namespace kez {

// The name the user gives a photo: the four boxes of the bottom panel, used as they stand.
struct NewName
{
    QString prefix;
    QString name;
    QString suffix;
    QString extension; // with its dot when it has one; may be empty
};

// False when a part holds a folder separator or a NUL, which would lead the photo out of its
// own folder or cut its name short.
[[nodiscard]] bool staysInFolder(const NewName &newName, PathSeparators separators = platformSeparators());

// folder + prefix + name + suffix, then "_counter" for a counter above 0, then the extension.
[[nodiscard]] QString targetPath(const QString &folder, const NewName &newName, int counter = 0);

// The first of name, name_1, name_2 ... that taken() turns down.
[[nodiscard]] QString freeTargetPath(const QString &folder, const NewName &newName,
                                     const std::function<bool(const QString &)> &taken);

// Renames the photo within its own folder to the first free form of the new name and gives the
// new path; empty when the name is refused or the system could not rename. Never replaces a file.
[[nodiscard]] QString renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName);

} // namespace kez

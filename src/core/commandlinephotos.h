#pragma once

#include <QString>
#include <QStringList>

namespace kez {

// The photos named on the command line, as "Add images..." takes them: files as absolute paths,
// and for each folder the pictures it holds. Paths that cannot be opened are set apart with the
// reason, for the user to be told.
struct CommandLinePhotos
{
    QStringList photos;
    QStringList problems; // "path: reason"
};

[[nodiscard]] CommandLinePhotos photosToOpen(const QStringList &arguments);

// The pictures a folder holds, by the extensions the program reads (any letter case), not looking
// into sub-folders, in natural order: IMG_2 before IMG_10.
[[nodiscard]] QStringList picturesInFolder(const QString &folder);

} // namespace kez

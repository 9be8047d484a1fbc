#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kez {

// What the command line names, as the window opens it: the list file, and the photos as "Add
// images..." takes them: files as absolute paths, and for each folder the pictures it holds.
// Paths that cannot be opened are set apart with the reason, for the user to be told.
struct CommandLinePhotos
{
    QString listFile; // empty when none was given, or it was set apart
    QStringList photos;
    QStringList problems; // "path: reason"
};

// Takes the arguments as the system gave them, in bytes. One that is not valid UTF-8 is set
// apart: decoded, it would name another file (the one with U+FFFD in place of its bad bytes).
[[nodiscard]] CommandLinePhotos photosToOpen(const QByteArray &listFile, const QList<QByteArray> &paths);

// The argument's text for the command-line parser, which takes text: its UTF-8 decoded, and each
// byte that is not part of valid UTF-8 kept as a lone surrogate (U+DC00 plus the byte, as
// Python's "surrogateescape" does), which no valid UTF-8 decodes to. argumentBytes turns it back,
// so that the parser hands over every argument's own bytes.
[[nodiscard]] QString argumentText(QByteArrayView bytes);
[[nodiscard]] QByteArray argumentBytes(QStringView text);

// The pictures a folder holds, by the extensions the program reads (any letter case), not looking
// into sub-folders, in natural order: IMG_2 before IMG_10. A picture whose name is not valid
// UTF-8 is skipped, and counted, rather than named by a text that would name another file.
struct FolderPictures
{
    QStringList pictures;
    qsizetype skipped = 0;
};
[[nodiscard]] FolderPictures picturesInFolder(const QString &folder);

} // namespace kez

#pragma once

#include "problem.h"
#include <QByteArray>
#include <QList>
#include <QString>

#include <QList>
#include <QStringList>

#include <functional>
#include <stop_token>

namespace kez {

// What the command line names, as the window opens it: the list file, and the photos as "Add
// images..." takes them: files as absolute paths, and for each folder the pictures it holds.
// Paths that cannot be opened are set apart with the reason, for the user to be told.
struct CommandLinePhotos
{
    QString listFile; // empty when none was given, or it was set apart
    QStringList photos;
    QList<Problem> problems;
};

// Takes the arguments as the system gave them, in bytes. One that is not valid UTF-8 is set
// apart: decoded, it would name another file (the one with U+FFFD in place of its bad bytes).
// Looks at the paths given, and reads their folders: with no paths, it looks at no file.
[[nodiscard]] CommandLinePhotos photosToOpen(const QByteArray &listFile, const QList<QByteArray> &paths);

// The photos of the paths as photosToOpen finds them, each handed to take as it is found: a
// file's at once, a folder's pictures once the folder is read whole and put in order. Gives the
// problems; throws SilentCancel once stop is requested, for a read on a worker given up.
[[nodiscard]] QList<Problem> readPhotosToOpen(const QList<QByteArray> &paths,
                                              const std::function<void(const QString &photo)> &take,
                                              std::stop_token stop = {});

// The photo the window shows first for this command line, found as the list and the photos are
// read to open them: the list file's first entry when it has one, or else the first photo of the
// paths, a folder's read whole. Empty when there is none, or the first entry names no file. Looks
// at files: for a worker.
[[nodiscard]] QString firstPhotoToOpen(const QByteArray &listFile, const QList<QByteArray> &paths);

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
// Throws SilentCancel once stop is requested.
[[nodiscard]] FolderPictures picturesInFolder(const QString &folder, std::stop_token stop = {});

} // namespace kez

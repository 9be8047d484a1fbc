#pragma once

#include "duplicaterule.h"
#include "fileoperations.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kez {

// The extensions, lower case, of the files that belong with a photo of the same stem
// (IMG_0001.JPG with IMG_0001.CR3): camera RAW, every picture format the program reads, Live Photo
// and clip videos, Apple's edits (aae), thumbnails (thm) and the sidecar that takes the place of
// the extension (IMG_0001.xmp).
[[nodiscard]] const QSet<QString> &companionExtensions();

// The extensions, lower case, of the sidecars that keep their file's whole name and add their own
// (IMG_0001.CR3.xmp), as some editors write them.
[[nodiscard]] const QSet<QString> &fullNameSidecarExtensions();

// A file that belongs with a photo, and how its new name is made from the photo's.
struct Companion
{
    QString name; // in the photo's folder
    // What follows the new name it is made from: ".CR3" or ".CR3.xmp" after the photo's new base
    // (prefix + name + suffix + counter), or ".xmp" after the photo's new file name.
    QString tail;
    bool followsPhoto = false; // a sidecar of the photo's own whole name
    // A symbolic link, which moves as the link itself, wherever it leads (a RAW kept on another
    // disk), or nowhere.
    bool link = false;

    friend bool operator==(const Companion &, const Companion &) = default;
};

// What of a photo's folder goes with it: the companions, and the entries named as companions
// are that cannot move with them (folders, FIFOs, sockets, devices), which stay where they are.
struct CompanionGroup
{
    QList<Companion> members;
    QList<FolderEntry> staying; // by name

    friend bool operator==(const CompanionGroup &, const CompanionGroup &) = default;
};

// The companions of the photo (its file name) among the regular files and symbolic links of its
// own folder: the photo's whole-name sidecars first, then each file of the photo's stem with a
// companion extension (any letter case), by name, each followed by its whole-name sidecars. Stems
// and names match by the letter case rule; the photo is never its own companion. Another kind of
// entry of such a name stays, and its own sidecars are not looked for.
[[nodiscard]] CompanionGroup companionsOf(const QString &photoName, const QList<FolderEntry> &entries,
                                          LetterCase letterCase = platformLetterCase());

// The companion's new file name, given the photo's new base with its counter and the photo's new
// file name.
[[nodiscard]] QString companionName(const Companion &companion, const QString &newBase,
                                    const QString &photoNewName);

// A name as the letter case rule compares it, for a set of the names a folder holds.
[[nodiscard]] QString comparedName(const QString &name, LetterCase letterCase = platformLetterCase());

} // namespace kez

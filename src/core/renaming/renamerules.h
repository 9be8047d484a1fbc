#pragma once

#include "photorename.h"

#include <QString>

#include <functional>
#include <optional>

// What the new name, the plan and the commit of a rename share, for photorename.cpp,
// renameplan.cpp and renamecommit.cpp alone, and for trashmove.cpp, whose photo passes the same
// checks.
namespace kez {

// The system's error as a problem the user can act on; with the system's own text for the rarer
// ones. The member is the file the system's call was about.
[[nodiscard]] Problem problemFor(int error, Member member = Member::Photo);

// Why the entry at a photo's path is not to be renamed; none for a regular file, the only kind
// of file a photo is. A symbolic link is not one even when it leads to a photo: renaming it would
// rename the link.
[[nodiscard]] std::optional<Problem> notAPhotoFile(EntryKind kind);

// Why the photo cannot take the new name at all; none when it can.
[[nodiscard]] std::optional<Problem> refusal(const FileOperations &files, const QString &photoPath,
                                             const NewName &newName);

// The new name with the photo's details in its prefix and suffix (see detailwords.h), the words
// off; as it stands when they are off or the prefix and suffix hold none, without reading the
// photo. Refused when the photo cannot be read or lacks a detail asked for; anotherFile when the
// file read is not the one shown.
struct DetailedName
{
    NewName newName;
    std::optional<Problem> refusal{};
    bool anotherFile = false;
};
[[nodiscard]] DetailedName withDetails(const FileOperations &files, const QString &photoPath,
                                       const NewName &newName, const std::optional<FileIdentity> &shown);

// freeTargetPath, taken() being told the counter too.
[[nodiscard]] std::optional<FreeName> firstFree(const QString &folder, const NewName &newName,
                                                const std::function<bool(const QString &, int)> &taken,
                                                int firstCounter);

// How often a group is planned afresh for companions that change kind under it before Return
// gives up, so that a folder in constant change cannot keep it going.
inline constexpr int kindChangesMended = 3;

} // namespace kez

#pragma once

#include <QByteArray>
#include <QString>

namespace kez {

// How a path reaches the system: its UTF-8 bytes as they stand, or through the system's Unicode
// file interface. Where file names are UTF-8 byte strings, as on Linux and macOS, both are the
// same call; the renaming still tries them in turn, which matters where they differ.
enum class PathForm { Plain, Unicode };

// The file operations the renaming needs, behind an interface so that tests can step between
// them, for instance to create the target after it was found free.
class FileOperations
{
public:
    virtual ~FileOperations() = default;

    // True only for something that exists and is not a folder; a path to a folder is free.
    // False for a path holding a NUL, which names nothing.
    [[nodiscard]] virtual bool isFile(const QString &path, PathForm form) const = 0;

    // Moves the file within the file system. Never replaces: fails, changing nothing, when the
    // target exists in any form, even one that appeared a moment ago, or when either path holds
    // a NUL.
    [[nodiscard]] virtual bool renameNoReplace(const QString &from, const QString &to, PathForm form) = 0;
};

// The operations of the system the program runs on.
class SystemFileOperations : public FileOperations
{
public:
    [[nodiscard]] bool isFile(const QString &path, PathForm form) const override;
    [[nodiscard]] bool renameNoReplace(const QString &from, const QString &to, PathForm form) override;
};

// The no-replace rename for file systems that refuse the atomic flag: a hard link, which fails
// when the target exists, then the old name unlinked. Never leaves both names behind.
[[nodiscard]] bool renameByLinking(const QByteArray &from, const QByteArray &to);

} // namespace kez

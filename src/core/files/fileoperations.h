#pragma once

#include "filestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <functional>
#include <optional>

namespace kez {

// How a path reaches the system: its UTF-8 bytes as they stand, or through the system's Unicode
// file interface. Where file names are UTF-8 byte strings, as on Linux and macOS, both are the
// same call; the renaming still tries them in turn, which matters where they differ.
enum class PathForm { Plain, Unicode };

// How a rename ended: 0 when it was done, otherwise the system's error number (an errno value),
// so that a target found taken (EEXIST), which the next free name mends, can be told from the
// failures the user must be told about.
struct RenameStatus
{
    int error = 0;
    // The placeholder fallback (see renameOverPlaceholder) found the placeholder reserving the
    // target written into by another program as the file took its place: the file was moved
    // back, what was written put back under the target's name, and error is EBUSY. Should the
    // file's own name be taken by then too, it stays at the target, and error is 0.
    bool placeholderWritten = false;

    [[nodiscard]] bool done() const { return error == 0; }
    [[nodiscard]] bool targetTaken() const { return error == EEXIST; }
};

// What stands at a path: the entry itself, a symbolic link told apart from what it leads to.
enum class EntryKind {
    Missing, // nothing; also for a path holding a NUL, which names nothing
    File,    // a regular file
    Folder,
    LinkToFile,   // a symbolic link to anything but a folder
    LinkToFolder, // a symbolic link to a folder
    BrokenLink,   // a symbolic link that leads nowhere
    Link,         // a symbolic link, not followed: a listing does not look where links lead
    Fifo,
    Device, // a character or block device
    Socket,
    NameTooLong, // a name longer than the folder takes: nothing can stand there
    Unknown,     // the system would not say (no permission to look, an input/output error...)
};

// An entry of a folder as a listing gives it: its name, and what it is, a symbolic link being
// EntryKind::Link whatever it leads to (a link to a RAW on another disk is not looked through).
struct FolderEntry
{
    QString name;
    EntryKind kind = EntryKind::Unknown;

    friend bool operator==(const FolderEntry &, const FolderEntry &) = default;
};

// What a look at an entry tells of where it lives and who owns it, beside what it is. The device
// and the rest mean something only where the entry was found (not Missing, not Unknown).
struct EntryStatus
{
    EntryKind kind = EntryKind::Unknown; // a symbolic link not followed is EntryKind::Link
    quint64 device = 0;
    uint owner = 0; // the user's numeric identifier
    uint mode = 0;  // the permission bits with the set-id and sticky ones (07777)

    [[nodiscard]] bool sticky() const { return (mode & 01000) != 0; }
};

// How a change ended (a folder made, a file created or removed): 0 when it was made, otherwise
// the system's error number (an errno value).
struct ChangeStatus
{
    int error = 0;

    [[nodiscard]] bool done() const { return error == 0; }
};

// The file operations the renaming and the trash need, behind an interface so that tests can step
// between them, for instance to create the target after it was found free, or refuse every change
// as a read-only share does, and a test or the benchmark can slow every look the renaming makes, as
// a stalled share would.
// An implementation must be safe to call from several workers at once: the rename runner moves
// files while the final-name hint looks at the same folder. State it keeps is atomic or guarded.
class FileOperations
{
public:
    virtual ~FileOperations() = default;

    // Looks at the entry without following a symbolic link to decide what the entry itself is.
    [[nodiscard]] virtual EntryKind entryKind(const QString &path, PathForm form) const = 0;

    // Whether the two forms of the path reach the system as different names; where they do not,
    // one look answers for both. A layer that cannot tell says they differ, which costs a look.
    [[nodiscard]] virtual bool formsDiffer(const QString &path) const
    {
        Q_UNUSED(path);
        return true;
    }

    // The longest file name the folder takes, in bytes; 0 when the system does not tell.
    [[nodiscard]] virtual qsizetype longestName(const QString &folder, PathForm form) const = 0;

    // Which file stands at the path (see FileIdentity): what a symbolic link leads to, as a photo
    // shown is read, or the link itself, as a companion's link is moved; none when it cannot be
    // looked at.
    [[nodiscard]] virtual std::optional<FileIdentity> identity(const QString &path, Links links) const = 0;

    // Every entry of the folder, in no particular order, but for names that are not UTF-8, which
    // no photo or new name can be; none when the folder cannot be read. One call reads the whole
    // folder, so that a photo's companion files cost one look however many there are. A layer
    // that cannot list a folder gives none.
    [[nodiscard]] virtual std::optional<QList<FolderEntry>> folderEntries(const QString &folder) const
    {
        Q_UNUSED(folder);
        return std::nullopt;
    }

    // What stands at the path, with its device, owner and permissions (see EntryStatus); with
    // links followed, a link that leads nowhere is Missing. A layer that cannot tell gives Unknown.
    [[nodiscard]] virtual EntryStatus entryStatus(const QString &path, Links links) const
    {
        Q_UNUSED(path);
        Q_UNUSED(links);
        return {};
    }

    // The path with every symbolic link, "." and ".." resolved away (empty: the working folder);
    // empty when it cannot be resolved, as for a path that names nothing, or when what it resolves
    // to is not UTF-8.
    [[nodiscard]] virtual QString canonicalPath(const QString &path) const
    {
        Q_UNUSED(path);
        return {};
    }

    // Makes the folder with the given permissions; EEXIST when anything stands there already. A
    // layer that changes nothing gives ENOSYS, here and below.
    [[nodiscard]] virtual ChangeStatus makeFolder(const QString &path, uint mode)
    {
        Q_UNUSED(path);
        Q_UNUSED(mode);
        return {ENOSYS};
    }

    // Creates the file with the content, readable and writable by its owner alone. Never
    // replaces: EEXIST when anything stands there, even one that appeared a moment ago. A file
    // that cannot be written whole is removed again.
    [[nodiscard]] virtual ChangeStatus createFile(const QString &path, const QByteArray &content)
    {
        Q_UNUSED(path);
        Q_UNUSED(content);
        return {ENOSYS};
    }

    // Removes the file (not a folder).
    [[nodiscard]] virtual ChangeStatus removeFile(const QString &path)
    {
        Q_UNUSED(path);
        return {ENOSYS};
    }

    // The regular file at the path (a symbolic link followed, as a photo shown is read) opened
    // for reading, its descriptor to be closed by the caller; -1 when it cannot be opened or is
    // no regular file. Opening waits for nothing: a FIFO put at the path is not read. A layer
    // that cannot read files gives -1.
    [[nodiscard]] virtual int openForReading(const QString &path) const
    {
        Q_UNUSED(path);
        return -1;
    }

    // Moves the file within the file system. Never replaces: fails, changing nothing, when the
    // target exists in any form, even one that appeared a moment ago. The target taken by a
    // folder gives EISDIR, by anything else EEXIST; a path holding a NUL gives EINVAL.
    [[nodiscard]] virtual RenameStatus renameNoReplace(const QString &from, const QString &to,
                                                       PathForm form) = 0;
};

// The ways of renaming without replacing, from the atomic one down to the last resort; each
// file system gets the first way it supports. Only the last is not atomic: it narrows, but cannot
// close, the moment in which another program's file can take the target and be replaced.
enum class NoReplaceWay { Atomic, Linking, Placeholder };

// The operations of the system the program runs on; they keep no state of their own.
class SystemFileOperations : public FileOperations
{
public:
    // Starting from a later way puts a fallback to work on a file system that would not need it.
    explicit SystemFileOperations(NoReplaceWay firstWay = NoReplaceWay::Atomic)
        : m_firstWay(firstWay)
    {
    }

    [[nodiscard]] EntryKind entryKind(const QString &path, PathForm form) const override;
    [[nodiscard]] bool formsDiffer(const QString &path) const override;
    [[nodiscard]] qsizetype longestName(const QString &folder, PathForm form) const override;
    [[nodiscard]] std::optional<FileIdentity> identity(const QString &path, Links links) const override;
    [[nodiscard]] std::optional<QList<FolderEntry>> folderEntries(const QString &folder) const override;
    [[nodiscard]] int openForReading(const QString &path) const override;
    [[nodiscard]] RenameStatus renameNoReplace(const QString &from, const QString &to,
                                               PathForm form) override;
    [[nodiscard]] EntryStatus entryStatus(const QString &path, Links links) const override;
    [[nodiscard]] QString canonicalPath(const QString &path) const override;
    [[nodiscard]] ChangeStatus makeFolder(const QString &path, uint mode) override;
    [[nodiscard]] ChangeStatus createFile(const QString &path, const QByteArray &content) override;
    [[nodiscard]] ChangeStatus removeFile(const QString &path) override;

protected:
    // Called with the placeholder's path just before the file replaces it, so that a test can
    // stand in for another program writing into it at that last moment.
    virtual void beforePlaceholderReplaced(const QByteArray &placeholder) { Q_UNUSED(placeholder); }

private:
    NoReplaceWay m_firstWay;
};

// The no-replace rename for file systems that refuse the atomic flag: a hard link, which fails
// when the target exists, then the old name unlinked. Never leaves both names behind.
[[nodiscard]] RenameStatus renameByLinking(const QByteArray &from, const QByteArray &to);

// The last resort, for file systems with neither the atomic flag nor hard links: the target is
// reserved by creating it empty, exclusively and with no permissions, and the file is then renamed
// over that placeholder. Not atomic: see fileoperations.cpp for what it cannot rule out.
// lastStep, when given, is called just before the placeholder is replaced.
[[nodiscard]] RenameStatus renameOverPlaceholder(const QByteArray &from, const QByteArray &to,
                                                 const std::function<void()> &lastStep = {});

} // namespace kez

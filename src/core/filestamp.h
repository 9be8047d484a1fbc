#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kez {

// Which file it is, whatever has become of its content: a file touched, edited in place,
// chmod-ed, hard-linked or renamed is still the same file; another file put in its place is not.
// Where the file system keeps inode numbers, the device and the inode say it, with the time the
// file was made where the system tells it, since a file deleted frees its number for the next
// one. FAT keeps no inode numbers (they change when the kernel drops the file from its cache),
// so there it is the device, the size and the modification time, which a rename leaves as they
// are: an edited photo on FAT counts as another file.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;     // 0 where the file system has no inode numbers that last
    qint64 bornNs = 0;     // 0 where the system does not tell, and where there is no inode number
    qint64 size = 0;       // only where there is no inode number
    qint64 modifiedNs = 0; // only where there is no inode number

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// Tells whether a file is still the one that was read, without reading it again: the same file
// (device and inode), the same size, and neither its content nor its metadata (permissions,
// links) changed since. Times are in nanoseconds, so a rewrite within the same second shows.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0; // 0 where the file system has no inode numbers that last (see FileIdentity)
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    qint64 bornNs = 0; // when the file was made; 0 where the system does not tell

    friend bool operator==(const FileStamp &, const FileStamp &) = default;

    [[nodiscard]] FileIdentity identity() const;
};

// The stamp of the file at path as it is now; none when it cannot be looked at, or the path
// holds a NUL.
[[nodiscard]] std::optional<FileStamp> fileStamp(const QString &path);
// The stamp of an open file, by its descriptor.
[[nodiscard]] std::optional<FileStamp> fileStamp(int descriptor);
// Whether a symbolic link at the path is followed to the file it leads to, or is the file looked at.
enum class Links { Followed, NotFollowed };
// The identity of the file at path as it is now; none when it cannot be looked at.
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const QString &path, Links links = Links::Followed);

// Whether a file system, told by its statfs magic number, keeps a file's inode number for as long
// as the file lives.
[[nodiscard]] bool keepsInodeNumbers(qint64 fileSystemMagic);

} // namespace kez

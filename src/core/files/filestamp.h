#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kez {

// Which file it is, whatever has become of its content: a file touched, edited in place,
// chmod-ed, hard-linked or renamed is still the same file; another file put in its place is not.
// Where the file system keeps inode numbers, the device and the inode say it, with the time the
// file was made where the system tells it, since a file deleted frees its number for the next
// one. Where it does not (see IdentityRule), it is the size and the modification time, which a
// rename leaves as they are, the time only as precise as the file system keeps it: an edited
// photo there counts as another file.
struct FileIdentity
{
    quint64 device = 0;    // 0 where the device number does not last either
    quint64 inode = 0;     // 0 where the file system has no inode numbers that last
    qint64 bornNs = 0;     // 0 where the system does not tell, and where there is no inode number
    qint64 size = 0;       // only where there is no inode number
    qint64 modifiedNs = 0; // only where there is no inode number, cut to the file system's grain

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// Tells whether a file is still the one that was read, without reading it again: the same file
// (device and inode), the same size, and neither its content nor its metadata (permissions,
// links) changed since. Times are in nanoseconds, so a rewrite within the same second shows.
struct FileStamp
{
    quint64 device = 0; // 0 where the device number does not last (see IdentityRule)
    quint64 inode = 0;  // 0 where the file system has no inode numbers that last
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    qint64 bornNs = 0;      // when the file was made; 0 where the system does not tell
    qint64 timeGrainNs = 1; // how precisely the file system keeps modification times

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

// What tells one file from another on a file system.
struct IdentityRule
{
    bool inodesLast = true;  // a file keeps its inode number for as long as it lives
    bool deviceLasts = true; // and its device number
    qint64 timeGrainNs = 1;  // the precision of the modification times it keeps

    friend bool operator==(const IdentityRule &, const IdentityRule &) = default;
};

// The rule of a file system, told by its statfs magic number. FAT keeps no inode numbers (they
// change when the kernel drops the file from its cache) and its times at 2 s; exFAT at 10 ms.
// Overlayfs, when it copies a file up to be renamed or changed, gives it another time of birth,
// and where its layers lie on other file systems a new inode and another device, but keeps its
// size and its modification time to the nanosecond.
[[nodiscard]] IdentityRule identityRule(qint64 fileSystemMagic);

} // namespace kez

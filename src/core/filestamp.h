#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kez {

// Tells whether a file is still the one that was read, without reading it again: the same file
// (device and inode), the same size, and neither its content nor its metadata (permissions,
// links) changed since. Times are in nanoseconds, so a rewrite within the same second shows.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at path as it is now; none when it cannot be looked at, or the path
// holds a NUL.
[[nodiscard]] std::optional<FileStamp> fileStamp(const QString &path);
// The stamp of an open file, by its descriptor.
[[nodiscard]] std::optional<FileStamp> fileStamp(int descriptor);

} // namespace kez

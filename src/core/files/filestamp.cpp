#include "filestamp.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(Q_OS_LINUX)
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace kez {

namespace {

// The statfs magic numbers of linux/magic.h.
constexpr quint32 msdosMagic = 0x4d44; // vfat and msdos
constexpr quint32 exfatMagic = 0x2011bab0;
// FUSE numbers a file by the node the kernel keeps for it unless the file system asks otherwise,
// and exfat-fuse, like most, does not: the number goes with the node when the cache drops it.
// Which file system it carries is not told: it is taken for a camera card's, FAT or exFAT, whose
// times are compared at the coarser of their precisions.
constexpr quint32 fuseMagic = 0x65735546;
constexpr quint32 overlayMagic = 0x794c7630;

constexpr qint64 twoSecondsNs = 2'000'000'000;
constexpr qint64 tenMillisecondsNs = 10'000'000;

template <typename Time> qint64 nanoseconds(const Time &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

#if defined(Q_OS_LINUX)
// The folder that holds the entry at path.
QByteArray folderOf(const char *path)
{
    const QByteArrayView entry(path);
    const qsizetype slash = entry.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : entry.first(slash).toByteArray();
}

// The stamp of the file at path, or of the open file when path is empty.
std::optional<FileStamp> stampOf(int descriptor, const char *path, Links links = Links::Followed)
{
    const bool open = *path == '\0';
    const int flags = (open ? AT_EMPTY_PATH : 0) | (links == Links::NotFollowed ? AT_SYMLINK_NOFOLLOW : 0);
    struct statx info = {};
    if (::statx(descriptor, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    // statfs follows a link: a link's own file system is its folder's, whatever disk it leads to
    // or whether that disk is there at all.
    const QByteArray fileSystemOf = S_ISLNK(info.stx_mode) ? folderOf(path) : QByteArray(path);
    struct statfs system = {};
    const IdentityRule rule =
        (open ? ::fstatfs(descriptor, &system) : ::statfs(fileSystemOf.constData(), &system)) == 0
            ? identityRule(system.f_type)
            : IdentityRule{};
    return FileStamp{rule.deviceLasts ? quint64(makedev(info.stx_dev_major, info.stx_dev_minor)) : 0,
                     rule.inodesLast ? quint64(info.stx_ino) : 0,
                     qint64(info.stx_size),
                     nanoseconds(info.stx_mtime),
                     nanoseconds(info.stx_ctime),
                     info.stx_mask & STATX_BTIME ? nanoseconds(info.stx_btime) : 0,
                     rule.timeGrainNs};
}
#else
std::optional<FileStamp> stampOf(int descriptor, const char *path, Links links = Links::Followed)
{
    struct stat info = {};
    const int failed = *path == '\0'                 ? ::fstat(descriptor, &info)
                       : links == Links::NotFollowed ? ::lstat(path, &info)
                                                     : ::stat(path, &info);
    if (failed != 0)
        return std::nullopt;
#if defined(Q_OS_MACOS)
    const struct timespec &modified = info.st_mtimespec, &changed = info.st_ctimespec;
#else
    const struct timespec &modified = info.st_mtim, &changed = info.st_ctim;
#endif
    return FileStamp{quint64(info.st_dev),  quint64(info.st_ino), qint64(info.st_size),
                     nanoseconds(modified), nanoseconds(changed), 0};
}
#endif

} // namespace

FileIdentity FileStamp::identity() const
{
    if (inode != 0)
        return {device, inode, bornNs, 0, 0};
    // The time the kernel holds in its cache may be finer than the one written on the disk, which
    // it reads once the cache has dropped the file: both are taken at the disk's precision.
    const qint64 grain = std::max<qint64>(timeGrainNs, 1);
    const qint64 rest = modifiedNs % grain;
    return {device, 0, 0, size, modifiedNs - (rest < 0 ? rest + grain : rest)};
}

IdentityRule identityRule(qint64 fileSystemMagic)
{
    // f_type is unsigned on some systems and signed on others: compare its 32 bits.
    switch (quint32(fileSystemMagic)) {
    case msdosMagic:
    case fuseMagic:
        return {.inodesLast = false, .deviceLasts = true, .timeGrainNs = twoSecondsNs};
    case exfatMagic:
        return {.inodesLast = false, .deviceLasts = true, .timeGrainNs = tenMillisecondsNs};
    case overlayMagic:
        return {.inodesLast = false, .deviceLasts = false, .timeGrainNs = 1};
    default:
        return {};
    }
}

std::optional<FileStamp> fileStamp(const QString &path)
{
    // A NUL would cut the path short and give the stamp of another file.
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    return stampOf(AT_FDCWD, QFile::encodeName(path).constData());
}

std::optional<FileStamp> fileStamp(int descriptor)
{
    return stampOf(descriptor, "");
}

std::optional<FileIdentity> fileIdentity(const QString &path, Links links)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    const std::optional<FileStamp> stamp = stampOf(AT_FDCWD, QFile::encodeName(path).constData(), links);
    return stamp ? std::optional(stamp->identity()) : std::nullopt;
}

} // namespace kez

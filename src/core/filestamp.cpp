/*
 * Turns what stat or fstat reports into a FileStamp. Both go through stampOf, so a stamp taken by
 * path and one taken from an open descriptor compare equal while the file is unchanged.
 */
#include "filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace kez {

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    // Widened to 64 bits before multiplying, so that a narrower time_t cannot overflow: 2 s and 5
    // ns give 2000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat &info)
{
#if defined(Q_OS_MACOS)
    const struct timespec &modified = info.st_mtimespec, &changed = info.st_ctimespec;
#else
    const struct timespec &modified = info.st_mtim, &changed = info.st_ctim;
#endif
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(modified),
            nanoseconds(changed)};
}

} // namespace

std::optional<FileStamp> fileStamp(const QString &path)
{
    struct stat info = {};
    // A NUL would cut the path short and give the stamp of another file.
    if (path.isEmpty() || path.contains(QChar(0)) || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> fileStamp(int descriptor)
{
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

} // namespace kez

#include "fileoperations.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

// The atomic rename that refuses an existing target. False with errno set on failure; errno
// EINVAL or ENOTSUP/ENOSYS means the file system cannot do it atomically.
bool atomicRenameNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(Q_OS_LINUX)
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
#elif defined(Q_OS_MACOS)
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

// The path as the system call receives it.
QByteArray systemPath(const QString &path, PathForm form)
{
    return form == PathForm::Plain ? path.toUtf8() : QFile::encodeName(path);
}

// A system call reads a path only up to a NUL, so such a path names another file: in the search
// for a free name every form of it was the file before the NUL, and the search never ended.
bool holdsNul(const QString &path)
{
    return path.contains(QChar(0));
}

} // namespace

bool SystemFileOperations::isFile(const QString &path, PathForm form) const
{
    struct stat info = {};
    return !holdsNul(path) && ::stat(systemPath(path, form).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

bool SystemFileOperations::renameNoReplace(const QString &from, const QString &to, PathForm form)
{
    if (holdsNul(from) || holdsNul(to))
        return false;
    const QByteArray source = systemPath(from, form);
    const QByteArray target = systemPath(to, form);
    if (atomicRenameNoReplace(source, target))
        return true;
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return false;
    return renameByLinking(source, target);
}

bool renameByLinking(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) == 0)
        return true;
    // Keep the photo under its old name alone rather than under two.
    const int cause = errno;
    ::unlink(to.constData());
    errno = cause;
    return false;
}

} // namespace kez

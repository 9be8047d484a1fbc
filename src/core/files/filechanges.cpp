#include "fileoperations.h"

#include "systempath.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The system's operations that make, resolve and remove, beside the renames and looks of
// fileoperations.cpp: what the trash needs to keep its folders and its records.
namespace kez {

QString SystemFileOperations::canonicalPath(const QString &path) const
{
    if (holdsNul(path))
        return {};
    // A photo named without a folder is in the working folder.
    const QByteArray name = path.isEmpty() ? QByteArray(".") : systemPath(path, PathForm::Plain);
    char *const resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray bytes(resolved);
    std::free(resolved);
    const QString text = QString::fromUtf8(bytes);
    // A folder above whose name is not UTF-8 has no path the program can spell.
    return text.toUtf8() == bytes ? text : QString();
}

ChangeStatus SystemFileOperations::makeFolder(const QString &path, uint mode)
{
    if (holdsNul(path))
        return {EINVAL};
    if (::mkdir(systemPath(path, PathForm::Plain).constData(), mode_t(mode)) != 0)
        return {errno};
    return {};
}

ChangeStatus SystemFileOperations::createFile(const QString &path, const QByteArray &content)
{
    if (holdsNul(path))
        return {EINVAL};
    const QByteArray name = systemPath(path, PathForm::Plain);
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return {errno};
    int error = 0;
    for (qsizetype written = 0; written < content.size() && error == 0;) {
        const ssize_t step = ::write(file, content.constData() + written, size_t(content.size() - written));
        if (step > 0)
            written += step;
        else
            error = step < 0 ? errno : EIO;
    }
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(name.constData());
    return {error};
}

ChangeStatus SystemFileOperations::removeFile(const QString &path)
{
    if (holdsNul(path))
        return {EINVAL};
    if (::unlink(systemPath(path, PathForm::Plain).constData()) != 0)
        return {errno};
    return {};
}

} // namespace kez

#include "fileoperations.h"

#include "systempath.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

RenameStatus lastError()
{
    return {errno};
}

// The atomic rename that refuses an existing target.
RenameStatus atomicRenameNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(Q_OS_LINUX)
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
#elif defined(Q_OS_MACOS)
    if (::renamex_np(from.constData(), to.constData(), RENAME_EXCL) == 0)
        return {};
#else
    errno = ENOSYS;
#endif
    return lastError();
}

bool failedWithAnyOf(RenameStatus status, std::initializer_list<int> errors)
{
    return std::find(errors.begin(), errors.end(), status.error) != errors.end();
}

// The answers of a file system that has no atomic no-replace rename, rather than a real failure.
bool lacksAtomicRename(RenameStatus status)
{
    return failedWithAnyOf(status, {EINVAL, ENOTSUP, EOPNOTSUPP, ENOSYS});
}

// The answers of a file system, or a file, that takes no further hard link.
bool lacksHardLinks(RenameStatus status)
{
    return failedWithAnyOf(status, {EPERM, ENOTSUP, EOPNOTSUPP, ENOSYS, EMLINK});
}

// Each way that the file system turns down as unsupported falls back on the next.
RenameStatus renameFrom(NoReplaceWay firstWay, const QByteArray &from, const QByteArray &to,
                        const std::function<void()> &lastStep)
{
    if (firstWay == NoReplaceWay::Atomic) {
        const RenameStatus status = atomicRenameNoReplace(from, to);
        if (!lacksAtomicRename(status))
            return status;
    }
    if (firstWay != NoReplaceWay::Placeholder) {
        const RenameStatus status = renameByLinking(from, to);
        if (!lacksHardLinks(status))
            return status;
    }
    return renameOverPlaceholder(from, to, lastStep);
}

bool isFolder(const QByteArray &path)
{
    struct stat info = {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the path still names the placeholder created there, empty: not another file put in its
// place, nor written into by someone else.
bool holdsOurPlaceholder(const QByteArray &path, const struct stat &created)
{
    struct stat now = {};
    return ::lstat(path.constData(), &now) == 0 && now.st_dev == created.st_dev &&
           now.st_ino == created.st_ino && now.st_size == 0;
}

// Whether the placeholder, replaced by now, was written into: what was written then lives only in
// it, through the descriptor still open on it.
bool writtenInto(int placeholder)
{
    struct stat held = {};
    return ::fstat(placeholder, &held) == 0 && held.st_size != 0;
}

// Writes what the placeholder holds into a new file at path, with the placeholder's permissions
// as they now stand (the other program may have opened them to write).
bool copyOut(int placeholder, const QByteArray &path)
{
    struct stat held = {};
    if (::fstat(placeholder, &held) != 0)
        return false;
    const int copy = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, held.st_mode & 07777);
    if (copy < 0)
        return false;
    char buffer[65536];
    off_t offset = 0;
    bool copied = true;
    for (;;) {
        const ssize_t read = ::pread(placeholder, buffer, sizeof buffer, offset);
        if (read <= 0) {
            copied = read == 0;
            break;
        }
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(copy, buffer + written, size_t(read - written));
            if (step <= 0) {
                copied = false;
                break;
            }
            written += step;
        }
        if (!copied)
            break;
        offset += read;
    }
    return ::close(copy) == 0 && copied;
}

// What a listing's entry type says the entry is, a symbolic link not followed.
EntryKind listedKind(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_FIFO:
        return EntryKind::Fifo;
    case DT_SOCK:
        return EntryKind::Socket;
    case DT_CHR:
    case DT_BLK:
        return EntryKind::Device;
    default:
        return EntryKind::Unknown;
    }
}

// What a stat's mode says the entry is, a symbolic link being EntryKind::Link.
EntryKind kindOfMode(mode_t mode)
{
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISFIFO(mode))
        return EntryKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return EntryKind::Device;
    if (S_ISSOCK(mode))
        return EntryKind::Socket;
    return EntryKind::Unknown;
}

// Why a look at a path found nothing there, or could not look.
EntryKind failedLook()
{
    if (errno == ENAMETOOLONG)
        return EntryKind::NameTooLong;
    return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unknown;
}

} // namespace

bool SystemFileOperations::formsDiffer(const QString &path) const
{
    return systemPath(path, PathForm::Plain) != systemPath(path, PathForm::Unicode);
}

EntryKind SystemFileOperations::entryKind(const QString &path, PathForm form) const
{
    if (holdsNul(path))
        return EntryKind::Missing;
    const QByteArray name = systemPath(path, form);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0)
        return failedLook();
    if (S_ISLNK(info.st_mode)) {
        if (::stat(name.constData(), &info) != 0)
            return EntryKind::BrokenLink;
        return S_ISDIR(info.st_mode) ? EntryKind::LinkToFolder : EntryKind::LinkToFile;
    }
    return kindOfMode(info.st_mode);
}

EntryStatus SystemFileOperations::entryStatus(const QString &path, Links links) const
{
    if (holdsNul(path))
        return {EntryKind::Missing};
    const QByteArray name = systemPath(path, PathForm::Plain);
    struct stat info = {};
    const int looked =
        links == Links::Followed ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    if (looked != 0)
        return {failedLook()};
    return {kindOfMode(info.st_mode), quint64(info.st_dev), uint(info.st_uid), uint(info.st_mode & 07777)};
}

qsizetype SystemFileOperations::longestName(const QString &folder, PathForm form) const
{
    if (holdsNul(folder))
        return 0;
    // A photo named without a folder is in the working folder.
    const QByteArray name = folder.isEmpty() ? QByteArray(".") : systemPath(folder, form);
    const long longest = ::pathconf(name.constData(), _PC_NAME_MAX);
    return longest > 0 ? qsizetype(longest) : 0;
}

std::optional<FileIdentity> SystemFileOperations::identity(const QString &path, Links links) const
{
    return fileIdentity(path, links);
}

std::optional<QList<FolderEntry>> SystemFileOperations::folderEntries(const QString &folder) const
{
    if (holdsNul(folder))
        return std::nullopt;
    const QByteArray name = folder.isEmpty() ? QByteArray(".") : systemPath(folder, PathForm::Plain);
    DIR *const dir = ::opendir(name.constData());
    if (!dir)
        return std::nullopt;
    QList<FolderEntry> entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() != bytes)
            continue;
        EntryKind kind = listedKind(entry->d_type);
        // Some file systems leave the kind to a look of its own.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info = {};
            kind = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                       ? listedKind(IFTODT(info.st_mode))
                       : EntryKind::Unknown;
        }
        entries.append({text, kind});
    }
    ::closedir(dir);
    return entries;
}

int SystemFileOperations::openForReading(const QString &path) const
{
    if (holdsNul(path))
        return -1;
    const int descriptor =
        ::open(systemPath(path, PathForm::Plain).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Not QFile::rename: when the system rename fails it copies the photo to the new name and removes
// the original, and it looks for an existing target before renaming, which leaves a moment in
// which a file arriving there is replaced.
RenameStatus SystemFileOperations::renameNoReplace(const QString &from, const QString &to, PathForm form)
{
    if (holdsNul(from) || holdsNul(to))
        return {EINVAL};
    const QByteArray source = systemPath(from, form);
    const QByteArray target = systemPath(to, form);
    const RenameStatus status =
        renameFrom(m_firstWay, source, target, [this, &target] { beforePlaceholderReplaced(target); });
    // A folder of that name is not a file that took the name a moment ago: no other number mends it.
    if (status.targetTaken() && isFolder(target))
        return {EISDIR};
    return status;
}

RenameStatus renameByLinking(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0)
        return lastError();
    if (::unlink(from.constData()) == 0)
        return {};
    // Keep the photo under its old name alone rather than under two.
    const RenameStatus cause = lastError();
    ::unlink(to.constData());
    return cause;
}

// The placeholder is created with no permissions, so that another program of another user
// cannot open it at all. Its identity and emptiness are looked at just before the rename; another
// file in its place, or anything written into it, makes the name the other program's, as if its
// file had been there first. Once the file has taken the placeholder's place, the placeholder is
// looked at again through the descriptor kept open on it: anything written into it in between is
// put back under the target's name, and the file moved back to its own, over a placeholder of its
// own. What this cannot rule out: a program of the same user, or root, that opens the placeholder
// and writes into it after that last look (the bytes go to the replaced placeholder and are lost),
// or that puts a file of its own in its place between the look and the rename (that file is
// replaced); a second program taking the file's former name or the target's at the very moment the
// move is taken back, which leaves the file at the target. A crash between the two steps leaves the
// empty placeholder behind under the new name, and until the rename others see an empty file there.
RenameStatus renameOverPlaceholder(const QByteArray &from, const QByteArray &to,
                                   const std::function<void()> &lastStep)
{
    const int placeholder = ::open(to.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    if (placeholder < 0)
        return lastError();
    const auto closing = [placeholder](RenameStatus status) {
        ::close(placeholder);
        return status;
    };
    struct stat created = {};
    if (::fstat(placeholder, &created) != 0) {
        const RenameStatus cause = lastError();
        ::unlink(to.constData());
        return closing(cause);
    }
    // Someone else has taken the name: it is theirs now, as if their file had been there first.
    if (!holdsOurPlaceholder(to, created))
        return closing({EEXIST});
    if (lastStep)
        lastStep();
    if (::rename(from.constData(), to.constData()) != 0) {
        const RenameStatus cause = lastError();
        if (holdsOurPlaceholder(to, created))
            ::unlink(to.constData());
        return closing(cause);
    }
    if (!writtenInto(placeholder))
        return closing({});
    // The file goes back to its own name, which it left a moment ago, and what was written takes
    // the target's. Should its name be taken by then, the file stays where it is; should the
    // target's be taken again before the copy, the copy is not made.
    if (!renameOverPlaceholder(to, from).done())
        return closing({0, true});
    copyOut(placeholder, to);
    return closing({EBUSY, true});
}

} // namespace kez

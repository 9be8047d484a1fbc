#include "trash.h"

#include "problem.h"
#include "pathrules.h"

#include <QDir>
#include <QStringList>
#include <QUrl>

#include <cstring>
#include <unistd.h>

namespace kez {

namespace {

// How many names of one file the trash is asked for before giving up, so that a trash that
// answers every one as taken cannot keep the search going for ever.
constexpr int trashNameTries = 10'000;

QString withSlash(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// The folder that holds the entry at an absolute path without a trailing slash.
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.first(slash);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TrashPlace refused(const QString &folder, Problem problem)
{
    return {.folder = folder, .refusal = std::move(problem)};
}

// Makes a folder of a trash unless it stands already, and says why it cannot be used: it is not
// a real folder (a link to anywhere another user likes, with links NotFollowed), not the user's,
// or not on the files' file system, which a move into it cannot leave.
std::optional<Problem> madeFolder(FileOperations &files, const QString &path, quint64 device,
                                  const TrashUser &user, Links links)
{
    if (const ChangeStatus made = files.makeFolder(path, 0700); !made.done() && made.error != EEXIST)
        return Problem{.reason = Reason::TrashFolderNotMade, .file = path, .detail = systemReason(made.error)};
    const EntryStatus status = files.entryStatus(path, links);
    if (status.kind != EntryKind::Folder)
        return Problem{.reason = Reason::TrashFolderNotAFolder, .file = path, .kind = status.kind};
    if (status.owner != user.uid)
        return Problem{.reason = Reason::TrashFolderNotOwn, .file = path};
    if (status.device != device)
        return Problem{.reason = Reason::TrashFolderElsewhere, .file = path};
    return std::nullopt;
}

// Makes the trash's folder and its files/ and info/; none when all three can be used.
std::optional<Problem> madeTrash(FileOperations &files, const QString &trash, quint64 device,
                                 const TrashUser &user, Links links)
{
    // Without the trailing slash, through which a look would follow a link.
    for (const QString &folder :
         {trash.chopped(1), trash + QStringLiteral("files"), trash + QStringLiteral("info")}) {
        if (std::optional<Problem> failed = madeFolder(files, folder, device, user, links))
            return failed;
    }
    return std::nullopt;
}

// The home trash, made where it is missing, with the folders above it the user has not got yet
// (a fresh account has no ~/.local/share); none when it is on another file system than device.
std::optional<TrashPlace> homeTrash(FileOperations &files, const QString &folder, quint64 device,
                                    const TrashUser &user)
{
    // The nearest folder of the home trash's path that stands tells its file system; a link on the
    // way (a data folder kept on another disk) is followed, as the moves follow it.
    QStringList missing;
    QString standing = user.homeTrash;
    EntryStatus status = files.entryStatus(standing, Links::Followed);
    while (status.kind == EntryKind::Missing && standing != QStringLiteral("/")) {
        missing.prepend(standing);
        standing = parentOf(standing);
        status = files.entryStatus(standing, Links::Followed);
    }
    if (status.kind == EntryKind::Unknown || status.kind == EntryKind::NameTooLong)
        return refused(folder, {.reason = Reason::TrashNotLookedAt, .file = user.homeTrash});
    if (status.device != device)
        return std::nullopt;
    const QString trash = withSlash(user.homeTrash);
    // The trash itself is made and checked with its files/ and info/.
    if (!missing.isEmpty())
        missing.removeLast();
    for (const QString &above : std::as_const(missing)) {
        if (const ChangeStatus made = files.makeFolder(above, 0700); !made.done() && made.error != EEXIST) {
            return refused(folder, {.reason = Reason::TrashFolderNotMade,
                                    .file = above,
                                    .detail = systemReason(made.error)});
        }
    }
    if (std::optional<Problem> failed = madeTrash(files, trash, device, user, Links::Followed))
        return refused(folder, std::move(*failed));
    return TrashPlace{.trash = trash, .folder = folder};
}

// The top of the folder's file system: the last folder up from it on the same device.
QString topOf(const FileOperations &files, const QString &folder, quint64 device)
{
    QString top = folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
    while (top != QStringLiteral("/")) {
        const QString up = parentOf(top);
        if (files.entryStatus(up, Links::NotFollowed).device != device)
            break;
        top = up;
    }
    return withSlash(top);
}

// A name for the file in the trash: its own, or stem_counter.extension, the stem cut short where
// the name would take more than room bytes (0: no bound), so that the record's name, which adds
// ".trashinfo", still fits in the folder. The name in the trash is the trash's own: the record
// keeps the file's whole name.
QString trashName(const QString &name, int counter, qsizetype room)
{
    QString stem = baseName(name, posixSeparators);
    const QString tail =
        (counter > 0 ? u'_' + QString::number(counter) : QString()) + extension(name, posixSeparators);
    while (room > 0 && stem.size() > 1 && (stem + tail).toUtf8().size() > room) {
        stem.chop(stem.back().isLowSurrogate() ? 2 : 1);
    }
    return stem + tail;
}

} // namespace

QString homeTrashPath(const QString &dataHome, const QString &home)
{
    const QString data =
        QDir::isAbsolutePath(dataHome) ? dataHome : withSlash(home) + QStringLiteral(".local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

TrashUser currentTrashUser()
{
    return {homeTrashPath(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()), uint(::getuid())};
}

TrashPlace trashFor(FileOperations &files, const QString &folder, const TrashUser &user)
{
    const QString resolved = files.canonicalPath(folder);
    const EntryStatus status =
        resolved.isEmpty() ? EntryStatus{EntryKind::Missing} : files.entryStatus(resolved, Links::Followed);
    if (status.kind != EntryKind::Folder) {
        return refused({}, {.reason = Reason::FolderPathNotLookedAt,
                            .file = folder.isEmpty() ? QStringLiteral(".") : folder});
    }
    const QString own = withSlash(resolved);
    if (std::optional<TrashPlace> home = homeTrash(files, own, status.device, user))
        return *home;

    const QString topDir = topOf(files, own, status.device);
    const QString uid = QString::number(user.uid);
    const QString shared = topDir + QStringLiteral(".Trash");
    const EntryStatus sharedStatus = files.entryStatus(shared, Links::NotFollowed);
    if (sharedStatus.kind == EntryKind::Folder && sharedStatus.sticky() &&
        sharedStatus.device == status.device) {
        const QString trash = shared + u'/' + uid + u'/';
        if (!madeTrash(files, trash, status.device, user, Links::NotFollowed))
            return {.trash = trash, .topDir = topDir, .folder = own};
    }
    const QString trash = topDir + QStringLiteral(".Trash-") + uid + u'/';
    if (std::optional<Problem> failed = madeTrash(files, trash, status.device, user, Links::NotFollowed))
        return refused(own, {.reason = Reason::NoTrash, .file = own, .detail = problemText(*failed)});
    return {.trash = trash, .topDir = topDir, .folder = own};
}

QByteArray trashInfo(const TrashPlace &place, const QString &name, const QDateTime &deleted)
{
    const QString path = place.folder.sliced(place.topDir.size()) + name;
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") +
           "\nDeletionDate=" + deleted.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss").toUtf8() + '\n';
}

QString trashInfoPath(const QString &trashed)
{
    const QString files = folderPart(trashed, posixSeparators);
    return folderPart(files.chopped(1), posixSeparators) + QStringLiteral("info/") +
           fileNamePart(trashed, posixSeparators) + QStringLiteral(".trashinfo");
}

TrashSlot reserveTrashSlot(FileOperations &files, const TrashPlace &place, const QString &name,
                           const QDateTime &deleted, int firstCounter)
{
    const QByteArray record = trashInfo(place, name, deleted);
    const QString recordTail = QStringLiteral(".trashinfo");
    const qsizetype longest = files.longestName(place.trash + QStringLiteral("info"), PathForm::Plain);
    const qsizetype room = longest > recordTail.size() ? longest - recordTail.size() : 0;
    for (int counter = firstCounter; counter < trashNameTries; ++counter) {
        const QString inTrash = trashName(name, counter, room);
        const QString file = place.trash + QStringLiteral("files/") + inTrash;
        // A file left without its record, by a crash say, keeps its name.
        if (files.entryKind(file, PathForm::Plain) != EntryKind::Missing)
            continue;
        const QString info = place.trash + QStringLiteral("info/") + inTrash + recordTail;
        const ChangeStatus created = files.createFile(info, record);
        if (created.done())
            return {.file = file, .info = info, .counter = counter};
        if (created.error != EEXIST) {
            return {.refusal = Problem{.reason = Reason::TrashNotRecorded,
                                       .detail = systemReason(created.error)}};
        }
    }
    return {.refusal = Problem{.reason = Reason::TrashNoFreeName}};
}

} // namespace kez

#include "photorename.h"

#include "filemessages.h"
#include "renamerules.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kez {

namespace {

QString refusedNameReason()
{
#ifdef Q_OS_WIN
    return QStringLiteral("The name may not hold a slash, a backslash, a colon or a control character");
#else
    return QStringLiteral("The name may not hold a slash or a control character");
#endif
}

// What stands at the photo's path, in the plain form or, when that finds nothing, the Unicode one.
EntryKind photoKind(const FileOperations &files, const QString &photoPath)
{
    const EntryKind plain = files.entryKind(photoPath, PathForm::Plain);
    return plain == EntryKind::Missing ? files.entryKind(photoPath, PathForm::Unicode) : plain;
}

} // namespace

QString reasonFor(int error, Member member)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case ENOSPC:
        return QStringLiteral("No space left on device");
    case EROFS:
        return QStringLiteral("The file system is read-only");
    case ENOENT:
        // The target is in the file's own folder, so only the file can be missing.
        return member == Member::Photo ? QStringLiteral("The photo no longer exists")
                                       : QStringLiteral("The file no longer exists");
    case ENAMETOOLONG:
        return QStringLiteral("The name is too long");
    case EISDIR:
        return QStringLiteral("A folder has that name");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("The file system refused the name");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString notAPhotoFile(EntryKind kind)
{
    switch (kind) {
    case EntryKind::File:
        return {};
    case EntryKind::Missing:
        return reasonFor(ENOENT);
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        return QStringLiteral("The photo could not be looked at");
    default:
        return QStringLiteral("It is %1, not a photo").arg(entryKindWords(kind));
    }
}

QString refusal(const FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (!isAcceptableName(newName))
        return refusedNameReason();
    // The system would read the photo's path only up to a NUL, and so rename another file.
    if (photoPath.contains(QChar(0)))
        return QStringLiteral("The photo's path holds a NUL character");
    return notAPhotoFile(photoKind(files, photoPath));
}

bool isAcceptableName(const NewName &newName, PathSeparators separators)
{
    const auto clean = [separators](QStringView part) {
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || separators.boundary.contains(c))
                return false;
        }
        return true;
    };
    return clean(newName.prefix) && clean(newName.name) && clean(newName.suffix) && clean(newName.extension);
}

QString targetPath(const QString &folder, const NewName &newName, int counter)
{
    QString path = folder + newName.prefix + newName.name + newName.suffix;
    if (counter > 0)
        path += u'_' + QString::number(counter);
    return path + newName.extension;
}

std::optional<FreeName> firstFree(const QString &folder, const NewName &newName,
                                  const std::function<bool(const QString &, int)> &taken, int firstCounter)
{
    for (int counter = firstCounter; counter < freeNameTries; ++counter) {
        QString path = targetPath(folder, newName, counter);
        if (!taken(path, counter))
            return FreeName{std::move(path), counter};
    }
    return std::nullopt;
}

std::optional<FreeName> freeTargetPath(const QString &folder, const NewName &newName,
                                       const std::function<bool(const QString &)> &taken, int firstCounter)
{
    return firstFree(
        folder, newName, [&taken](const QString &path, int) { return taken(path); }, firstCounter);
}

QString refusalHint(const NewName &newName, PathSeparators separators)
{
    const auto holds = [&newName](const auto &test) {
        return std::ranges::any_of(
            QStringList{newName.prefix, newName.name, newName.suffix, newName.extension},
            [&test](const QString &part) { return std::ranges::any_of(part, test); });
    };
    if (holds([separators](QChar c) { return separators.boundary.contains(c); }))
        return separators.boundary.contains(u':') ? QStringLiteral("no slashes or colons")
                                                  : QStringLiteral("no slashes");
    if (holds([](QChar c) { return c.unicode() < 0x20; }))
        return QStringLiteral("no control characters");
    return {};
}

} // namespace kez

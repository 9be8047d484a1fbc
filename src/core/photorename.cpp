#include "photorename.h"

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

// The system's reason in words the user can act on; the system's own text for the rarer ones.
QString reasonFor(int error)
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
        // The target is in the photo's own folder, so only the photo can be missing.
        return QStringLiteral("The photo no longer exists");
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

// The plain form first, then the Unicode one, unless the plain one found the name taken.
RenameStatus renameInEitherForm(FileOperations &files, const QString &from, const QString &to)
{
    const RenameStatus plain = files.renameNoReplace(from, to, PathForm::Plain);
    if (plain.done() || plain.targetTaken())
        return plain;
    return files.renameNoReplace(from, to, PathForm::Unicode);
}

} // namespace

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

std::optional<QString> freeTargetPath(const QString &folder, const NewName &newName,
                                      const std::function<bool(const QString &)> &taken)
{
    for (int counter = 0; counter < freeNameTries; ++counter) {
        QString path = targetPath(folder, newName, counter);
        if (!taken(path))
            return path;
    }
    return std::nullopt;
}

namespace {

// Why the photo cannot take the new name at all; empty when it can.
QString refusal(const QString &photoPath, const NewName &newName)
{
    if (!isAcceptableName(newName))
        return refusedNameReason();
    // The system would read the photo's path only up to a NUL, and so rename another file.
    if (photoPath.contains(QChar(0)))
        return QStringLiteral("The photo's path holds a NUL character");
    return {};
}

// The test that first finds the plain target taken goes on testing; otherwise the Unicode one.
PathForm takenTestForm(const FileOperations &files, const QString &folder, const NewName &newName)
{
    return files.isFile(targetPath(folder, newName), PathForm::Plain) ? PathForm::Plain : PathForm::Unicode;
}

} // namespace

RenameResult renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (QString reason = refusal(photoPath, newName); !reason.isEmpty())
        return {{}, reason};
    const QString folder = folderPart(photoPath);
    const PathForm testForm = takenTestForm(files, folder, newName);
    // Each form found free is renamed to at once. One that a file took since the test counts as
    // taken as well, so the search goes on to the next number, within the same bound, exactly as
    // if that file had been there from the start.
    RenameStatus status;
    const std::optional<QString> target = freeTargetPath(folder, newName, [&](const QString &path) {
        if (files.isFile(path, testForm))
            return true;
        status = renameInEitherForm(files, photoPath, path);
        return status.targetTaken();
    });
    if (!target)
        return {{}, QStringLiteral("No free name was found")};
    if (!status.done())
        return {{}, reasonFor(status.error)};
    return {*target, {}};
}

RenameResult renameExactly(FileOperations &files, const QString &from, const QString &to,
                           const std::optional<FileStamp> &expected)
{
    if (from.contains(QChar(0)) || to.contains(QChar(0)))
        return {{}, QStringLiteral("The path holds a NUL character")};
    const std::optional<FileStamp> now = fileStamp(from);
    if (!now)
        return {{}, QStringLiteral("The photo no longer exists")};
    if (expected && now != expected)
        return {{}, QStringLiteral("Another file has taken the photo's place since")};
    const RenameStatus status = renameInEitherForm(files, from, to);
    if (status.targetTaken())
        return {{}, QStringLiteral("Another file has taken the name since")};
    if (!status.done())
        return {{}, reasonFor(status.error)};
    return {to, {}};
}

RenameResult plannedRename(const FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (QString reason = refusal(photoPath, newName); !reason.isEmpty())
        return {{}, reason};
    const QString folder = folderPart(photoPath);
    const PathForm testForm = takenTestForm(files, folder, newName);
    const std::optional<QString> target =
        freeTargetPath(folder, newName, [&](const QString &path) { return files.isFile(path, testForm); });
    if (!target)
        return {{}, QStringLiteral("No free name was found")};
    return {*target, {}};
}

QString refusalHint(const NewName &newName, PathSeparators separators)
{
    const auto holds = [&newName](const auto &test) {
        return std::ranges::any_of(QStringList{newName.prefix, newName.name, newName.suffix, newName.extension},
                                   [&test](const QString &part) { return std::ranges::any_of(part, test); });
    };
    if (holds([separators](QChar c) { return separators.boundary.contains(c); }))
        return separators.boundary.contains(u':') ? QStringLiteral("no slashes or colons") : QStringLiteral("no slashes");
    if (holds([](QChar c) { return c.unicode() < 0x20; }))
        return QStringLiteral("no control characters");
    return {};
}

} // namespace kez

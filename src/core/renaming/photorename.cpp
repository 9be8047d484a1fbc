/*
 * Holds the rules that renaming shares: which names and photos are refused, how a target path is
 * spelled, and which counter is free. A refusal is decided on the text of the name and path before
 * the disk is looked at, and system errors and entry kinds both end as a Problem. The free-name
 * search leaves the test for a taken path to its caller, so the planner can weigh the companions'
 * names at each counter too.
 */
#include "photorename.h"

#include "renamerules.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kez {

namespace {

// What stands at the photo's path, in the plain form or, when that finds nothing, the Unicode one.
EntryKind photoKind(const FileOperations &files, const QString &photoPath)
{
    // Only Missing leads to the second look; NameTooLong or Unknown from the plain form stands.
    const EntryKind plain = files.entryKind(photoPath, PathForm::Plain);
    return plain == EntryKind::Missing ? files.entryKind(photoPath, PathForm::Unicode) : plain;
}

} // namespace

// The error may come from a failed move or be picked by the planner, such as EISDIR when a folder
// stands at the target.
Problem problemFor(int error, Member member)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return {.reason = Reason::PermissionDenied};
    case ENOSPC:
        return {.reason = Reason::NoSpaceLeft};
    case EROFS:
        return {.reason = Reason::ReadOnlyFileSystem};
    case ENOENT:
        // The target is in the file's own folder, so only the file can be missing.
        return {.reason = member == Member::Photo ? Reason::PhotoGone : Reason::FileGone};
    case ENAMETOOLONG:
        return {.reason = Reason::NameTooLong};
    case EISDIR:
        return {.reason = Reason::FolderHasName};
    case EINVAL:
    case EILSEQ:
        return {.reason = Reason::NameRefused};
    default:
        return {.reason = Reason::SystemError, .detail = QString::fromLocal8Bit(std::strerror(error))};
    }
}

std::optional<Problem> notAPhotoFile(EntryKind kind)
{
    switch (kind) {
    case EntryKind::File:
        return std::nullopt;
    case EntryKind::Missing:
        return problemFor(ENOENT);
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        return Problem{.reason = Reason::PhotoNotLookedAt};
    // A link to a regular file ends here too, and the kind goes along to tell what was found.
    default:
        return Problem{.reason = Reason::NotAPhoto, .kind = kind};
    }
}

std::optional<Problem> refusal(const FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (!isAcceptableName(newName))
        return Problem{.reason = Reason::NameNotAcceptable};
    // The system would read the photo's path only up to a NUL, and so rename another file.
    if (photoPath.contains(QChar(0)))
        return Problem{.reason = Reason::PhotoPathHoldsNul};
    return notAPhotoFile(photoKind(files, photoPath));
}

bool isAcceptableName(const NewName &newName, PathSeparators separators)
{
    const auto clean = [separators](QStringView part) {
        for (const QChar c : part) {
            // U+001F is refused, while a space, U+0020, passes.
            if (c.unicode() < 0x20 || separators.boundary.contains(c))
                return false;
        }
        return true;
    };
    return clean(newName.prefix) && clean(newName.name) && clean(newName.suffix) && clean(newName.extension);
}

QString targetPath(const QString &folder, const NewName &newName, int counter)
{
    // Joined as it stands, so folder must end with its separator; an empty one gives a bare file
    // name. Prefix "a-", name "Beach", no suffix, ".jpg" and counter 2 give "a-Beach_2.jpg" after
    // the folder.
    QString path = folder + newName.prefix + newName.name + newName.suffix;
    if (counter > 0)
        path += u'_' + QString::number(counter);
    return path + newName.extension;
}

std::optional<FreeName> firstFree(const QString &folder, const NewName &newName,
                                  const std::function<bool(const QString &, int)> &taken, int firstCounter)
{
    // The last call of taken is for the path returned, and planFrom relies on this order to know
    // the kind found there. A firstCounter of 100000 gives nothing, without a test.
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
        return separators.boundary.contains(u':') ? QCoreApplication::translate("kez", "no slashes or colons")
                                                  : QCoreApplication::translate("kez", "no slashes");
    // The same bound as in isAcceptableName: if only one changed, a refused name could get an
    // empty hint.
    if (holds([](QChar c) { return c.unicode() < 0x20; }))
        return QCoreApplication::translate("kez", "no control characters");
    return {};
}

} // namespace kez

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

// Why the entry at a photo's path is not to be renamed; empty for a regular file, the only kind
// of file a photo is. A symbolic link is not one even when it leads to a photo: renaming it would
// rename the link.
QString notAPhotoFile(EntryKind kind)
{
    switch (kind) {
    case EntryKind::File:
        return {};
    case EntryKind::Missing:
        return reasonFor(ENOENT);
    case EntryKind::Folder:
        return QStringLiteral("It is a folder, not a photo");
    case EntryKind::LinkToFile:
    case EntryKind::LinkToFolder:
    case EntryKind::BrokenLink:
        return QStringLiteral("It is a symbolic link, not a photo");
    case EntryKind::Fifo:
        return QStringLiteral("It is a FIFO, not a photo");
    case EntryKind::Device:
        return QStringLiteral("It is a device, not a photo");
    case EntryKind::Socket:
        return QStringLiteral("It is a socket, not a photo");
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        break;
    }
    return QStringLiteral("The photo could not be looked at");
}

// What stands at the photo's path, in the plain form or, when that finds nothing, the Unicode one.
EntryKind photoKind(const FileOperations &files, const QString &photoPath)
{
    const EntryKind plain = files.entryKind(photoPath, PathForm::Plain);
    return plain == EntryKind::Missing ? files.entryKind(photoPath, PathForm::Unicode) : plain;
}

// Whether a name is taken, so that the next number is tried: by a file, as by anything else but a
// folder, and by a link that leads nowhere, since the rename cannot take its name either. A
// folder leaves the name free, and the rename to it then fails.
bool takesTheName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing:
    case EntryKind::Folder:
    case EntryKind::LinkToFolder:
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        return false;
    default:
        return true;
    }
}

// How moving a file ended: done, the target found taken, or failed with the reason.
struct Moved
{
    bool taken = false;
    QString failure;
};

// Moves the file in the plain form, then in the Unicode one unless the plain one found the name
// taken. Only a regular file is moved, looked at in each form just before. A file swapped for
// something else in the microseconds between that look and the move is not caught: no system
// call renames a path only while it holds a regular file.
Moved moveFile(FileOperations &files, const QString &from, const QString &to)
{
    QString failure;
    for (const PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        const EntryKind kind = files.entryKind(from, form);
        if (kind != EntryKind::File) {
            failure = notAPhotoFile(kind);
            // The other form may find it: where the forms differ, they name different files.
            if (kind == EntryKind::Missing)
                continue;
            return {false, failure};
        }
        const RenameStatus status = files.renameNoReplace(from, to, form);
        if (status.done() || status.targetTaken())
            return {status.targetTaken(), {}};
        failure = reasonFor(status.error);
    }
    return {false, failure};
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

std::optional<FreeName> freeTargetPath(const QString &folder, const NewName &newName,
                                       const std::function<bool(const QString &)> &taken, int firstCounter)
{
    for (int counter = firstCounter; counter < freeNameTries; ++counter) {
        QString path = targetPath(folder, newName, counter);
        if (!taken(path))
            return FreeName{std::move(path), counter};
    }
    return std::nullopt;
}

namespace {

// Why the photo cannot take the new name at all; empty when it can.
QString refusal(const FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (!isAcceptableName(newName))
        return refusedNameReason();
    // The system would read the photo's path only up to a NUL, and so rename another file.
    if (photoPath.contains(QChar(0)))
        return QStringLiteral("The photo's path holds a NUL character");
    return notAPhotoFile(photoKind(files, photoPath));
}

// The photo's folder as the free-name search sees it.
struct Search
{
    QString folder;
    PathForm testForm;     // the form that tests whether a name is taken
    qsizetype longestName; // 0: the system alone tells a name too long, when it is looked at
    QString first;         // the name itself, without a counter
    EntryKind firstKind;   // what the test form found there, which the search takes as its answer
};

// Whether the search asks the folder for the longest name it takes. pathconf() may wait on a
// stalled share, so only the hint's worker asks; Return leaves it to the system, which refuses
// to look at a name too long, with the same answer.
enum class LongestName { Ask, LeaveToTheSystem };

// The test that first finds the plain target taken goes on testing; otherwise the Unicode one,
// where it names another file. Each looks at the first target once: on a stalled share every
// look is seconds of waiting.
Search searchFor(const FileOperations &files, const QString &photoPath, const NewName &newName,
                 LongestName longestName)
{
    const QString folder = folderPart(photoPath);
    QString first = targetPath(folder, newName);
    const EntryKind plain = files.entryKind(first, PathForm::Plain);
    const bool plainDecides = takesTheName(plain) || !files.formsDiffer(first);
    const PathForm testForm = plainDecides ? PathForm::Plain : PathForm::Unicode;
    const EntryKind firstKind = plainDecides ? plain : files.entryKind(first, PathForm::Unicode);
    return {folder, testForm, longestName == LongestName::Ask ? files.longestName(folder, testForm) : 0,
            std::move(first), firstKind};
}

// Where the photo would go: the first form of the name from firstCounter on that nothing takes,
// or why the photo cannot go there. The hint and Return decide by it alike.
struct Plan
{
    QString target;
    int counter = 0;
    QString refusal; // empty when the photo can go to target
};

Plan planFrom(const FileOperations &files, const Search &search, const NewName &newName, int firstCounter)
{
    EntryKind kind = EntryKind::Missing;
    const std::optional<FreeName> free = freeTargetPath(
        search.folder, newName,
        [&](const QString &path) {
            kind = path == search.first ? search.firstKind : files.entryKind(path, search.testForm);
            return takesTheName(kind);
        },
        firstCounter);
    if (!free)
        return {{}, 0, QStringLiteral("No free name was found")};
    // Linux hands names to its file systems as UTF-8 bytes, in either form.
    if (kind == EntryKind::NameTooLong ||
        (search.longestName > 0 &&
         free->path.sliced(search.folder.size()).toUtf8().size() > search.longestName))
        return {{}, 0, reasonFor(ENAMETOOLONG)};
    if (kind == EntryKind::Folder || kind == EntryKind::LinkToFolder)
        return {{}, 0, reasonFor(EISDIR)};
    if (kind == EntryKind::Unknown)
        return {{}, 0, QStringLiteral("The folder could not be looked at")};
    return {free->path, free->counter, {}};
}

} // namespace

RenameResult renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (QString reason = refusal(files, photoPath, newName); !reason.isEmpty())
        return {{}, reason};
    const Search search = searchFor(files, photoPath, newName, LongestName::LeaveToTheSystem);
    int counter = 0;
    for (;;) {
        const Plan plan = planFrom(files, search, newName, counter);
        if (!plan.refusal.isEmpty())
            return {{}, plan.refusal};
        const Moved moved = moveFile(files, photoPath, plan.target);
        if (!moved.taken)
            return moved.failure.isEmpty() ? RenameResult{plan.target, {}} : RenameResult{{}, moved.failure};
        // A file took the name since it was found free: the search goes on from the next number,
        // within the same bound, exactly as if that file had been there from the start.
        counter = plan.counter + 1;
    }
}

RenameResult renameExactly(FileOperations &files, const QString &from, const QString &to,
                           const std::optional<FileIdentity> &expected)
{
    if (from.contains(QChar(0)) || to.contains(QChar(0)))
        return {{}, QStringLiteral("The path holds a NUL character")};
    if (QString reason = notAPhotoFile(photoKind(files, from)); !reason.isEmpty())
        return {{}, reason};
    const std::optional<FileIdentity> now = fileIdentity(from);
    if (!now)
        return {{}, reasonFor(ENOENT)};
    if (expected && now != expected)
        return {{}, QStringLiteral("Another file has taken the photo's place since")};
    const Moved moved = moveFile(files, from, to);
    if (moved.taken)
        return {{}, QStringLiteral("Another file has taken the name since")};
    if (!moved.failure.isEmpty())
        return {{}, moved.failure};
    return {to, {}};
}

QList<FileMove> reversed(const QList<FileMove> &moves)
{
    QList<FileMove> back;
    back.reserve(moves.size());
    for (auto move = moves.crbegin(); move != moves.crend(); ++move)
        back.append({move->to, move->from, move->identity});
    return back;
}

MovesResult commitMoves(FileOperations &files, const QList<FileMove> &moves)
{
    QList<FileMove> made;
    for (const FileMove &move : moves) {
        const RenameResult moved = renameExactly(files, move.from, move.to, move.identity);
        if (moved.renamed()) {
            made.append({move.from, move.to, fileIdentity(move.to)});
            continue;
        }
        // What was moved goes back; a move back that fails too is told, since the user must then
        // put that file back by hand.
        QStringList reasons{moved.reason};
        for (const FileMove &back : reversed(made)) {
            const RenameResult undone = renameExactly(files, back.from, back.to, back.identity);
            if (!undone.renamed())
                reasons.append(QStringLiteral("%1 could not be moved back to %2: %3")
                                   .arg(back.from, back.to, undone.reason));
        }
        return {{}, reasons.join(u'\n')};
    }
    return {made, {}};
}

RenameResult plannedRename(const FileOperations &files, const QString &photoPath, const NewName &newName)
{
    if (QString reason = refusal(files, photoPath, newName); !reason.isEmpty())
        return {{}, reason};
    const Plan plan = planFrom(files, searchFor(files, photoPath, newName, LongestName::Ask), newName, 0);
    if (!plan.refusal.isEmpty())
        return {{}, plan.refusal};
    return {plan.target, {}};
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

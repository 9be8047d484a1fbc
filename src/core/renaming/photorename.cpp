#include "photorename.h"

#include "filemessages.h"

#include <QSet>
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
// The member is the file the system's call was about.
QString reasonFor(int error, Member member = Member::Photo)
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
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        return QStringLiteral("The photo could not be looked at");
    default:
        return QStringLiteral("It is %1, not a photo").arg(entryKindWords(kind));
    }
}

// Whether what stands at a move's source is what the move is to move: a symbolic link, wherever it
// leads, for a companion that is one, otherwise a regular file.
bool isOfItsKind(EntryKind kind, Member member)
{
    if (member != Member::CompanionLink)
        return kind == EntryKind::File;
    return kind == EntryKind::LinkToFile || kind == EntryKind::LinkToFolder || kind == EntryKind::BrokenLink;
}

// Why a companion is not moved: it is gone, or no longer of the kind its plan found. A companion
// is a file to the user, not the photo.
QString notTheCompanion(EntryKind kind)
{
    if (kind == EntryKind::Missing)
        return reasonFor(ENOENT, Member::CompanionFile);
    return QStringLiteral("It is now %1").arg(entryKindWords(kind));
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

// The file to move is not the one expected. For the photo, the file now there is to be looked at
// first; a companion's is a failure like any other, the photo being the one the user saw.
MovesResult anotherFile(Member member)
{
    if (member != Member::Photo)
        return {MovesResult::Kind::Failed, {}, QStringLiteral("Another file has taken its place since")};
    return {
        MovesResult::Kind::AnotherFile, {}, QStringLiteral("Another file has taken the photo's place since")};
}

// Moves one file in the plain form, then in the Unicode one unless the plain one found the name
// taken. Only the kind of file the move is for is moved (see Member), looked at in each form just
// before, and only the file expected; its identity is looked at once, and goes with it. A file
// swapped for something else in the microseconds between the look and the move is not caught: no
// system call renames a path only while it holds a file of a given kind.
MovesResult makeMove(FileOperations &files, const FileMove &move)
{
    using Kind = MovesResult::Kind;
    if (move.from.contains(QChar(0)) || move.to.contains(QChar(0)))
        return {Kind::Failed, {}, QStringLiteral("The path holds a NUL character")};
    const bool photo = move.member == Member::Photo;
    std::optional<FileIdentity> identity;
    Kind failed = Kind::Failed;
    QString failure;
    for (const PathForm form : {PathForm::Plain, PathForm::Unicode}) {
        const EntryKind kind = files.entryKind(move.from, form);
        if (!isOfItsKind(kind, move.member)) {
            failure = photo ? notAPhotoFile(kind) : notTheCompanion(kind);
            // The photo's group is planned again without the companion, or with it as it now is.
            failed = photo ? Kind::Failed : Kind::KindChanged;
            // The other form may find it: where the forms differ, they name different files.
            if (kind == EntryKind::Missing)
                continue;
            return {failed, {}, failure};
        }
        if (!identity) {
            identity = files.identity(move.from, linksOf(move.member));
            if (!identity)
                return {Kind::Failed, {}, reasonFor(ENOENT, move.member)};
            if (move.identity && identity != move.identity)
                return anotherFile(move.member);
        }
        const RenameStatus status = files.renameNoReplace(move.from, move.to, form);
        if (status.done())
            return {Kind::Made, {{move.from, move.to, identity, move.member}}, {}};
        if (status.placeholderWritten) {
            return {Kind::Failed,
                    {},
                    QStringLiteral("Another program wrote into %1 as the file was moved there: %1 keeps "
                                   "what it wrote, and %2 its own name")
                        .arg(fileNamePart(move.to), fileNamePart(move.from))};
        }
        if (status.targetTaken())
            return {Kind::TargetTaken, {}, QStringLiteral("Another file has taken the name since")};
        failed = Kind::Failed;
        failure = reasonFor(status.error, move.member);
    }
    return {failed, {}, failure};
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

namespace {

// freeTargetPath, taken() being told the counter too.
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

} // namespace

std::optional<FreeName> freeTargetPath(const QString &folder, const NewName &newName,
                                       const std::function<bool(const QString &)> &taken, int firstCounter)
{
    return firstFree(
        folder, newName, [&taken](const QString &path, int) { return taken(path); }, firstCounter);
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

// The photo's companions, and every name its folder holds as the letter case rule compares them:
// a companion's new name is free only where none of them stands, a folder's as much as a file's.
struct Group
{
    QList<Companion> members;
    QSet<QString> names;
    QList<FolderEntry> staying;
};

// One listing of the photo's folder; none when it cannot be read. The names taken are wanted only
// when the companions are to move.
std::optional<Group> groupOf(const FileOperations &files, const QString &photoPath, CompanionFiles companions)
{
    const std::optional<QList<FolderEntry>> entries = files.folderEntries(folderPart(photoPath));
    if (!entries)
        return std::nullopt;
    CompanionGroup found = companionsOf(fileNamePart(photoPath), *entries);
    Group group{std::move(found.members), {}, std::move(found.staying)};
    if (companions == CompanionFiles::Moved) {
        for (const FolderEntry &entry : *entries)
            group.names.insert(comparedName(entry.name));
    }
    return group;
}

// The photo's new base with the counter: prefix + name + suffix, then "_counter" above 0.
QString newBase(const NewName &newName, int counter)
{
    return targetPath({}, {newName.prefix, newName.name, newName.suffix, {}}, counter);
}

// The group of a plan whose target was taken, with the folder listed again: the same members,
// each to take the same tail after the next base, since some may already stand under the base
// found taken, where a new look for the photo's companions would no longer find them.
std::optional<Group> carriedOver(const FileOperations &files, const RenamePlan &taken, const NewName &newName)
{
    const QString folder = folderPart(taken.moves.first().from);
    const std::optional<QList<FolderEntry>> entries = files.folderEntries(folder);
    if (!entries)
        return std::nullopt;
    Group group{{}, {}, taken.staying};
    const qsizetype baseEnd = folder.size() + newBase(newName, taken.counter).size();
    for (qsizetype i = 1; i < taken.moves.size(); ++i) {
        const FileMove &member = taken.moves[i];
        group.members.append({fileNamePart(member.from), member.to.sliced(baseEnd), false,
                              member.member == Member::CompanionLink});
    }
    for (const FolderEntry &entry : *entries)
        group.names.insert(comparedName(entry.name));
    return group;
}

// The new file names of the group's members at a counter, the photo's first.
QStringList groupNames(const Group &group, const NewName &newName, int counter)
{
    const QString base = newBase(newName, counter);
    const QString photo = base + newName.extension;
    QStringList names{photo};
    for (const Companion &companion : group.members)
        names.append(companionName(companion, base, photo));
    return names;
}

// Two members of the group that would take one name, whatever the counter (each new name is the
// same base with its own tail); empty when there are none.
QString clash(const Group &group, const QString &photoPath, const NewName &newName)
{
    const QStringList names = groupNames(group, newName, 0);
    QStringList members{fileNamePart(photoPath)};
    for (const Companion &companion : group.members)
        members.append(companion.name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (comparedName(names[i]) == comparedName(names[j]))
                return QStringLiteral("%1 and %2 would take the same name").arg(members[j], members[i]);
        }
    }
    return {};
}

// How often a group is planned afresh for companions that change kind under it before Return
// gives up, so that a folder in constant change cannot keep it going.
constexpr int kindChangesMended = 3;

QString unlistedFolder()
{
    return QStringLiteral("The photo's folder could not be read to find its companion files");
}

// Where the photo would go: the first form of the name from firstCounter on that nothing takes,
// or why the photo cannot go there. The hint and Return decide by it alike. With a group, the
// counter is also one at which no companion's new name is taken, and the companions follow.
RenamePlan planFrom(const FileOperations &files, const Search &search, const QString &photoPath,
                    const std::optional<FileIdentity> &shown, const NewName &newName, int firstCounter,
                    const Group *group = nullptr)
{
    const auto refused = [&search](QString reason) {
        return RenamePlan{{}, 0, std::move(reason), search.testForm, search.longestName};
    };
    const auto companionTaken = [&](int counter) {
        if (!group)
            return false;
        const QStringList names = groupNames(*group, newName, counter);
        return std::any_of(names.cbegin() + 1, names.cend(), [group](const QString &name) {
            return group->names.contains(comparedName(name));
        });
    };
    EntryKind kind = EntryKind::Missing;
    const std::optional<FreeName> free = firstFree(
        search.folder, newName,
        [&](const QString &path, int counter) {
            kind = path == search.first ? search.firstKind : files.entryKind(path, search.testForm);
            return takesTheName(kind) || companionTaken(counter);
        },
        firstCounter);
    if (!free)
        return refused(QStringLiteral("No free name was found"));
    const QStringList names = group ? groupNames(*group, newName, free->counter)
                                    : QStringList{free->path.sliced(search.folder.size())};
    // Linux hands names to its file systems as UTF-8 bytes, in either form.
    if (kind == EntryKind::NameTooLong ||
        (search.longestName > 0 && std::ranges::any_of(names, [&search](const QString &name) {
             return name.toUtf8().size() > search.longestName;
         })))
        return refused(reasonFor(ENAMETOOLONG));
    if (kind == EntryKind::Folder || kind == EntryKind::LinkToFolder)
        return refused(reasonFor(EISDIR));
    if (kind == EntryKind::Unknown)
        return refused(QStringLiteral("The folder could not be looked at"));
    RenamePlan plan{{{photoPath, free->path, shown}}, free->counter, {}, search.testForm, search.longestName};
    if (group) {
        for (qsizetype i = 0; i < group->members.size(); ++i) {
            const Companion &member = group->members[i];
            plan.moves.append({search.folder + member.name, search.folder + names[i + 1], std::nullopt,
                               member.link ? Member::CompanionLink : Member::CompanionFile});
        }
        plan.staying = group->staying;
    }
    return plan;
}

} // namespace

RenamePlan planRename(const FileOperations &files, const QString &photoPath, const NewName &newName,
                      const std::optional<FileIdentity> &shown, LongestName longestName,
                      CompanionFiles companions)
{
    if (QString reason = refusal(files, photoPath, newName); !reason.isEmpty())
        return {{}, 0, reason};
    const Search search = searchFor(files, photoPath, newName, longestName);
    std::optional<Group> group;
    if (companions != CompanionFiles::Ignored)
        group = groupOf(files, photoPath, companions);
    const bool moved = companions == CompanionFiles::Moved;
    RenamePlan plan;
    if (moved && !group)
        plan = {{}, 0, unlistedFolder(), search.testForm, search.longestName};
    else if (QString clashing = moved ? clash(*group, photoPath, newName) : QString(); !clashing.isEmpty())
        plan = {{}, 0, clashing, search.testForm, search.longestName};
    else
        plan = planFrom(files, search, photoPath, shown, newName, 0, moved ? &*group : nullptr);
    plan.companions = companions;
    if (companions == CompanionFiles::Counted && group)
        plan.companionsStaying = group->members.size();
    if (moved && group)
        plan.staying = group->staying;
    return plan;
}

RenamePlan planAfterTaken(const FileOperations &files, const RenamePlan &taken, const NewName &newName)
{
    const FileMove &photo = taken.moves.first();
    // No first name to answer for: the search goes on from a counter above 0.
    const Search search{folderPart(photo.from), taken.testForm, taken.longestName, {}, EntryKind::Missing};
    std::optional<Group> group;
    if (taken.companions == CompanionFiles::Moved) {
        group = carriedOver(files, taken, newName);
        if (!group)
            return {{}, 0, unlistedFolder(), search.testForm, search.longestName, taken.companions};
    }
    RenamePlan plan = planFrom(files, search, photo.from, photo.identity, newName, taken.counter + 1,
                               group ? &*group : nullptr);
    plan.companions = taken.companions;
    return plan;
}

QList<FileMove> reversed(const QList<FileMove> &moves)
{
    QList<FileMove> back;
    back.reserve(moves.size());
    for (auto move = moves.crbegin(); move != moves.crend(); ++move)
        back.append({move->to, move->from, move->identity, move->member});
    return back;
}

namespace {

// The moves made in order up to the first that fails, and that failure with the file whose move it
// was; none of them taken back.
struct Progress
{
    QList<FileMove> made;
    std::optional<MovesResult> failure;
    QString failedFrom;
};

Progress makeInOrder(FileOperations &files, const QList<FileMove> &moves)
{
    Progress progress;
    for (const FileMove &move : moves) {
        MovesResult moved = makeMove(files, move);
        if (!moved.done()) {
            progress.failure = std::move(moved);
            progress.failedFrom = move.from;
            break;
        }
        progress.made.append(moved.made);
    }
    return progress;
}

// Takes back the moves made before a failure, the last first. A move back that fails too is told,
// since the user must then put that file back by hand, and no other counter can mend it.
MovesResult takenBack(FileOperations &files, const QList<FileMove> &made, MovesResult failure,
                      const QString &refusedBy)
{
    QStringList reasons{failure.reason};
    QList<FileMove> stranded;
    for (const FileMove &back : reversed(made)) {
        const MovesResult undone = makeMove(files, back);
        if (!undone.done()) {
            failure.kind = MovesResult::Kind::Failed;
            reasons.append(
                QStringLiteral("%1 could not be moved back to %2: %3").arg(back.from, back.to, undone.reason));
            stranded.prepend({back.to, back.from, back.identity, back.member});
        }
    }
    return {failure.kind, {}, reasons.join(u'\n'), refusedBy, stranded};
}

} // namespace

MovesResult commitMoves(FileOperations &files, const QList<FileMove> &moves)
{
    Progress progress = makeInOrder(files, moves);
    if (!progress.failure)
        return {MovesResult::Kind::Made, progress.made, {}};
    // Moves already made, as undo and redo make them, have no plan to make again.
    if (progress.failure->kind == MovesResult::Kind::KindChanged)
        progress.failure->kind = MovesResult::Kind::Failed;
    return takenBack(files, progress.made, std::move(*progress.failure), progress.failedFrom);
}

MovesResult renamePhoto(FileOperations &files, const QString &photoPath, const NewName &newName,
                        const std::optional<FileIdentity> &shown, CompanionFiles companions)
{
    RenamePlan plan = planRename(files, photoPath, newName, shown, LongestName::LeaveToTheSystem, companions);
    if (plan.refused() && shown) {
        // Refused for a file put in the place of the one shown (a folder, say): that file is
        // to be looked at first. Only a refusal costs this look; otherwise the commit makes it.
        const std::optional<FileIdentity> now = files.identity(photoPath, Links::Followed);
        if (now && now != shown)
            return anotherFile(Member::Photo);
    }
    // Each file moved so far, from its former path to where it stands now, the photo's first. A
    // target taken at the last moment sends the files already moved on to the next counter rather
    // than back: the names they left may be taken by then too, and the group would end split.
    QList<FileMove> made;
    int kindChanges = 0;
    for (;;) {
        if (plan.refused()) {
            MovesResult refused{MovesResult::Kind::Failed, {}, plan.refusal};
            return made.isEmpty() ? refused : takenBack(files, made, std::move(refused), {});
        }
        QList<FileMove> moves = plan.moves;
        for (FileMove &move : moves) {
            const auto moved = std::ranges::find(made, move.from, &FileMove::from);
            if (moved != made.end())
                move = {moved->to, move.to, moved->identity, move.member};
        }
        Progress step = makeInOrder(files, moves);
        for (const FileMove &move : std::as_const(step.made)) {
            const auto earlier = std::ranges::find(made, move.from, &FileMove::to);
            if (earlier != made.end())
                *earlier = {earlier->from, move.to, move.identity, move.member};
            else
                made.append(move);
        }
        if (!step.failure)
            return {MovesResult::Kind::Made, made, {}};
        if (step.failure->kind == MovesResult::Kind::KindChanged) {
            // A companion changed since its folder was listed (gone, or now a link, a FIFO...):
            // every file goes back, and the group is planned afresh from the folder as it is.
            if (++kindChanges > kindChangesMended)
                step.failure->kind = MovesResult::Kind::Failed;
            MovesResult back = takenBack(files, made, std::move(*step.failure), step.failedFrom);
            if (back.kind != MovesResult::Kind::KindChanged)
                return back;
            made.clear();
            plan = planRename(files, photoPath, newName, shown, LongestName::LeaveToTheSystem, companions);
            continue;
        }
        if (step.failure->kind != MovesResult::Kind::TargetTaken)
            return takenBack(files, made, std::move(*step.failure), step.failedFrom);
        plan = planAfterTaken(files, plan, newName);
    }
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

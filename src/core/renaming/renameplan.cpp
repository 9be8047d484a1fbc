#include "photorename.h"

#include "renamerules.h"

#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace kez {

namespace {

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
// same base with its own tail); none when there are none.
std::optional<Problem> clash(const Group &group, const QString &photoPath, const NewName &newName)
{
    const QStringList names = groupNames(group, newName, 0);
    QStringList members{fileNamePart(photoPath)};
    for (const Companion &companion : group.members)
        members.append(companion.name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (comparedName(names[i]) == comparedName(names[j]))
                return Problem{.reason = Reason::SameName, .file = members[j], .other = members[i]};
        }
    }
    return std::nullopt;
}

Problem unlistedFolder()
{
    return {.reason = Reason::FolderUnlisted};
}

// Where the photo would go: the first form of the name from firstCounter on that nothing takes,
// or why the photo cannot go there. The hint and Return decide by it alike. With a group, the
// counter is also one at which no companion's new name is taken, and the companions follow.
RenamePlan planFrom(const FileOperations &files, const Search &search, const QString &photoPath,
                    const std::optional<FileIdentity> &shown, const NewName &newName, int firstCounter,
                    const Group *group = nullptr)
{
    const auto refused = [&search](Problem problem) {
        return RenamePlan{{}, 0, std::move(problem), search.testForm, search.longestName};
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
        return refused({.reason = Reason::NoFreeName});
    const QStringList names = group ? groupNames(*group, newName, free->counter)
                                    : QStringList{free->path.sliced(search.folder.size())};
    // Linux hands names to its file systems as UTF-8 bytes, in either form.
    if (kind == EntryKind::NameTooLong ||
        (search.longestName > 0 && std::ranges::any_of(names, [&search](const QString &name) {
             return name.toUtf8().size() > search.longestName;
         })))
        return refused(problemFor(ENAMETOOLONG));
    if (kind == EntryKind::Folder || kind == EntryKind::LinkToFolder)
        return refused(problemFor(EISDIR));
    if (kind == EntryKind::Unknown)
        return refused({.reason = Reason::FolderNotLookedAt});
    RenamePlan plan{
        {{photoPath, free->path, shown}}, free->counter, std::nullopt, search.testForm, search.longestName};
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

DetailedName withDetails(const FileOperations &files, const QString &photoPath, const NewName &newName,
                         const std::optional<FileIdentity> &shown)
{
    DetailedName detailed{newName};
    detailed.newName.details.on = false;
    if (!newName.details.on || (!holdsDetailWords(newName.prefix) && !holdsDetailWords(newName.suffix)))
        return detailed;
    const int descriptor = files.openForReading(photoPath);
    if (descriptor < 0) {
        detailed.refusal = refusal(files, photoPath, detailed.newName);
        if (!detailed.refusal)
            detailed.refusal = Problem{.reason = Reason::DetailsNotRead};
        return detailed;
    }
    const auto closed = qScopeGuard([descriptor] { ::close(descriptor); });
    if (shown) {
        const std::optional<FileStamp> stamp = fileStamp(descriptor);
        if (!stamp || stamp->identity() != *shown) {
            detailed.anotherFile = true;
            return detailed;
        }
    }
    const PhotoDetails details = readPhotoDetails(descriptor);
    for (QString *part : {&detailed.newName.prefix, &detailed.newName.suffix}) {
        Expansion expanded = expandDetailWords(*part, details, newName.details.spaces);
        if (expanded.refused()) {
            detailed.refusal = std::move(expanded.refusal);
            return detailed;
        }
        *part = std::move(expanded.text);
    }
    return detailed;
}

RenamePlan planRename(const FileOperations &files, const QString &photoPath, const NewName &newName,
                      const std::optional<FileIdentity> &shown, LongestName longestName,
                      CompanionFiles companions)
{
    if (std::optional<Problem> refused = refusal(files, photoPath, newName))
        return {{}, 0, std::move(refused)};
    if (newName.details.on) {
        // The file read is not matched with the one shown: the commit looks at that.
        const DetailedName detailed = withDetails(files, photoPath, newName, std::nullopt);
        if (detailed.refusal)
            return {{}, 0, detailed.refusal};
        return planRename(files, photoPath, detailed.newName, shown, longestName, companions);
    }
    const Search search = searchFor(files, photoPath, newName, longestName);
    std::optional<Group> group;
    if (companions != CompanionFiles::Ignored)
        group = groupOf(files, photoPath, companions);
    const bool moved = companions == CompanionFiles::Moved;
    RenamePlan plan;
    if (moved && !group)
        plan = {{}, 0, unlistedFolder(), search.testForm, search.longestName};
    else if (std::optional<Problem> clashing = moved ? clash(*group, photoPath, newName) : std::nullopt)
        plan = {{}, 0, std::move(clashing), search.testForm, search.longestName};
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

} // namespace kez

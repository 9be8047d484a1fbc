#include "trashmove.h"

#include "companions.h"
#include "pathrules.h"
#include "renamerules.h"

namespace kez {

namespace {

using Kind = MovesResult::Kind;

// Puts one file in the trash: its record first, which reserves the name, then the file under
// that name. A record whose file could not follow goes again; a name taken in files/ since it was
// found free gives the next one. A record that cannot be removed only names a file the trash
// does not hold, which the file manager shows as such: nothing is lost.
MovesResult trashOne(FileOperations &files, const TrashPlace &place, const FileMove &member,
                     const QDateTime &deleted)
{
    for (int counter = 0;;) {
        const TrashSlot slot = reserveTrashSlot(files, place, fileNamePart(member.from), deleted, counter);
        if (slot.refused())
            return {Kind::Failed, {}, slot.refusal};
        MovesResult moved = commitMoves(files, {{member.from, slot.file, member.identity, member.member}});
        if (moved.done())
            return moved;
        (void)files.removeFile(slot.info);
        if (moved.kind != Kind::TargetTaken)
            return moved;
        counter = slot.counter + 1;
    }
}

// Puts back the files trashed before a failure, the last first, each with its record removed. A
// file that cannot be put back is told, with the name it has in the trash, since the user must
// then fetch it by hand.
MovesResult takenBack(FileOperations &files, const QList<FileMove> &made, MovesResult failure,
                      const QString &refusedBy)
{
    QList<Problem> notMovedBack;
    QList<FileMove> stranded;
    // No plan is made again for a trash: a companion changed under it is a failure like another.
    Kind kind = failure.kind == Kind::KindChanged ? Kind::Failed : failure.kind;
    for (const FileMove &back : reversed(made)) {
        const MovesResult undone = commitMoves(files, {back});
        if (undone.done()) {
            (void)files.removeFile(trashInfoPath(back.from));
            continue;
        }
        kind = Kind::Failed;
        notMovedBack.append({.reason = Reason::NotMovedBack,
                             .file = back.from,
                             .detail = problemText(*undone.problem),
                             .other = back.to});
        stranded.prepend({back.to, back.from, back.identity, back.member});
    }
    return {kind, {}, std::move(failure.problem), refusedBy, stranded, notMovedBack};
}

// Puts the members, all of one folder, in its trash in order, all or none.
MovesResult trashInOrder(FileOperations &files, const TrashUser &user, const QList<FileMove> &members,
                         const QDateTime &deleted)
{
    const TrashPlace place = trashFor(files, folderPart(members.first().from), user);
    if (place.refused())
        return {Kind::Failed, {}, place.refusal};
    QList<FileMove> made;
    for (const FileMove &member : members) {
        MovesResult moved = trashOne(files, place, member, deleted);
        if (!moved.done())
            return takenBack(files, made, std::move(moved), member.from);
        made.append(moved.made);
    }
    return {Kind::Made, made, {}};
}

} // namespace

MovesResult trashPhoto(FileOperations &files, const TrashUser &user, const QString &photoPath,
                       const std::optional<FileIdentity> &shown, CompanionFiles companions,
                       const QDateTime &deleted)
{
    // A file put in the place of the one shown (another photo, a folder, a FIFO) is to be looked
    // at first, as a rename has it; the move looks again, but the trash is not touched for it.
    if (shown) {
        const std::optional<FileIdentity> now = files.identity(photoPath, Links::Followed);
        if (now && now != shown)
            return {Kind::AnotherFile, {}, Problem{.reason = Reason::AnotherFileInPhotosPlace}};
    }
    // The photo's own checks, as a rename makes them; no new name is given.
    if (std::optional<Problem> refused = refusal(files, photoPath, NewName{}))
        return {Kind::Failed, {}, std::move(refused)};
    QList<FileMove> members{{photoPath, {}, shown, Member::Photo}};
    if (companions == CompanionFiles::Moved) {
        const QString folder = folderPart(photoPath);
        const std::optional<QList<FolderEntry>> entries = files.folderEntries(folder);
        if (!entries) {
            return {Kind::Failed, {}, Problem{.reason = Reason::FolderUnlisted}};
        }
        for (const Companion &companion : companionsOf(fileNamePart(photoPath), *entries).members) {
            members.append({folder + companion.name,
                            {},
                            std::nullopt,
                            companion.link ? Member::CompanionLink : Member::CompanionFile});
        }
    }
    return trashInOrder(files, user, members, deleted);
}

MovesResult restoreFromTrash(FileOperations &files, const QList<FileMove> &trashed)
{
    MovesResult restored = commitMoves(files, reversed(trashed));
    if (restored.done()) {
        // A record left behind names a file the trash no longer holds: nothing is lost.
        for (const FileMove &move : trashed)
            (void)files.removeFile(trashInfoPath(move.to));
    }
    return restored;
}

MovesResult trashAgain(FileOperations &files, const TrashUser &user, const QList<FileMove> &trashed,
                       const QDateTime &deleted)
{
    if (trashed.isEmpty())
        return {Kind::Made, {}, {}};
    QList<FileMove> members;
    for (const FileMove &move : trashed)
        members.append({move.from, {}, move.identity, move.member});
    return trashInOrder(files, user, members, deleted);
}

} // namespace kez

#include "photorename.h"

#include "renamerules.h"

#include <algorithm>

namespace kez {

namespace {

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
Problem notTheCompanion(EntryKind kind)
{
    if (kind == EntryKind::Missing)
        return problemFor(ENOENT, Member::CompanionFile);
    return {.reason = Reason::NowOfKind, .kind = kind};
}

// The file to move is not the one expected. For the photo, the file now there is to be looked at
// first; a companion's is a failure like any other, the photo being the one the user saw.
MovesResult anotherFile(Member member)
{
    if (member != Member::Photo)
        return {MovesResult::Kind::Failed, {}, Problem{.reason = Reason::AnotherFileInItsPlace}};
    return {MovesResult::Kind::AnotherFile, {}, Problem{.reason = Reason::AnotherFileInPhotosPlace}};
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
        return {Kind::Failed, {}, Problem{.reason = Reason::PathHoldsNul}};
    const bool photo = move.member == Member::Photo;
    std::optional<FileIdentity> identity;
    Kind failed = Kind::Failed;
    std::optional<Problem> failure;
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
                return {Kind::Failed, {}, problemFor(ENOENT, move.member)};
            if (move.identity && identity != move.identity)
                return anotherFile(move.member);
        }
        const RenameStatus status = files.renameNoReplace(move.from, move.to, form);
        if (status.done())
            return {Kind::Made, {{move.from, move.to, identity, move.member}}, std::nullopt};
        if (status.placeholderWritten) {
            return {Kind::Failed,
                    {},
                    Problem{.reason = Reason::WrittenIntoTarget,
                            .file = fileNamePart(move.to),
                            .other = fileNamePart(move.from)}};
        }
        if (status.targetTaken())
            return {Kind::TargetTaken, {}, Problem{.reason = Reason::NameTaken}};
        failed = Kind::Failed;
        failure = problemFor(status.error, move.member);
    }
    return {failed, {}, failure};
}

} // namespace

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
    QList<Problem> notMovedBack;
    QList<FileMove> stranded;
    for (const FileMove &back : reversed(made)) {
        const MovesResult undone = makeMove(files, back);
        if (!undone.done()) {
            failure.kind = MovesResult::Kind::Failed;
            notMovedBack.append({.reason = Reason::NotMovedBack,
                                 .file = back.from,
                                 .detail = problemText(*undone.problem),
                                 .other = back.to});
            stranded.prepend({back.to, back.from, back.identity, back.member});
        }
    }
    return {failure.kind, {}, std::move(failure.problem), refusedBy, stranded, notMovedBack};
}

} // namespace

MovesResult commitMoves(FileOperations &files, const QList<FileMove> &moves)
{
    Progress progress = makeInOrder(files, moves);
    if (!progress.failure)
        return {MovesResult::Kind::Made, progress.made, std::nullopt};
    // Moves already made, as undo and redo make them, have no plan to make again.
    if (progress.failure->kind == MovesResult::Kind::KindChanged)
        progress.failure->kind = MovesResult::Kind::Failed;
    return takenBack(files, progress.made, std::move(*progress.failure), progress.failedFrom);
}

MovesResult renamePhoto(FileOperations &files, const QString &photoPath, const NewName &typed,
                        const std::optional<FileIdentity> &shown, CompanionFiles companions)
{
    // Read once: a plan made again after a target was taken keeps the name the photo had.
    const DetailedName detailed = withDetails(files, photoPath, typed, shown);
    if (detailed.anotherFile)
        return anotherFile(Member::Photo);
    const NewName &newName = detailed.newName;
    RenamePlan plan = detailed.refusal
                          ? RenamePlan{.moves = {}, .refusal = detailed.refusal}
                          : planRename(files, photoPath, newName, shown, LongestName::LeaveToTheSystem, companions);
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
            return {MovesResult::Kind::Made, made, std::nullopt};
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

} // namespace kez

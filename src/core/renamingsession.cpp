/*
 * Carries renames from the list's selected entry to the disk, then into the undo history and back
 * to the list. A photo becomes current through takeSelected(), and its stamp arrives with shown();
 * rename() compares that stamp's identity with the file now at the path before it moves anything.
 * Rename, undo and redo touch the files first and change the list and history only once the moves
 * are done, so a refusal leaves both as they were.
 */
#include "renamingsession.h"

#include "pathrules.h"

namespace kez {

namespace {

const QString renameFailedMessage = QStringLiteral(
    "Não foi possível renomear! Verifique se você não digitou um nome de arquivo inválido (não pode "
    "usar barra nem dois pontos). Em alguns casos pode ser problema com caracteres em Unicode no "
    "caminho do arquivo.");

RenameOutcome refused(QString caption, QString text, QString details)
{
    return {RenameOutcome::Kind::Refused,
            UserMessage{std::move(caption), std::move(text), std::move(details)}};
}

} // namespace

RenamingSession::RenamingSession(FileOperations &files, ReadyPicture ready)
    : m_files(files)
    , m_ready(std::move(ready))
{
}

void RenamingSession::clear()
{
    // The history is kept, so renames made before the list was emptied can still be undone.
    m_photos.clear();
    forgetCurrent();
}

bool RenamingSession::takeSelected()
{
    const qsizetype selected = list().selection();
    if (selected < 0)
        return false;
    m_current = {list().text(selected), list().namesFile(selected), Picture::None, std::nullopt, true};
    return true;
}

void RenamingSession::forgetCurrent()
{
    m_current = {};
}

void RenamingSession::shown(const std::optional<FileStamp> &stamp)
{
    m_current.picture = Picture::Shown;
    m_current.stamp = stamp;
}

void RenamingSession::awaitPicture(bool tellFailure)
{
    m_current.picture = Picture::Awaited;
    // Without a stamp there is nothing to compare, so replacedSinceShown() is false until shown()
    // is called again.
    m_current.stamp.reset();
    m_current.tellFailure = tellFailure;
}

bool RenamingSession::shows(const QString &path, const std::optional<FileStamp> &stamp) const
{
    return m_current.picture == Picture::Shown && m_current.path == path && m_current.stamp == stamp;
}

bool RenamingSession::replacedSinceShown() const
{
    if (m_current.picture != Picture::Shown || !m_current.stamp)
        return false;
    // Another file, not the same one touched, edited or linked: that the picture shown is stale
    // matters to the view, not to which file the name was typed for.
    const std::optional<FileIdentity> now = fileIdentity(m_current.path);
    // A file whose identity cannot be had does not count as replaced: the rename then goes ahead
    // and gives its own reason if it fails.
    return now && *now != m_current.stamp->identity();
}

RenameOutcome RenamingSession::rename(const NewName &newName, bool dropRenamed)
{
    if (list().selection() < 0 || newName.name.isEmpty())
        return {};
    m_current.lookingAgain = false;
    // The name was typed for the picture on view, not for the file that has taken its place.
    if (replacedSinceShown())
        return {RenameOutcome::Kind::LookAgain, std::nullopt};
    const QString &photo = m_current.path;
    // An entry that names no file gets an empty new path and a reason, so it takes the same
    // refusal as a failed rename, with no file touched.
    const RenameResult renamed =
        m_current.namesFile
            ? renamePhoto(m_files, photo, newName)
            : RenameResult{
                  {},
                  QStringLiteral("Its list line names no file: it is not UTF-8, or too long to be a path")};
    if (!renamed.renamed())
        return refused(QStringLiteral("Erro"), renameFailedMessage, renamed.reason);
    // The identity is read under the new path, once the file is there, and goes with the move for
    // a later undo.
    RenameRecord record{{{photo, renamed.newPath, fileIdentity(renamed.newPath)}}, std::nullopt};
    // moveOn() comes before the push: it puts the removed list entry into the record, which the
    // push then gives away.
    RenameOutcome outcome = moveOn(record, dropRenamed);
    m_history.push(std::move(record));
    return outcome;
}

RenameOutcome RenamingSession::undo()
{
    const RenameRecord *last = m_history.toUndo();
    if (!last)
        return {};
    // Companions go back before the photo, in the opposite order to the rename.
    const MovesResult back = commitMoves(m_files, reversed(last->moves));
    if (!back.done()) {
        return refused(
            QStringLiteral("Ops..."),
            QStringLiteral("The rename of %1 cannot be undone").arg(fileNamePart(last->moves.first().to)),
            back.reason);
    }
    // Copied, since last points into the history, which undone() changes below.
    const QString photo = last->moves.first().from;
    // Its entry goes back where it was; one that stayed in the list names the photo again.
    std::optional<qsizetype> position = last->removed ? m_photos.restore(*last->removed) : std::nullopt;
    if (!position)
        position = list().findFirst(photo);
    // Neither restored nor found, the photo gets a new entry at the end: in a list of three it
    // becomes position 3.
    if (*position < 0) {
        m_photos.append({photo});
        position = list().count() - 1;
    }
    // Turned round again, the moves stand as first made: for a.jpg to b.jpg, the undo moved b.jpg
    // to a.jpg, and redo finds a.jpg to b.jpg, ready to commit.
    m_history.undone({reversed(back.made), std::nullopt});
    m_photos.select(*position);
    return {RenameOutcome::Kind::Made, std::nullopt};
}

RenameOutcome RenamingSession::redo(bool dropRenamed)
{
    const RenameRecord *last = m_history.toRedo();
    if (!last)
        return {};
    const MovesResult again = commitMoves(m_files, last->moves);
    if (!again.done()) {
        return refused(QStringLiteral("Ops..."),
                       QStringLiteral("The rename of %1 cannot be made again")
                           .arg(fileNamePart(last->moves.first().from)),
                       again.reason);
    }
    // Built from the moves just made, with no removed entry until moveOn() sets one.
    RenameRecord record{again.made, std::nullopt};
    RenameOutcome outcome = moveOn(record, dropRenamed);
    m_history.redone(std::move(record));
    return outcome;
}

QString RenamingSession::undoName() const
{
    const RenameRecord *last = m_history.toUndo();
    // After a.jpg became b.jpg this gives b.jpg, the name the file has now; once undone,
    // redoName() gives a.jpg.
    return last ? fileNamePart(last->moves.first().to) : QString();
}

QString RenamingSession::redoName() const
{
    const RenameRecord *last = m_history.toRedo();
    return last ? fileNamePart(last->moves.first().from) : QString();
}

RenameOutcome RenamingSession::moveOn(RenameRecord &record, bool dropRenamed)
{
    // The entry stays with its old path, so the next photo is one step on.
    if (!dropRenamed)
        return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Step, 1};
    // Looked up by the old path, which the list still holds after the files have moved.
    PhotoList::AfterRename after = m_photos.removeRenamed(record.moves.first().from);
    record.removed = std::move(after.removed);
    if (after.emptied)
        return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Clear};
    return {RenameOutcome::Kind::Made, std::nullopt, RenameOutcome::MoveOn::Step, after.step, true};
}

} // namespace kez

#include "sessionmessages.h"

#include "pathrules.h"

#include <QStringList>

namespace kez {

namespace {

// Whether the box tells of moves into the trash or out of it, which name where each file now is,
// since that is another folder, rather than the names the files carry.
bool ofTrash(Reason reason)
{
    return reason == Reason::TrashRefused || reason == Reason::CannotUndoTrash ||
           reason == Reason::CannotRedoTrash;
}

// Why moves failed, for the box. A group's names the file that refused, and where a move back
// failed too, which files now carry which names (or, for the trash, stand where): the user must
// put them back by hand.
QString failureDetails(const MovesResult &result, bool group, bool trash)
{
    QStringList lines{problemText(*result.problem)};
    if (group && !result.refusedBy.isEmpty()) {
        lines = {problemText({.reason = trash ? Reason::MemberNotMoved : Reason::MemberNotRenamed,
                              .file = fileNamePart(result.refusedBy),
                              .detail = lines.first()})};
        if (result.stranded.isEmpty()) {
            lines.append(problemText({.reason = trash ? Reason::NoneOfGroupMoved : Reason::NoneOfGroupRenamed}));
        } else {
            lines.append(problemText({.reason = trash ? Reason::GroupStrandedInTrash : Reason::GroupStranded}));
            for (const FileMove &move : result.stranded) {
                lines.append(problemText({.reason = Reason::NowNamed,
                                          .file = trash ? move.from : fileNamePart(move.from),
                                          .other = trash ? move.to : fileNamePart(move.to)}));
            }
            lines.append(problemText({.reason = trash ? Reason::OthersWhereTheyWere : Reason::OthersKeepNames}));
        }
    }
    for (const Problem &back : result.notMovedBack)
        lines.append(problemText(back));
    return lines.join(u'\n');
}

} // namespace

UserMessage messageFor(const Problem &problem)
{
    return {
        .caption = problemCaption(problem), .text = problemText(problem), .details = problemDetails(problem)};
}

UserMessage movesFailed(Reason reason, const QString &photoName, const MovesResult &result, bool group)
{
    const Problem box{.reason = reason, .file = photoName};
    return {
        .caption = problemCaption(box),
        .text = problemText(box),
        .details = failureDetails(result, group, ofTrash(reason))};
}

UserMessage pictureFailure(const QString &path, const std::optional<Problem> &problem)
{
    const Problem told = problem.value_or(Problem{.reason = Reason::UnknownError});
    const QString text = problemText(told);
    return {.caption = problemCaption(told), .text = text, .details = text.contains(path) ? QString() : path};
}

} // namespace kez

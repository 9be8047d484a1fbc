#include "sessionmessages.h"

#include "pathrules.h"

#include <QStringList>

namespace kez {

namespace {

// Why moves failed, for the box. A group's names the file that refused, and where a move back
// failed too, which files now carry which names: the user must put them back by hand.
QString failureDetails(const MovesResult &result, bool group)
{
    QStringList lines{problemText(*result.problem)};
    if (group && !result.refusedBy.isEmpty()) {
        lines = {problemText({.reason = Reason::MemberNotRenamed,
                              .file = fileNamePart(result.refusedBy),
                              .detail = lines.first()})};
        if (result.stranded.isEmpty()) {
            lines.append(problemText({.reason = Reason::NoneOfGroupRenamed}));
        } else {
            lines.append(problemText({.reason = Reason::GroupStranded}));
            for (const FileMove &move : result.stranded) {
                lines.append(problemText({.reason = Reason::NowNamed,
                                          .file = fileNamePart(move.from),
                                          .other = fileNamePart(move.to)}));
            }
            lines.append(problemText({.reason = Reason::OthersKeepNames}));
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
        .caption = problemCaption(box), .text = problemText(box), .details = failureDetails(result, group)};
}

UserMessage pictureFailure(const QString &path, const std::optional<Problem> &problem)
{
    const Problem told = problem.value_or(Problem{.reason = Reason::UnknownError});
    const QString text = problemText(told);
    return {.caption = problemCaption(told), .text = text, .details = text.contains(path) ? QString() : path};
}

} // namespace kez

// The renaming session's navigation: which entry comes on view, and what the screen then shows.
#include "renamingsession.h"

#include "pathrules.h"

#include <utility>

namespace kez {

ScreenUpdate RenamingSession::moveBy(int step, NameBox nameBox, Telling telling)
{
    const std::optional<PhotoList::Move> move = list().move(step);
    if (!move)
        return {};
    // "Done:)" is told with the list as it was: the move is made once the user has closed it.
    if (move->reachedEnd) {
        m_pastEnd = StepPastEnd{.position = move->position, .nameBox = nameBox, .telling = telling};
        return {.listDone = true, .goesOn = true};
    }
    return bringUp(move->position, nameBox, telling);
}

ScreenUpdate RenamingSession::goOn()
{
    const std::optional<StepPastEnd> step = std::exchange(m_pastEnd, std::nullopt);
    return step ? bringUp(step->position, step->nameBox, step->telling) : ScreenUpdate{};
}

ScreenUpdate RenamingSession::bringUp(qsizetype position, NameBox nameBox, Telling telling)
{
    select(position);
    // Brought up again even when the selection stayed, so the photo is read afresh.
    return bringSelected(nameBox, telling);
}

ScreenUpdate RenamingSession::bringSelected(NameBox nameBox, Telling telling)
{
    const qsizetype selected = list().selection();
    if (selected < 0)
        return {.nameReady = nameBox == NameBox::Ready};
    const QString path = list().text(selected);
    const ViewOutcome view = m_onView.bring(path, list().namesFile(selected), telling);
    // The boxes name the selected photo even when it cannot be shown, so it can still be renamed;
    // its name is made ready to be typed over only when it can be looked at.
    return {.names = PhotoNames{.baseName = baseName(path), .extension = extension(path)},
            .view = view,
            .nameReady = nameBox == NameBox::Ready && view.holds != ViewOutcome::Holds::Notice};
}

ScreenUpdate RenamingSession::forgetPhoto()
{
    m_onView.forget();
    return {.names = PhotoNames{}, .view = ViewOutcome{.holds = ViewOutcome::Holds::Nothing}};
}

} // namespace kez

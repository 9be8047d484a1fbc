#include "photonavigation.h"

#include "listreading.h"
#include "nameboxes.h"
#include "renamecommands.h"
#include "viewpictures.h"

#include <QLineEdit>

#include <utility>

PhotoNavigation::PhotoNavigation(QLineEdit *name, kez::RenamingSession &session, NameBoxes &names,
                                 ViewPictures &pictures, HandlerGuard guard, Tell tell,
                                 std::function<void()> reachedEnd)
    : m_name(name)
    , m_session(session)
    , m_names(names)
    , m_pictures(pictures)
    , m_guard(std::move(guard))
    , m_tell(std::move(tell))
    , m_reachedEnd(std::move(reachedEnd))
{
}

void PhotoNavigation::follow(const ListReading &reading, const RenameCommands &renames)
{
    // The named photos, as "Add images..." goes, bring the list's first photo on view ready to
    // be named; the name box is made ready for the list's first name when none was found.
    const std::pair<void (ListReading::*)(), void (PhotoNavigation::*)()> steps[] = {
        {&ListReading::listReplaced, &PhotoNavigation::showLoadedList},
        {&ListReading::namedPhotosCame, &PhotoNavigation::showFirst},
        {&ListReading::namedPhotosCame, &PhotoNavigation::prepareNameBox},
        {&ListReading::noNamedPhotos, &PhotoNavigation::prepareNameBox},
    };
    for (const auto &[signal, step] : steps)
        connect(&reading, signal, this, [this, step] { m_guard([this, step] { (this->*step)(); }); });
    // The rename commands run guarded already.
    connect(&renames, &RenameCommands::finished, this, &PhotoNavigation::apply);
}

void PhotoNavigation::showSelected()
{
    apply(m_session.showSelected());
}

void PhotoNavigation::showFirst()
{
    m_session.select(0);
    showSelected();
}

void PhotoNavigation::showLoadedList()
{
    if (m_session.list().isEmpty())
        m_pictures.preloadNeighbours();
    else
        showFirst();
}

void PhotoNavigation::moveBy(int step, bool focusName)
{
    using NameBox = kez::RenamingSession::NameBox;
    apply(m_session.moveBy(step, focusName ? NameBox::Ready : NameBox::Kept));
}

void PhotoNavigation::prepareNameBox()
{
    m_name->selectAll();
    m_name->setFocus();
}

void PhotoNavigation::clear()
{
    apply(m_session.forgetPhoto());
}

void PhotoNavigation::apply(const kez::ScreenUpdate &update)
{
    if (update.finalNameStale)
        m_names.refreshFinalName();
    if (const std::optional<kez::UserMessage> &refusal = update.outcome.message) {
        m_tell(*refusal);
        return;
    }
    if (const std::optional<kez::PhotoNames> &names = update.names)
        m_names.fill(names->baseName, names->extension);
    if (update.view)
        m_pictures.show(*update.view);
    if (update.listDone)
        m_reachedEnd();
    // The user has closed "Done:)": the step goes on from the list as it was.
    if (update.goesOn)
        apply(m_session.goOn());
    if (update.nameReady)
        prepareNameBox();
}

#include "photonavigation.h"

#include "imageview.h"
#include "listreading.h"
#include "nameboxes.h"
#include "photolistview.h"
#include "renamecommands.h"
#include "viewpictures.h"

#include <QLineEdit>

#include <utility>

PhotoNavigation::PhotoNavigation(PhotoListView *box, QLineEdit *name, ImageView *view,
                                 kez::RenamingSession &session, NameBoxes &names, ViewPictures &pictures,
                                 HandlerGuard guard, Tell tell, std::function<void()> reachedEnd)
    : m_box(box)
    , m_name(name)
    , m_view(view)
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
    connect(&renames, &RenameCommands::finished, this, &PhotoNavigation::moveOnAfter);
    connect(&renames, &RenameCommands::finalNameChanged, this, [this] { m_names.refreshFinalName(); });
    connect(&renames, &RenameCommands::lookAgain, &m_pictures, &ViewPictures::show);
}

void PhotoNavigation::select(qsizetype position)
{
    m_session.select(position);
    m_box->selectRow(int(m_session.list().selection()));
}

void PhotoNavigation::showSelected()
{
    show(m_session.showSelected(true));
}

void PhotoNavigation::showFirst()
{
    select(0);
    showSelected();
}

void PhotoNavigation::showLoadedList()
{
    if (m_session.list().isEmpty())
        m_pictures.preloadNeighbours();
    else
        showFirst();
}

void PhotoNavigation::moveBy(int step, bool focusName, bool tellFailure)
{
    const std::optional<kez::PhotoList::Move> move = m_session.planStep(step);
    if (!move)
        return;
    if (move->reachedEnd)
        m_reachedEnd();
    const std::optional<kez::PhotoOnView> photo = m_session.takeStep(*move, tellFailure);
    m_box->selectRow(int(m_session.list().selection()));
    show(photo);
    // The name is made ready to be typed over only for a photo that can be looked at.
    if (focusName && !(photo && photo->view.holds == kez::ViewOutcome::Holds::Notice))
        prepareNameBox();
}

void PhotoNavigation::moveOnAfter(const kez::RenameOutcome &outcome)
{
    using Outcome = kez::RenameOutcome;
    if (outcome.kind == Outcome::Kind::Nothing)
        return;
    if (const std::optional<kez::UserMessage> &message = outcome.message) {
        m_tell(*message);
        return;
    }
    if (outcome.moveOn == Outcome::MoveOn::Clear) {
        clear();
        m_reachedEnd();
        return;
    }
    m_box->selectRow(int(m_session.list().selection()));
    if (outcome.moveOn == Outcome::MoveOn::Step)
        moveBy(outcome.step, true, !outcome.quiet);
}

void PhotoNavigation::prepareNameBox()
{
    m_name->selectAll();
    m_name->setFocus();
}

void PhotoNavigation::clear()
{
    m_view->clearPicture();
    m_session.forgetCurrent();
    m_names.fill({}, {});
    m_pictures.preloadNeighbours();
}

void PhotoNavigation::show(const std::optional<kez::PhotoOnView> &photo)
{
    if (!photo)
        return;
    m_names.fill(photo->baseName, photo->extension);
    m_pictures.show(photo->view);
}

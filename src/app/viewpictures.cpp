#include "viewpictures.h"

#include "imageview.h"

#include <QScreen>
#include <QWindow>

ViewPictures::ViewPictures(ImageView *view, kez::RenamingSession &session, kez::PicturePreloader &pictures,
                           HandlerGuard guard, Tell tell)
    : m_view(view)
    , m_session(session)
    , m_pictures(pictures)
    , m_guard(std::move(guard))
    , m_tell(std::move(tell))
{
    connect(&m_pictures, &kez::PicturePreloader::decoded, this,
            [this](const QString &path, const kez::Decoded &decoded) {
                m_guard([&] { pictureDecoded(path, decoded); });
            });
    connect(&m_pictures, &kez::PicturePreloader::previewed, this,
            [this](const QString &path, const kez::Decoded &preview) {
                m_guard([&] { pictureDecoded(path, preview); });
            });
    // A new size of the view has the pictures decoded for it once the user stops resizing;
    // meanwhile the view scales the picture it has.
    m_resizeSettles.setSingleShot(true);
    m_resizeSettles.setInterval(150);
    connect(&m_resizeSettles, &QTimer::timeout, this, [this] { m_guard([this] { preloadNeighbours(); }); });
    connect(view, &ImageView::resized, &m_resizeSettles, qOverload<>(&QTimer::start));
}

void ViewPictures::show(const kez::ViewOutcome &view)
{
    // Put up from an earlier decode without looking at the file here: a worker looks, and a file
    // changed since is decoded again and takes the place of what is on view. Asked before the
    // neighbours are, which wait for it.
    if (view.holds == kez::ViewOutcome::Holds::Picture || view.holds == kez::ViewOutcome::Holds::Notice)
        m_pictures.checkFresh(m_session.currentPath());
    showFresh(view);
}

void ViewPictures::showFresh(const kez::ViewOutcome &view)
{
    using Holds = kez::ViewOutcome::Holds;
    if (view.holds == Holds::Awaited) {
        m_view->awaitPicture();
        m_pictures.request(m_session.currentPath(), decodeTarget());
    } else if (view.holds == Holds::Picture) {
        m_view->setPicture(view.picture);
    } else if (view.holds == Holds::Notice) {
        m_view->showNotice(tr("This photo cannot be shown"));
    } else {
        m_view->clearPicture();
    }
    // Its neighbours are decoded next, and the photo itself again if the view changed meanwhile.
    preloadNeighbours();
    if (view.failure)
        m_tell(*view.failure);
}

void ViewPictures::preloadNeighbours()
{
    m_pictures.keepOnly(m_session.list().neighbours(), decodeTarget());
}

void ViewPictures::followScreen(QWindow *window)
{
    if (!m_screenWatch)
        m_screenWatch = connect(window, &QWindow::screenChanged, this,
                                [this] { m_guard([this] { preloadNeighbours(); }); });
}

kez::DecodeTarget ViewPictures::decodeTarget() const
{
    // Until the window is shown its view has no size; no view it gets is larger than the screen.
    const QScreen *on = m_view->screen();
    const kez::ViewSize size =
        m_view->isVisible() ? m_view->viewSize() : kez::ViewSize{on->size(), on->devicePixelRatio()};
    return {size, {m_view->stretch(), m_view->proportional()}};
}

void ViewPictures::pictureDecoded(const QString &path, const kez::Decoded &decoded)
{
    using Use = kez::DecodedOutcome::Use;
    const kez::DecodedOutcome outcome = m_session.photoOnView().pictureDecoded(path, decoded, decodeTarget());
    if (outcome.use == Use::Sharper)
        m_view->setPicture(decoded.picture);
    else if (outcome.use == Use::ForView)
        showFresh(outcome.view);
}

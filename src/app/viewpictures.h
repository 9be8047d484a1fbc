#pragma once

#include "handlerguard.h"
#include "picturepreloader.h"
#include "renamingsession.h"

#include <QObject>
#include <QTimer>

#include <functional>

class ImageView;
class QWindow;

// The pictures of the view: the photo on view and those shown next are decoded on workers for
// the view as it is now (its size, its screen and its drawing options), and what the session
// says the view holds is put up. Nothing here waits on a file.
class ViewPictures : public QObject
{
    Q_OBJECT

public:
    using Tell = std::function<void(const kez::UserMessage &message)>;

    // Photos are read with read; a photo that cannot be shown is told through tell.
    ViewPictures(ImageView *view, kez::RenamingSession &session, kez::PicturePreloader::Reader read,
                 HandlerGuard guard, Tell tell, QObject *parent);

    // The decode of path once it has ended, as it was read (see PicturePreloader::ready).
    [[nodiscard]] std::optional<kez::Decoded> ready(const QString &path) const
    {
        return m_pictures.ready(path);
    }
    // Shows what the view is to hold, has the photo on view decoded when it is awaited, and
    // then its neighbours; tells why the photo cannot be shown when the user is to be told. A
    // picture put up from an earlier decode is replaced once a worker finds its file changed.
    void show(const kez::ViewOutcome &view);
    // Keeps the photo on view decoded together with those that ">>", Return and "<<" show next,
    // and lets every other decode go.
    void preloadNeighbours();
    // A window moved to another screen has its pictures decoded for that screen; watched from
    // the window's first showing on, when the window system has it.
    void followScreen(QWindow *window);
    // The memory budget the decodes share, which decodes for the view beside them share too.
    [[nodiscard]] kez::DecodingBudget &budget() { return m_pictures.budget(); }

private:
    // What pictures are decoded for: the view as it is now, on its screen (the screen itself
    // before the window is shown), and the drawing options.
    [[nodiscard]] kez::DecodeTarget decodeTarget() const;
    // What show does, for a decode that has just ended: that is the file as it is now, so no
    // worker looks at it again.
    void showFresh(const kez::ViewOutcome &view);
    void pictureDecoded(const QString &path, const kez::Decoded &decoded);

    ImageView *m_view;
    kez::RenamingSession &m_session;
    kez::PicturePreloader m_pictures;
    HandlerGuard m_guard;
    Tell m_tell;
    // Decodes for a new size of the view wait until the user has stopped resizing.
    QTimer m_resizeSettles;
    QMetaObject::Connection m_screenWatch;
};

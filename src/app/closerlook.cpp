#include "closerlook.h"

#include "fullsizepicture.h"
#include "imageview.h"
#include "nameboxes.h"
#include "nameboxkeys.h"
#include "renamingsession.h"
#include "picturepreloader.h"

CloserLook::CloserLook(ImageView *view, const NameBoxKeys *keys, NameBoxes &names,
                       const kez::RenamingSession &session, kez::PicturePreloader &pictures)
    : m_view(view)
    , m_session(session)
    , m_pictures(pictures)
    , m_budget(pictures.budget())
{
    m_pool.setMaxThreadCount(1);
    connect(keys, &NameBoxKeys::closerHeld, view, [view](bool held) {
        if (held)
            view->lookCloser(QRectF(view->rect()).center());
        else
            view->lookFitted();
    });
    connect(view, &ImageView::fullSizeWanted, this, &CloserLook::decode);
    connect(view, &ImageView::pictureSet, this, [view, &names] {
        names.setPhotoNote(view->smallerPreview() ? tr("largest preview") : QString());
    });
}

CloserLook::~CloserLook()
{
    m_requests.cancel();
    m_pool.waitForDone();
}

void CloserLook::decode(const QRect &region)
{
    const QString path = m_session.currentPath();
    const std::optional<kez::Decoded> decoded = m_pictures.ready(path);
    // The stamp tells the file the picture on view was read from: a part of another file that has
    // taken its place is never shown. Without one there is nothing to compare with yet; the
    // picture that ends the decode asks again.
    if (path.isEmpty() || !decoded || !decoded->stamp || decoded->picture.size != m_view->pictureSize())
        return;
    const kez::FileStamp stamp = *decoded->stamp;
    const kez::ReserveMemory reserve = [this](qint64 bytes) { return m_budget.reserve(bytes, true); };
    m_jobs.run(
        m_pool, [path, region, stamp, reserve] { return kez::readFullSize(path, region, stamp, reserve); },
        [view = m_view,
         picture = m_view->pictureNumber()](const kez::Outcome<std::optional<kez::FullSizePart>> &part) {
            // A photo that cannot be read at full size, or has changed, stays as the view has it.
            if (part.ok() && part.value() && part.value()->photo == view->pictureSize())
                view->setFullSize(picture, part.value()->image, part.value()->region);
        },
        {.stop = m_requests.next()});
}

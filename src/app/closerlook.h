#pragma once

#include "decodingbudget.h"
#include "workerjobs.h"

#include <QObject>
#include <QRect>
#include <QThreadPool>

class ImageView;
class NameBoxes;
class NameBoxKeys;
namespace kez {
class PicturePreloader;
class RenamingSession;
}

// The photo on view shown closer: Ctrl+Space held in the name box shows it at 100 % around the
// view's centre (the view's own buttons show it where they are held), and the part of it on view
// is decoded at full size on a worker, within the budget the view's decodes share, from the very
// file the picture on view was decoded from; the picture on view stays up, enlarged, until it
// comes. A camera RAW file shown from a preview smaller than its sensor is said so in the name
// box's hint, "largest preview", since that preview is what 100 % shows. Nothing here waits on a
// file.
class CloserLook : public QObject
{
    Q_OBJECT

public:
    // The preloader outlives this: its budget is shared.
    CloserLook(ImageView *view, const NameBoxKeys *keys, NameBoxes &names,
               const kez::RenamingSession &session, kez::PicturePreloader &pictures);
    // Waits for the decode under way, which holds memory from the shared budget.
    ~CloserLook() override;

private:
    // Has the part region of the photo on view decoded at full size, unless the photo has no
    // decode ended to compare its file with.
    void decode(const QRect &region);

    ImageView *m_view;
    const kez::RenamingSession &m_session;
    const kez::PicturePreloader &m_pictures;
    kez::DecodingBudget &m_budget;
    // Only the latest part asked for is decoded; one worker, so that the parts asked for while
    // dragging do not decode side by side.
    kez::Requests m_requests;
    QThreadPool m_pool;
    kez::WorkerJobs m_jobs{this};
};

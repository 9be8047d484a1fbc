// The renaming session's navigation and the photo on view: which photo the boxes name, and what
// the view holds of it.
#include "renamingsession.h"

#include "pathrules.h"

namespace kez {

std::optional<PhotoOnView> RenamingSession::takeStep(const PhotoList::Move &move, bool tellFailure)
{
    select(move.position);
    // Shown again even when the selection stayed, so the photo is read afresh.
    return showSelected(tellFailure);
}

std::optional<PhotoOnView> RenamingSession::showSelected(bool tellFailure)
{
    if (!takeSelected())
        return std::nullopt;
    // The boxes name the selected photo even when it cannot be shown, so it can still be renamed.
    return PhotoOnView{.baseName = baseName(m_current.path),
                       .extension = extension(m_current.path),
                       .view = showCurrent(tellFailure)};
}

ViewOutcome RenamingSession::lookAgain()
{
    m_current.lookingAgain = true;
    // The file is known to be another than the one decoded before: the view waits for its own
    // decode rather than put up, for a moment, a picture of the file it replaced.
    awaitPicture(true);
    return {};
}

ViewOutcome RenamingSession::showCurrent(bool tellFailure)
{
    const QString &path = m_current.path;
    // Whatever file bears the entry's text, it is not the one its list line named.
    if (!m_current.namesFile)
        return showDecoded({.target = {},
                            .stamp = std::nullopt,
                            .picture = {},
                            .failure = Problem{.reason = Reason::UnableToOpen, .file = path}},
                           tellFailure);
    // A picture decoded earlier goes up at once, and a worker then looks whether its file changed.
    // A failure waits for that look instead: the file may be back since (an undo, a copy ended),
    // and the user is never told that a photo back in its folder cannot be opened.
    if (const std::optional<Decoded> ready = m_ready ? m_ready(path) : std::nullopt; ready && ready->shows())
        return showDecoded(*ready, tellFailure);
    // Nothing is on view meanwhile, so that no picture of another photo stands beside its name.
    awaitPicture(tellFailure);
    return {};
}

ViewOutcome RenamingSession::showDecoded(const Decoded &decoded, bool tellFailure)
{
    onView(decoded.stamp);
    m_current.tellFailure = tellFailure;
    m_current.notice = !decoded.shows();
    m_current.preview = decoded.preview;
    if (decoded.shows())
        return {.holds = ViewOutcome::Holds::Picture, .picture = decoded.picture, .failure = std::nullopt};
    return {.holds = ViewOutcome::Holds::Notice,
            .picture = {},
            .failure =
                tellFailure ? std::optional(pictureFailure(m_current.path, decoded.failure)) : std::nullopt};
}

DecodedOutcome RenamingSession::pictureDecoded(const QString &path, const Decoded &decoded,
                                               const DecodeTarget &target)
{
    using Use = DecodedOutcome::Use;
    if (decoded.preview) {
        if (awaits(path) && decoded.shows())
            return {Use::ForView, showDecoded(decoded, m_current.tellFailure)};
        return {};
    }
    // The decode a preview stood in for: its picture replaces the preview where it stands, and
    // a failure is told as it would have been without the preview.
    if (m_current.preview && shows(path, decoded.stamp)) {
        if (!decoded.shows())
            return {Use::ForView, showDecoded(decoded, m_current.tellFailure)};
        m_current.preview = false;
        return {Use::Sharper, {}};
    }
    // A decode just ended is the file as it is now: the preloader hands out no decode of a
    // file changed since without having a worker look.
    if (awaits(path))
        return {Use::ForView, showDecoded(decoded, m_current.tellFailure)};
    // The picture on view came from an earlier decode, and a worker found its file changed since:
    // the decode of the file as it is now takes its place.
    if (m_current.picture == Picture::Shown && m_current.namesFile && m_current.path == path &&
        m_current.stamp != decoded.stamp)
        return {Use::ForView, showDecoded(decoded, m_current.tellFailure)};
    // Decoded again for the view's new size, screen or options, the photo on view is shown
    // sharper, provided that it comes from the same file as the picture shown.
    if (shows(path, decoded.stamp) && !m_current.notice && decoded.shows() && decoded.target == target)
        return {Use::Sharper, {}};
    return {};
}

} // namespace kez

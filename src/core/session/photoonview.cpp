#include "photoonview.h"

#include "sessionmessages.h"

namespace kez {

PhotoOnView::PhotoOnView(const PictureSource *pictures)
    : m_pictures(pictures)
{
}

bool PhotoOnView::shows(const QString &path, const std::optional<FileStamp> &stamp) const
{
    return shown() && m_path == path && m_stamp == stamp;
}

std::optional<FileIdentity> PhotoOnView::shownFile() const
{
    if (!shown() || !m_stamp)
        return std::nullopt;
    return m_stamp->identity();
}

ViewOutcome PhotoOnView::bring(const QString &path, bool namesFile, Telling telling)
{
    *this = PhotoOnView(m_pictures);
    m_path = path;
    m_namesFile = namesFile;
    m_telling = telling;
    // Whatever file bears the entry's text, it is not the one its list line named.
    if (!namesFile)
        return show({.target = {}, .stamp = std::nullopt, .picture = {}, .failure = Problem{.reason = Reason::UnableToOpen, .file = path}});
    // A picture decoded earlier goes up at once, and a worker then looks whether its file changed.
    // A failure waits for that look instead: the file may be back since (an undo, a copy ended),
    // and the user is never told that a photo back in its folder cannot be opened.
    if (const std::optional<Decoded> ready = m_pictures ? m_pictures->ready(path) : std::nullopt;
        ready && ready->shows())
        return show(*ready);
    // Nothing is on view meanwhile, so that no picture of another photo stands beside its name.
    return await();
}

ViewOutcome PhotoOnView::lookAgain()
{
    m_telling = Telling::LookAgain;
    // The file is known to be another than the one decoded before: the view waits for its own
    // decode rather than put up, for a moment, a picture of the file it replaced.
    return await();
}

void PhotoOnView::returnPressed()
{
    if (m_telling == Telling::LookAgain)
        m_telling = Telling::Failure;
}

ViewOutcome PhotoOnView::await()
{
    m_state = State::Awaited;
    m_stamp.reset();
    return {};
}

ViewOutcome PhotoOnView::show(const Decoded &decoded)
{
    m_stamp = decoded.stamp;
    if (decoded.shows()) {
        m_state = decoded.preview ? State::Preview : State::Picture;
        return {.holds = ViewOutcome::Holds::Picture, .picture = decoded.picture, .failure = std::nullopt};
    }
    m_state = State::Notice;
    return {.holds = ViewOutcome::Holds::Notice,
            .picture = {},
            .failure =
                tellsFailure() ? std::optional(pictureFailure(m_path, decoded.failure)) : std::nullopt};
}

DecodedOutcome PhotoOnView::pictureDecoded(const QString &path, const Decoded &decoded,
                                           const DecodeTarget &target)
{
    using Use = DecodedOutcome::Use;
    if (decoded.preview) {
        if (awaits(path) && decoded.shows())
            return {Use::ForView, show(decoded)};
        return {};
    }
    // The decode a preview stood in for: its picture replaces the preview where it stands, and
    // a failure is told as it would have been without the preview.
    if (m_state == State::Preview && shows(path, decoded.stamp)) {
        if (!decoded.shows())
            return {Use::ForView, show(decoded)};
        m_state = State::Picture;
        return {Use::Sharper, {}};
    }
    // A decode just ended is the file as it is now: the preloader hands out no decode of a
    // file changed since without having a worker look.
    if (awaits(path))
        return {Use::ForView, show(decoded)};
    // The picture on view came from an earlier decode, and a worker found its file changed since:
    // the decode of the file as it is now takes its place.
    if (shown() && m_namesFile && m_path == path && m_stamp != decoded.stamp)
        return {Use::ForView, show(decoded)};
    // Decoded again for the view's new size, screen or options, the photo on view is shown
    // sharper, provided that it comes from the same file as the picture shown.
    if (shows(path, decoded.stamp) && m_state != State::Notice && decoded.shows() && decoded.target == target)
        return {Use::Sharper, {}};
    return {};
}

} // namespace kez

#pragma once

#include "filestamp.h"
#include "picturesource.h"
#include "usermessage.h"

#include <QString>

#include <optional>

namespace kez {

// What the view is to hold of the photo on view once it has been brought up, or once the picture
// it waited for has been decoded.
struct ViewOutcome
{
    enum class Holds {
        Awaited, // nothing, while the photo is decoded
        Picture, // the photo's picture
        Notice,  // the notice that the photo cannot be shown
        Nothing, // no photo is on view: the view is cleared
    };
    Holds holds = Holds::Awaited;
    Picture picture = {};                              // for Picture
    std::optional<UserMessage> failure = std::nullopt; // why it cannot be shown, when the user is to be told
};

// What a picture decoded on a worker is to the view.
struct DecodedOutcome
{
    enum class Use {
        None,    // another photo's, a preload, or no better than the picture on view
        Sharper, // the picture on view decoded again for the view as it is now: it replaces it
        ForView, // the one the view waited for, or the file on view decoded again once it was
                 // found changed: view says what the view now holds
    };
    Use use = Use::None;
    ViewOutcome view; // for ForView
};

// The photo on view: the file whose names stand in the name and extension boxes, which a rename
// moves, and what the view holds of it. A picture decoded already is taken from the picture
// source and goes up at once; every decode that ends later is said to be for the view or not.
// It knows nothing of the list: the session brings each photo up.
class PhotoOnView
{
public:
    // What of the photo the view holds.
    enum class State {
        None,    // no photo on view
        Awaited, // nothing, while its picture is decoded
        Preview, // a preview its file carries, until its decode ends
        Picture, // its picture
        Notice,  // the notice that it cannot be shown
    };
    // What the user is told of the photo, which says how it came on view.
    enum class Telling {
        Failure,   // why it cannot be shown, now or once decoded
        Quiet,     // nothing: the next photo after a rename, which must not look as if the
                   // rename had failed
        LookAgain, // it was found replaced by another file at Return: why it cannot be shown,
                   // and the hint asks the user to look again until the next Return
    };

    // Pictures decoded already are taken from pictures; without it, every picture is awaited.
    explicit PhotoOnView(const PictureSource *pictures = nullptr);

    // The photo's path; empty when none is on view.
    [[nodiscard]] const QString &path() const { return m_path; }
    // False when its entry's text cannot name its file (a list line that was not UTF-8).
    [[nodiscard]] bool namesFile() const { return m_namesFile; }
    [[nodiscard]] State state() const { return m_state; }
    // Whether the view waits for a picture, and whether for the one at path.
    [[nodiscard]] bool awaited() const { return m_state == State::Awaited; }
    [[nodiscard]] bool awaits(const QString &path) const { return awaited() && m_path == path; }
    [[nodiscard]] bool tellsFailure() const { return m_telling != Telling::Quiet; }
    [[nodiscard]] bool lookingAgain() const { return m_telling == Telling::LookAgain; }
    // Whether the photo on view is the one at path, shown from the file as stamped.
    [[nodiscard]] bool shows(const QString &path, const std::optional<FileStamp> &stamp) const;
    // The file whose picture, or notice, is on view; none while nothing of a file looked at is up.
    [[nodiscard]] std::optional<FileIdentity> shownFile() const;

    // The photo at path comes on view: its picture at once when it is decoded already, else
    // awaited; what the view is to hold.
    [[nodiscard]] ViewOutcome bring(const QString &path, bool namesFile, Telling telling);
    // No photo on view any more.
    void forget() { *this = PhotoOnView(m_pictures); }
    // The photo was found replaced by another file at Return: the file now there is decoded and
    // shown afresh, never its earlier decode, and the user asked to look again, until the next
    // Return or another photo.
    [[nodiscard]] ViewOutcome lookAgain();
    // Return was pressed again for the photo: it is no longer to be looked at again.
    void returnPressed();

    // A decode has ended, or a preview stands in for a decode under way (decoded.preview): what it
    // is to the view as it is now (target: what the view's pictures are decoded for now). A preview
    // is put up only for the photo whose picture is awaited, and the decode then takes its place,
    // or the notice that it cannot be shown.
    [[nodiscard]] DecodedOutcome pictureDecoded(const QString &path, const Decoded &decoded,
                                                const DecodeTarget &target);

private:
    // Shown: what the view holds is a file's, or the notice of one.
    [[nodiscard]] bool shown() const
    {
        return m_state == State::Preview || m_state == State::Picture || m_state == State::Notice;
    }
    // The decode is on view.
    [[nodiscard]] ViewOutcome show(const Decoded &decoded);
    // Nothing is on view while the picture is decoded.
    [[nodiscard]] ViewOutcome await();

    const PictureSource *m_pictures;
    QString m_path;
    bool m_namesFile = true;
    State m_state = State::None;
    std::optional<FileStamp> m_stamp; // the file as shown
    Telling m_telling = Telling::Failure;
};

} // namespace kez

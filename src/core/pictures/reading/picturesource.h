#pragma once

#include "drawingrect.h"
#include "filestamp.h"
#include "picture.h"
#include "problem.h"

#include <QString>

#include <optional>

namespace kez {

// What decoding a photo gave: its picture, or the problem that says why it cannot be shown.
struct Decoded
{
    DecodeTarget target;            // what it was decoded for
    std::optional<FileStamp> stamp; // the file as it was read; none when it could not be looked at
    Picture picture;                // a null image when decoding failed
    std::optional<Problem> failure; // why it cannot be shown, when it failed
    // A preview the file carries, standing in for the photo until its decode ends.
    bool preview = false;

    [[nodiscard]] bool shows() const { return !picture.image.isNull(); }
};

// Where the photo on view takes a picture decoded already, so that it goes up at once; the
// preloader is one. It never looks at a file: what it hands out may be stale, and whoever
// shows it has a worker look (see PicturePreloader::checkFresh).
class PictureSource
{
public:
    virtual ~PictureSource() = default;

    // The decode of path once it has ended, whatever it was decoded for: the picture, or why it
    // cannot be shown; none when there is none yet.
    [[nodiscard]] virtual std::optional<Decoded> ready(const QString &path) const = 0;

protected:
    PictureSource() = default;
    PictureSource(const PictureSource &) = default;
    PictureSource &operator=(const PictureSource &) = default;
};

} // namespace kez

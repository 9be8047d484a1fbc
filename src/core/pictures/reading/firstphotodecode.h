#pragma once

#include "picturepreloader.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace kez {

// The photo the window shows first, decoded from the program's start on a thread of its own while
// the window is built, rather than once it is up: for a large photo the decode is most of what the
// user waits for. The thread finds the photo, then decodes it for the target it is given, the view
// foreseen; the window's reader takes that decode, and its preview, when it asks for the same photo
// for the same target, and reads anew otherwise (a view whose size turned out different). The
// decode is outside the window's memory budget, which it does not need: nothing else decodes at
// start, the preloads waiting for the photo on view.
class FirstPhotoDecode
{
public:
    using Reader = PicturePreloader::Reader;

    // find gives the photo's path, empty for none; both it and read run on the thread.
    explicit FirstPhotoDecode(std::function<QString()> find, Reader read = readPicture);
    // Waits for the decode, should it still run.
    ~FirstPhotoDecode();
    FirstPhotoDecode(const FirstPhotoDecode &) = delete;
    FirstPhotoDecode &operator=(const FirstPhotoDecode &) = delete;

    // Starts the decode for target, once the photo is found.
    void decodeFor(const DecodeTarget &target);
    // Reads as read does, but the first time it is asked for the photo found, takes this decode
    // when asked for the target given, waiting for it to end; a later look at the photo, or one
    // for another target, reads anew.
    [[nodiscard]] Reader reader() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::jthread m_thread;
};

} // namespace kez

#pragma once

#include <QDir>

namespace bench {

// The longest times the window's event loop was kept from running, in milliseconds: while the
// user steps with ">>" through a list that holds an enormous PNG, a FIFO and a damaged JPEG among
// large photos, and while they press Return faster than the preloads can follow.
struct LoopBlocking
{
    double steppingMs = 0;
    double renamingMs = 0;
    int steps = 0;
    int renames = 0;
};

// Makes the photos in a folder of its own under work; with quick, small photos stand in.
// Throws std::runtime_error when the run could not be made.
[[nodiscard]] LoopBlocking measureLoopBlocking(const QDir &work, bool quick);

// Return pressed on photos in a folder that stalls, as a share does that takes its time: every
// look and move the rename makes waits stallMs first. The longest time the event loop was kept
// from running, and the longest from Return until the next photo was up, in milliseconds.
struct StalledReturn
{
    int stallMs = 0;
    double blockedMs = 0;
    double nextUpMs = 0;
    int renames = 0;
};

// Makes the photos in a folder of its own under work; with quick, the folder stalls less.
[[nodiscard]] StalledReturn measureStalledReturn(const QDir &work, bool quick);

// "Load list..." while the moves of a photo renamed with its companions are held, as on a share
// that stalls: the longest time the event loop was kept from running from the load until the
// list's first photo was up, and how long that took, the moves being held all the while.
struct HeldGroupLoad
{
    qsizetype entries = 0; // of the list loaded
    double blockedMs = 0;
    double loadedMs = 0;
};

// Makes the photos and the lists in a folder of its own under work; with quick, a shorter list.
[[nodiscard]] HeldGroupLoad measureHeldGroupLoad(const QDir &work, bool quick);

} // namespace bench

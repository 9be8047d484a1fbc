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

} // namespace bench

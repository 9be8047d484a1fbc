#pragma once

#include <QDir>

namespace bench {

// The longest times the window's event loop was kept from running, in milliseconds, while a long
// list file was loaded through "Load list..." until the whole list stood in the window, while it
// was saved again through "Save list..." until the file was written, and while a folder of many
// photos named on the command line was opened until the whole list stood in the window; and how
// long each took.
struct ReadingBlocking
{
    qsizetype listEntries = 0;
    double listBlockedMs = 0;
    double listLoadMs = 0;
    double saveBlockedMs = 0;
    double saveMs = 0;
    qsizetype folderPhotos = 0;
    double folderBlockedMs = 0;
    double folderLoadMs = 0;
};

// A list of a million entries and a folder of 100,000 empty photo files (with quick, 20,000 and
// 5,000), made under work. Throws std::runtime_error when the run could not be made.
[[nodiscard]] ReadingBlocking measureReadingBlocking(const QDir &work, bool quick);

} // namespace bench

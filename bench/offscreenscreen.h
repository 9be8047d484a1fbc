#pragma once

#include <QSize>
#include <QString>

namespace bench {

// The screen the benchmark measures for: a common desktop monitor.
inline constexpr QSize benchScreen{1920, 1080};

// Before the application exists: unless QT_QPA_PLATFORM already names a platform, chooses Qt's
// offscreen platform with a configuration file, written into folder, that gives it one screen
// of benchScreen's size. Prints the platform chosen.
void chooseOffscreenPlatform(const QString &folder);

// Once the application exists: the primary screen's size in device pixels, which is what a
// photo is decoded for. Prints it, with a note when it is not the size asked for.
QSize screenInUse();

} // namespace bench

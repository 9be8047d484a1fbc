#pragma once

#include <QString>
#include <QStringView>

namespace kez {

// The characters that split a path, by role. Windows paths may use "\", "/" and a drive ":";
// on Linux and macOS only "/" separates, so names such as "12:30.jpg" stay whole.
struct PathSeparators
{
    QStringView nameStart; // the file name begins after the last of these
    QStringView boundary;  // these end the folder part and stop the search for an extension dot
};

inline constexpr PathSeparators windowsSeparators{u"\\:", u"\\/:"};
inline constexpr PathSeparators posixSeparators{u"/", u"/"};

// The separators of the system the program runs on.
PathSeparators platformSeparators();

// The file name without its last ".extension": what the user edits in the name box.
[[nodiscard]] QString baseName(QStringView path, PathSeparators separators = platformSeparators());

// The last ".extension" of the file name, dot included; empty when the name has no dot.
[[nodiscard]] QString extension(QStringView path, PathSeparators separators = platformSeparators());

// The folder part of the path with its trailing separator; empty when there is none.
[[nodiscard]] QString folderPart(QStringView path, PathSeparators separators = platformSeparators());

// The file name part of the path, after the folder part: the photo as the user knows it.
[[nodiscard]] QString fileNamePart(QStringView path, PathSeparators separators = platformSeparators());

} // namespace kez

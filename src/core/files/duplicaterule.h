#pragma once

#include <QByteArrayView>

namespace kez {

// Whether two paths that differ only in the case of their letters name the same file. Where the
// file system ignores case, only ASCII is folded: other letters follow rules of their own on
// each file system, and a wrong match would call two photos one.
enum class LetterCase {
    Exact,      // Linux and other Unix systems: A.jpg and a.jpg are two photos
    IgnoreAscii // Windows and macOS: a to z are taken as A to Z
};

// The rule of the system the program runs on.
[[nodiscard]] LetterCase platformLetterCase();

// Two paths, kept in UTF-8, name the same photo when they are equal under the letter case rule:
// the same length in bytes and the same bytes, with a to z taken as A to Z where case is ignored.
// Paths are not normalised, so "/f/./a.jpg" and "/f/a.jpg" differ.
[[nodiscard]] bool samePathUtf8(QByteArrayView a, QByteArrayView b,
                                LetterCase letterCase = platformLetterCase());

// A hash that is equal for paths samePathUtf8 takes as one, for an index of paths.
[[nodiscard]] size_t pathHash(QByteArrayView utf8, LetterCase letterCase, size_t seed);

} // namespace kez

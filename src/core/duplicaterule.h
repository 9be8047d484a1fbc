#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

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

// Two paths name the same photo when they are equal under the letter case rule. Paths are not
// normalised, so "/f/./a.jpg" and "/f/a.jpg" differ.
[[nodiscard]] bool samePath(QStringView a, QStringView b, LetterCase letterCase = platformLetterCase());

// The same rule on paths kept in UTF-8: the same length in bytes and the same bytes, with a to z
// taken as A to Z where case is ignored. Folding only ASCII keeps the two forms in step, since
// ASCII is one code unit in both.
[[nodiscard]] bool samePathUtf8(QByteArrayView a, QByteArrayView b,
                                LetterCase letterCase = platformLetterCase());

// A hash that is equal for paths samePathUtf8 takes as one, for an index of paths.
[[nodiscard]] size_t pathHash(QByteArrayView utf8, LetterCase letterCase, size_t seed);

// The position of the first entry that is the same path as the text, or -1 when there is none.
[[nodiscard]] qsizetype findFirst(const QStringList &entries, QStringView text,
                                  LetterCase letterCase = platformLetterCase());

} // namespace kez

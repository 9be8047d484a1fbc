/*
 * Compares and hashes UTF-8 paths under one letter case rule; both fold through asciiUpper, so
 * paths that compare equal hash equal for the same seed.
 */
#include "duplicaterule.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>

namespace kez {

namespace {

// Bytes of a multi-byte UTF-8 character are never a to z, so "é.jpg" becomes "é.JPG".
constexpr char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

LetterCase platformLetterCase()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return LetterCase::IgnoreAscii;
#else
    return LetterCase::Exact;
#endif
}

bool samePathUtf8(QByteArrayView a, QByteArrayView b, LetterCase letterCase)
{
    if (letterCase == LetterCase::Exact)
        return a == b;
    return std::ranges::equal(a, b, [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

size_t pathHash(QByteArrayView utf8, LetterCase letterCase, size_t seed)
{
    if (letterCase == LetterCase::Exact)
        return qHash(utf8, seed);
    // Up to 512 bytes are folded without a heap allocation.
    QVarLengthArray<char, 512> folded(utf8.size());
    std::ranges::transform(utf8, folded.begin(), [](char c) { return asciiUpper(c); });
    return qHash(QByteArrayView(folded.data(), folded.size()), seed);
}

} // namespace kez

/*
 * Decides when two paths count as the same, for UTF-16 text and UTF-8 bytes alike, and hashes
 * paths by the same rule. Comparisons and hash share asciiUpper, so they must change together.
 */
#include "duplicaterule.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>

namespace kez {

namespace {

template <typename Unit> constexpr Unit asciiUpper(Unit c)
{
    // 'b' is 98, and 98 - 97 + 65 gives 66, 'B'. The bytes of a multi-byte UTF-8 character all lie
    // outside a to z, so they pass unchanged.
    return (c >= 'a' && c <= 'z') ? Unit(c - 'a' + 'A') : c;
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

bool samePath(QStringView a, QStringView b, LetterCase letterCase)
{
    if (letterCase == LetterCase::Exact)
        return a == b;
    // Only ASCII is folded, and it is one code unit in UTF-16 as in UTF-8, so equal UTF-16
    // lengths and units mean equal UTF-8 byte lengths and bytes.
    return std::ranges::equal(
        a, b, [](QChar x, QChar y) { return asciiUpper(x.unicode()) == asciiUpper(y.unicode()); });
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
    // Folded before hashing, so a.jpg and A.JPG get one hash for the same seed. Paths up to 512
    // bytes need no heap allocation.
    QVarLengthArray<char, 512> folded(utf8.size());
    std::ranges::transform(utf8, folded.begin(), [](char c) { return asciiUpper(c); });
    return qHash(QByteArrayView(folded.data(), folded.size()), seed);
}

qsizetype findFirst(const QStringList &entries, QStringView text, LetterCase letterCase)
{
    // A linear scan: in {a.jpg, A.JPG}, A.JPG is found at 0 when case is ignored and at 1 when it
    // is exact.
    const auto found = std::ranges::find_if(
        entries, [text, letterCase](const QString &entry) { return samePath(entry, text, letterCase); });
    return found == entries.end() ? -1 : found - entries.begin();
}

} // namespace kez

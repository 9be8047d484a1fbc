#include "duplicaterule.h"

#include <algorithm>

namespace kez {

namespace {

constexpr char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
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

qsizetype findFirst(const QStringList &entries, QStringView text, LetterCase letterCase)
{
    const auto found = std::ranges::find_if(
        entries, [text, letterCase](const QString &entry) { return samePath(entry, text, letterCase); });
    return found == entries.end() ? -1 : found - entries.begin();
}

} // namespace kez

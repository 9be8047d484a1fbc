#include "duplicaterule.h"

#include <algorithm>

namespace kez {

namespace {

constexpr char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

} // namespace

bool sameUnderAsciiCase(QStringView a, QStringView b)
{
    // Only ASCII is folded, and it is one code unit in UTF-16 as in UTF-8, so equal UTF-16
    // lengths and units mean equal UTF-8 byte lengths and bytes.
    return std::ranges::equal(
        a, b, [](QChar x, QChar y) { return asciiUpper(x.unicode()) == asciiUpper(y.unicode()); });
}

qsizetype findFirst(const QStringList &entries, QStringView text)
{
    const auto found = std::ranges::find_if(
        entries, [text](const QString &entry) { return sameUnderAsciiCase(entry, text); });
    return found == entries.end() ? -1 : found - entries.begin();
}

} // namespace kez

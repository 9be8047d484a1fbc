#pragma once

#include <QStringList>
#include <QStringView>

namespace kez {

// Two paths name the same photo when they are equal once the ASCII letters a to z are taken as
// A to Z. Nothing else is folded: other letters must match exactly and paths are not normalised.
[[nodiscard]] bool sameUnderAsciiCase(QStringView a, QStringView b);

// The position of the first entry equal to the text under that rule, or -1 when there is none.
[[nodiscard]] qsizetype findFirst(const QStringList &entries, QStringView text);

} // namespace kez

#pragma once

#include <QString>
#include <QStringList>

namespace kez {

// Turns a filter written as "description|pattern;pattern|description|pattern" into Qt's name
// filters, one "description (pattern pattern)" each, in the same order.
[[nodiscard]] QStringList qtNameFilters(const QString &filter);

} // namespace kez

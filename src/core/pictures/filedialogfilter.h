#pragma once

#include <QString>
#include <QStringList>

namespace kez {

// Turns a filter written as "description|pattern;pattern|description|pattern" into Qt's name
// filters, one "description (pattern pattern)" each, in the same order.
[[nodiscard]] QStringList qtNameFilters(const QString &filter);

// The filter of the image dialog: the program's first two, JPEG, BMP or PNG and every file,
// then the phone photos and the camera RAW files of the format table, each extension in lower
// and upper case, since file names keep their case and a phone or a camera writes either.
[[nodiscard]] QString imageFilter();

} // namespace kez

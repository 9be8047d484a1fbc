#include "filedialogfilter.h"

namespace kez {

QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        nameFilters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return nameFilters;
}

} // namespace kez

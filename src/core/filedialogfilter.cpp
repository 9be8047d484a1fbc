/*
 * Builds the image filter as "description|patterns" text, its phone photo part taken from the
 * formats pictureFormats lists, and turns such text into Qt's name filters.
 */
#include "filedialogfilter.h"

#include "pictureformats.h"

namespace kez {

QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    // Parts go in pairs, so a last description without patterns is dropped: "A|*.a|B" gives only
    // "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        nameFilters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return nameFilters;
}

QString imageFilter()
{
    QStringList names, patterns;
    for (const PictureFormat &format : pictureFormats()) {
        if (!format.phonePhoto)
            continue;
        names.append(format.name.toString());
        for (QStringView extension : format.extensions.tokenize(u';')) {
            const QString pattern = QStringLiteral("*.") + extension.toString();
            // Listed as written and in capitals, for matching that minds case.
            patterns << pattern << pattern.toUpper();
        }
    }
    return QStringLiteral("Image files (JPEG, BMP ou PNG)|*.jpg;*.jpeg;*.bmp;*.png|All files (warning!)|*|"
                          "Phone photos (%1)|%2")
        .arg(names.join(u", "), patterns.join(u';'));
}

} // namespace kez

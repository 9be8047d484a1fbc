#include "filedialogfilter.h"

#include "pictureformats.h"

#include <QCoreApplication>

namespace kez {

namespace {

// The dialog's patterns for the format's extensions, each in lower and upper case, since file
// names keep their case and a phone or a camera writes either.
QStringList patternsOf(const PictureFormat &format)
{
    QStringList patterns;
    for (QStringView extension : format.extensions.tokenize(u';')) {
        const QString pattern = QStringLiteral("*.") + extension.toString();
        patterns << pattern << pattern.toUpper();
    }
    return patterns;
}

} // namespace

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

QString imageFilter()
{
    QStringList phoneNames, phonePatterns, rawNames, rawPatterns;
    for (const PictureFormat &format : pictureFormats()) {
        if (format.phonePhoto) {
            phoneNames.append(format.name.toString());
            phonePatterns += patternsOf(format);
        }
        if (format.cameraRaw) {
            // Known to photographers by their extensions rather than by one name.
            for (QStringView extension : format.extensions.tokenize(u';'))
                rawNames.append(extension.toString().toUpper());
            rawPatterns += patternsOf(format);
        }
    }
    return QCoreApplication::translate("kez",
                                       "Image files (JPEG, BMP ou PNG)|*.jpg;*.jpeg;*.bmp;*.png|All files "
                                       "(warning!)|*|Phone photos (%1)|%2|Camera RAW (%3)|%4")
        .arg(phoneNames.join(u", "), phonePatterns.join(u';'), rawNames.join(u", "), rawPatterns.join(u';'));
}

} // namespace kez

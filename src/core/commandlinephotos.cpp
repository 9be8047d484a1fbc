/*
 * Expands command-line arguments into absolute photo paths, replacing each folder with its sorted
 * pictures and collecting a message for each path that cannot be opened. Photos keep the order of
 * their arguments; only a folder's own pictures are sorted.
 */
#include "commandlinephotos.h"

#include "pathrules.h"
#include "pictureformats.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kez {

CommandLinePhotos photosToOpen(const QStringList &arguments)
{
    CommandLinePhotos result;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        // Asked before isReadable, which is false for a missing file too and would report it as a
        // permission problem.
        if (!info.exists())
            result.problems.append(QStringLiteral("%1: No such file or folder").arg(argument));
        else if (!info.isReadable())
            result.problems.append(QStringLiteral("%1: Permission denied").arg(argument));
        else if (info.isDir())
            result.photos.append(picturesInFolder(info.absoluteFilePath()));
        else
            result.photos.append(info.absoluteFilePath());
    }
    return result;
}

QStringList picturesInFolder(const QString &folder)
{
    QStringList pictures;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden)) {
        // Names are picked by extension alone; no file is opened here.
        if (formatForExtension(extension(name).mid(1)))
            pictures.append(dir.absoluteFilePath(name));
    }
    // In the C locale, which a session without LANG has, Qt's collator compares digits as text.
    const QLocale system = QLocale::system();
    QCollator natural(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
    natural.setNumericMode(true);
    // Whole paths are compared, but they share the folder part, so the names decide the order.
    std::ranges::sort(pictures, [&natural](const QString &a, const QString &b) { return natural.compare(a, b) < 0; });
    return pictures;
}

} // namespace kez

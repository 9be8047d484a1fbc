/*
 * Splits a path by its text alone, without touching the disk, at the last separator or dot.
 */
#include "pathrules.h"

namespace kez {

namespace {

qsizetype lastIndexOfAny(QStringView text, QStringView characters)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (characters.contains(text[i]))
            return i;
    }
    // The callers add 1, so a path without separators is cut at 0 and is all name.
    return -1;
}

} // namespace

PathSeparators platformSeparators()
{
#ifdef Q_OS_WIN
    return windowsSeparators;
#else
    return posixSeparators;
#endif
}

QString baseName(QStringView path, PathSeparators separators)
{
    const QStringView name = path.sliced(lastIndexOfAny(path, separators.nameStart) + 1);
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".x" gives an empty name.
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.first(dot)).toString();
}

QString extension(QStringView path, PathSeparators separators)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last boundary belongs to a folder: with '/' as boundary, "a.b/c" has no
    // extension.
    if (dot < 0 || lastIndexOfAny(path, separators.boundary) > dot)
        return {};
    return path.sliced(dot).toString();
}

QString folderPart(QStringView path, PathSeparators separators)
{
    // Keeps the closing separator, so this followed by fileNamePart, given the same separators, is
    // the whole path again.
    return path.first(lastIndexOfAny(path, separators.boundary) + 1).toString();
}

QString fileNamePart(QStringView path, PathSeparators separators)
{
    return path.sliced(lastIndexOfAny(path, separators.boundary) + 1).toString();
}

} // namespace kez

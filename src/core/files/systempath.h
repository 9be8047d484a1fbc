#pragma once

#include "fileoperations.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// How SystemFileOperations hands a path to the system, for fileoperations.cpp and filechanges.cpp
// alone.
namespace kez {

// The path as the system call receives it.
[[nodiscard]] inline QByteArray systemPath(const QString &path, PathForm form)
{
    return form == PathForm::Plain ? path.toUtf8() : QFile::encodeName(path);
}

// A system call reads a path only up to a NUL, so such a path names another file: in the search
// for a free name every form of it was the file before the NUL, and the search never ended.
[[nodiscard]] inline bool holdsNul(const QString &path)
{
    return path.contains(QChar(0));
}

} // namespace kez

#pragma once

#include <QString>

// The messages of the file layer, shared by list files and pictures.
namespace kez {

[[nodiscard]] inline QString unableToOpen(const QString &fileName)
{
    return QStringLiteral("Unable to open file \"%1\"").arg(fileName);
}

[[nodiscard]] inline QString unableToCreate(const QString &fileName)
{
    return QStringLiteral("Unable to create file \"%1\"").arg(fileName);
}

} // namespace kez

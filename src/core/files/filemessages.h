#pragma once

#include "fileoperations.h"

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

// What stands at a path, in a few words that follow "It is" or "stays:": "a FIFO", "a folder".
[[nodiscard]] inline QString entryKindWords(EntryKind kind)
{
    switch (kind) {
    case EntryKind::File:
        return QStringLiteral("a file");
    case EntryKind::Folder:
        return QStringLiteral("a folder");
    case EntryKind::LinkToFile:
    case EntryKind::LinkToFolder:
    case EntryKind::BrokenLink:
    case EntryKind::Link:
        return QStringLiteral("a symbolic link");
    case EntryKind::Fifo:
        return QStringLiteral("a FIFO");
    case EntryKind::Device:
        return QStringLiteral("a device");
    case EntryKind::Socket:
        return QStringLiteral("a socket");
    case EntryKind::Missing:
        return QStringLiteral("missing");
    case EntryKind::NameTooLong:
    case EntryKind::Unknown:
        break;
    }
    return QStringLiteral("an entry of unknown kind");
}

} // namespace kez

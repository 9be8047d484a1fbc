#pragma once

#include "pictureformats.h"
#include "readbytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kez {

// Opens file, which is named path, for reading; throws when path names no regular file.
void openPicture(const QString &path, QFile &file);

// The format of the picture file open at file, named path: the one its extension names, or when it
// has none the one its content starts as; throws when there is none.
[[nodiscard]] const PictureFormat &chooseFormat(const QString &path, QFile &file);

// Up to count bytes of the open file from offset, without moving the position the reader reads at.
[[nodiscard]] QByteArray bytesAt(int descriptor, qint64 offset, qsizetype count);

// The reads of the file open at descriptor, for the search of the smaller pictures it carries.
[[nodiscard]] ReadBytes fileBytes(int descriptor);

} // namespace kez

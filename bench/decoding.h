#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace bench {

// The whole file; throws std::runtime_error when it cannot be read.
[[nodiscard]] QByteArray readFile(const QString &path);

// Whether the file is a HEIF or an AVIF one, which libheif decodes rather than Qt.
[[nodiscard]] bool decodedByLibheif(const QByteArray &file);

// The dimensions of the picture as it is shown: from the header, or for HEIF and AVIF from
// decoding, libheif telling the size only before the file's rotation. Invalid when they cannot
// be read.
[[nodiscard]] QSize pictureSize(const QByteArray &file);

// Decodes a picture file held in memory, at the given size when one is given; a null image
// when it cannot be decoded. Qt's reader decodes at that size where its format allows; libheif
// decodes the primary image whole, upright, and Qt scales it down.
[[nodiscard]] QImage decode(const QByteArray &file, QSize scaledSize = {});

} // namespace bench

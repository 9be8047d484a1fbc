#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace bench {

// The whole file; throws std::runtime_error when it cannot be read.
[[nodiscard]] QByteArray readFile(const QString &path);

// The dimensions written in the picture's header; invalid when they cannot be read.
[[nodiscard]] QSize pictureSize(const QByteArray &file);

// Decodes a picture file held in memory, at the given size when one is given; a null image
// when it cannot be decoded.
[[nodiscard]] QImage decode(const QByteArray &file, QSize scaledSize = {});

} // namespace bench

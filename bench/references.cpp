/*
 * Times decoding by itself, as a yardstick for the window's own times.
 */
#include "references.h"

#include "decoding.h"

#include <stdexcept>
#include <string>

namespace bench {

References measureReferences(const QString &photo, QSize decodeSize, int runs)
{
    const QByteArray file = readFile(photo);
    References references;
    references.libheif = decodedByLibheif(file);
    references.pictureSize = pictureSize(file);
    // The scaled picture has to match decodeSize exactly, not merely fit within it.
    if (decode(file).size() != references.pictureSize ||
        decode(file, decodeSize).size() != decodeSize)
        throw std::runtime_error((references.libheif ? "libheif" : "Qt") + std::string(" cannot decode ") +
                                 photo.toStdString());
    // All full decodes come before the scaled ones, so each set runs in a row.
    references.full = repeat(runs, [&] { (void)decode(file); });
    references.scaled = repeat(runs, [&] { (void)decode(file, decodeSize); });
    return references;
}

} // namespace bench

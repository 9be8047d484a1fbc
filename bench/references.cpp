#include "references.h"

#include "decoding.h"
#include "drawingrect.h"

#include <stdexcept>
#include <string>

namespace bench {

References measureReferences(const QString &photo, QSize screen, int runs)
{
    const QByteArray file = readFile(photo);
    References references;
    references.libheif = decodedByLibheif(file);
    references.pictureSize = pictureSize(file);
    // The size the window decodes at with its options as they are at start.
    references.decodeSize = kez::decodeSize(references.pictureSize, {screen, kez::DrawingOptions{}});
    if (decode(file).size() != references.pictureSize ||
        decode(file, references.decodeSize).size() != references.decodeSize)
        throw std::runtime_error((references.libheif ? "libheif" : "Qt") + std::string(" cannot decode ") +
                                 photo.toStdString());
    references.full = repeat(runs, [&] { (void)decode(file); });
    references.scaled = repeat(runs, [&] { (void)decode(file, references.decodeSize); });
    return references;
}

} // namespace bench

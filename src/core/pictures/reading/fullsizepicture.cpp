#include "fullsizepicture.h"

#include "decodecost.h"
#include "failure.h"
#include "jpegdecoder.h"
#include "orientation.h"
#include "picturefile.h"
#include "picturereader.h"

#include <QFile>

#include <algorithm>

namespace kez {

namespace {

// The part of a JPEG at full size, when libjpeg reads it (not CMYK); none otherwise.
std::optional<FullSizePart> jpegPart(int descriptor, qint64 fileSize, QRect region,
                                     const ReserveMemory &reserve)
{
    JpegDecoder jpeg(fileBytes(descriptor), fileSize);
    const QSize stored = jpeg.size();
    if (stored.isEmpty())
        return std::nullopt;
    // Its Exif data come before its frame, in its first markers.
    const std::optional<int> tag =
        jpegExifOrientation(bytesAt(descriptor, 0, std::min<qint64>(fileSize, 256 * 1024)));
    const QImageIOHandler::Transformations upright =
        tag ? exifTransformation(*tag) : QImageIOHandler::TransformationNone;
    const QSize photo = uprightSize(stored, upright);
    region = region.intersected(QRect(QPoint(0, 0), photo));
    if (region.isEmpty())
        return std::nullopt;
    const QRect part = storedRegion(region, stored, upright);
    // Decoded, then turned: a copy.
    const DecodingBudget::Reservation memory =
        reserveMemory(reserve, jpeg.regionPeakBytes(part) + area(part.size()) * 4);
    const QImage image = jpeg.decodeRegion(part);
    if (image.isNull())
        return std::nullopt;
    return FullSizePart{transformedPicture(image, upright), region, photo};
}

} // namespace

std::optional<FullSizePart> readFullSize(const QString &path, QRect region, const FileStamp &stamp,
                                         const ReserveMemory &reserve)
{
    {
        QFile file(path);
        openPicture(path, file);
        if (fileStamp(file.handle()) != stamp)
            return std::nullopt;
        if (chooseFormat(path, file).qtFormat == "jpeg") {
            if (std::optional<FullSizePart> part = jpegPart(file.handle(), stamp.size, region, reserve))
                return part;
        }
    }
    // Whole, as the fitted view reads it, but at its own size.
    LoadedPicture whole = readPicture(path, {}, reserve);
    if (whole.stamp != stamp)
        return std::nullopt;
    const QRect all(QPoint(0, 0), whole.picture.size);
    return FullSizePart{std::move(whole.picture.image), all, whole.picture.size};
}

} // namespace kez

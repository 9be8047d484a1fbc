// Looks for the smaller pictures that a JPEG photo or a camera RAW file carries, as the program
// does before a photo's sharp picture is decoded, in any bytes: nothing is read outside the
// file, every picture a TIFF directory lists lies within it, and a preview found is decoded or
// refused without harm. Reads the rotation of a phone photo's layout as well.
#include "embeddedpreview.h"
#include "heifrotation.h"
#include "tiffthumbnail.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace kez;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Small, so that a preview found is decoded quickly; its aspect is the photo's as the program's is.
const DecodeTarget target{{{64, 48}}, {}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const ReadBytes read = [&file](qint64 offset, qint64 count) {
        check(offset >= 0 && count >= 0 && offset <= file.size());
        return QByteArray(file.constData() + offset, qsizetype(std::min(count, file.size() - offset)));
    };

    // Every photo, however small, so that the whole search is taken.
    for (const EmbeddedPreview &preview : findJpegPreviews(file.size(), read, 0))
        (void)previewPicture(preview, target);

    // The way a phone photo stands, which tells whether its thumbnail is of it.
    if (const std::optional<int> turns = heifPrimaryRotation(file.size(), read))
        check(*turns >= 0 && *turns <= 3);

    QSize largest;
    for (const TiffPicture &picture : tiffPictures(file.size(), read)) {
        check(picture.offset >= 0 && picture.length > 0 && picture.length <= file.size() - picture.offset);
        if (picture.size.width() * qint64(picture.size.height()) > largest.width() * qint64(largest.height()))
            largest = picture.size;
    }
    // The largest picture listed stands for the photo, as a RAW file's preview does.
    if (largest.isValid()) {
        const std::optional<EmbeddedPreview> thumbnail =
            findRawThumbnail(file.size(), read, largest, QImageIOHandler::TransformationNone, 0, 0);
        if (thumbnail)
            (void)previewPicture(*thumbnail, target);
    }
    return 0;
}

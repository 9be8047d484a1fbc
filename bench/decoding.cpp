#include "decoding.h"

#include "pictureformats.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <memory>
#include <stdexcept>

namespace bench {
namespace {

// libheif's own decode, straight from memory, with its default options, which turn the picture
// upright; null when it fails.
QImage decodeWithLibheif(const QByteArray &file)
{
    static const bool initialised = (heif_init(nullptr), true);
    Q_UNUSED(initialised);
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context{heif_context_alloc(),
                                                                              heif_context_free};
    if (heif_context_read_from_memory_without_copy(context.get(), file.constData(), size_t(file.size()),
                                                   nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle{
        primary, heif_image_handle_release};
    heif_image *decoded = nullptr;
    if (heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // The pixels are taken over, not copied, and released with the image. The benchmark's
    // photos have no alpha channel, so libheif fills the fourth byte opaque.
    return QImage(
        pixels, heif_image_get_width(decoded, heif_channel_interleaved),
        heif_image_get_height(decoded, heif_channel_interleaved), stride, QImage::Format_RGBX8888,
        [](void *image) { heif_image_release(static_cast<heif_image *>(image)); }, decoded);
}

} // namespace

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

bool decodedByLibheif(const QByteArray &file)
{
    const kez::PictureFormat *format = kez::formatForContent(file);
    return format && format->libheif;
}

QSize pictureSize(const QByteArray &file)
{
    if (decodedByLibheif(file))
        return decodeWithLibheif(file).size();
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decode(const QByteArray &file, QSize scaledSize)
{
    if (decodedByLibheif(file)) {
        const QImage whole = decodeWithLibheif(file);
        return scaledSize.isValid() && !whole.isNull()
                   ? whole.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   : whole;
    }
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

} // namespace bench

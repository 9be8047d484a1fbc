#include "heifreader.h"

#include "failure.h"
#include "heifdevice.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <new>

namespace kez {

namespace {

Failure damaged(const QString &path, QString how)
{
    return Failure({.reason = Reason::PictureDamaged, .file = path, .detail = std::move(how)});
}

// Throws what error tells, naming the file: the view shows the message above the file's path
// only when the message does not name it.
void check(const heif_error &error, const QString &path)
{
    if (error.code == heif_error_Ok)
        return;
    // libheif's memory errors are its limits on what a file may claim ("Security limit exceeded:
    // Image size 4244635848x100 exceeds the maximum image size 32768x32768"): a damaged file.
    const QString reason = QString::fromUtf8(error.message).trimmed();
    // Such as a compression no decoder of this libheif build reads.
    if (error.code == heif_error_Unsupported_feature)
        throw Failure({.reason = Reason::PictureNotDecodable, .file = path, .detail = reason});
    throw damaged(path, reason);
}

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

} // namespace


struct HeifPicture::State
{
    QString path;
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context{heif_context_alloc(),
                                                                        heif_context_free};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> primary{
        nullptr, heif_image_handle_release};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> thumbnail{
        nullptr, heif_image_handle_release};
};

HeifPicture::HeifPicture(QIODevice &device, const QString &path)
    : m_state(std::make_unique<State>())
{
    // Once for the whole program: libheif counts its users and registers its decoders on the first.
    static const bool initialised = (heif_init(nullptr), true);
    Q_UNUSED(initialised);

    m_state->path = path;
    if (!m_state->context)
        throw std::bad_alloc();
    check(heif_context_read_from_reader(m_state->context.get(), &heifDeviceReader(), &device, nullptr), path);
    heif_image_handle *primary = nullptr;
    check(heif_context_get_primary_image_handle(m_state->context.get(), &primary), path);
    m_state->primary.reset(primary);
    heif_item_id thumbnail = 0;
    if (heif_image_handle_get_list_of_thumbnail_IDs(primary, &thumbnail, 1) == 1) {
        heif_image_handle *handle = nullptr;
        if (heif_image_handle_get_thumbnail(primary, thumbnail, &handle).code == heif_error_Ok)
            m_state->thumbnail.reset(handle);
    }

    // libheif 1.15 builds a tiled or layered picture as large as its layout says, and takes a
    // coded one as large as its stream says, whatever size the file tells. Held to the longer
    // side told, plus the block a coder rounds a picture up to, a file that holds more than it
    // tells is refused before the pixels are converted, and a tiled or layered one before they
    // are even made: at worst a square of that side.
    constexpr int codingBlock = 128;
    const QSize told = storedSize();
    heif_context_set_maximum_image_size_limit(m_state->context.get(),
                                              std::max(told.width(), told.height()) + codingBlock);
}

HeifPicture::~HeifPicture() = default;

QSize HeifPicture::storedSize() const
{
    // libheif's documentation promises the size after the file's rotation, but libheif 1.15
    // gives the one the file's ispe box tells, before it.
    return {heif_image_handle_get_width(m_state->primary.get()),
            heif_image_handle_get_height(m_state->primary.get())};
}

namespace {

// Decodes the picture of handle, upright, in 8 bits a channel. Throws Failure naming the file
// at path, or std::bad_alloc.
QImage decodeHandle(const heif_image_handle *handle, const QString &path)
{
    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options{
        heif_decoding_options_alloc(), heif_decoding_options_free};
    if (!options)
        throw std::bad_alloc();
    // libheif turns and mirrors the picture as the file's irot and imir boxes ask. For HEIF those
    // are what count: the Exif orientation a phone may store as well describes the same turn, so
    // it is never applied on top of them.
    options->ignore_transformations = 0;
    // Pictures of 10 or 12 bits a channel are shown at 8, like every other.
    options->convert_hdr_to_8bit = 1;

    heif_image *decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                            options.get()),
          path);
    // Without an alpha channel libheif fills the fourth byte of each pixel opaque.
    const QImage::Format format = !heif_image_handle_has_alpha_channel(handle) ? QImage::Format_RGBX8888
                                  : heif_image_handle_is_premultiplied_alpha(handle)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // Taken over without a copy: the pixels go with the last QImage that shares them. A null
    // QImage has not taken them.
    const QImage image = pixels ? QImage(pixels, heif_image_get_width(decoded, heif_channel_interleaved),
                                         heif_image_get_height(decoded, heif_channel_interleaved), stride,
                                         format, releaseImage, decoded)
                                : QImage();
    if (image.isNull()) {
        releaseImage(decoded);
        throw damaged(path, QCoreApplication::translate("kez", "no pixels decoded"));
    }
    return image;
}

} // namespace

QImage HeifPicture::decode() const
{
    return decodeHandle(m_state->primary.get(), m_state->path);
}

QSize HeifPicture::thumbnailSize() const
{
    if (!m_state->thumbnail)
        return {};
    return {heif_image_handle_get_width(m_state->thumbnail.get()),
            heif_image_handle_get_height(m_state->thumbnail.get())};
}

QImage HeifPicture::decodeThumbnail() const
{
    if (!m_state->thumbnail)
        return {};
    try {
        return decodeHandle(m_state->thumbnail.get(), m_state->path);
    } catch (const Failure &) {
        // The picture itself may still decode; only its stand-in is lost.
        return {};
    }
}

} // namespace kez

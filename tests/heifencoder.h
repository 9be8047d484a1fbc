#pragma once

#include "fixtures.h"

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

// Phone photos made at run time with libheif's encoders (x265 for HEIC, aom for AVIF), for the
// tests and the benchmark.
namespace fixtures {

inline void checkHeif(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("libheif cannot encode: ") + error.message);
}

struct HeifOptions
{
    int quality = 80; // 0 to 100
    // The file's own rotation and mirroring (irot and imir), which turn the stored image upright.
    heif_orientation orientation = heif_orientation_normal;
    QByteArray exif; // Exif data to store beside the picture, if any
    int thumbnailSide = 0; // the longer side of a thumbnail to give the picture, if any
    QImage thumbnailOf{};  // what the thumbnail is made of: the picture itself when null
};

// The HEIF or AVIF file with the size its ispe box tells set: that of the picture as stored,
// before the file's rotation, which readers take before decoding. The box lies in the file's
// layout, before the compressed picture: its version and flags, then width and height.
inline QByteArray withStoredSize(QByteArray file, quint32 width, quint32 height)
{
    const qsizetype ispe = file.indexOf("ispe");
    if (ispe < 0)
        throw std::runtime_error("no ispe box in the file");
    return file.replace(ispe + 8, 8, bigEndian32(width) + bigEndian32(height));
}

// The file libheif writes for image compressed as HEVC (a HEIC file) or AV1 (an AVIF file), with
// the encoders' fastest settings: the pictures only have to look like photos. Throws
// std::runtime_error when libheif cannot encode it.
inline QByteArray encodeHeif(const QImage &image, heif_compression_format compression,
                             const HeifOptions &settings = {})
{
    static const bool initialised = (heif_init(nullptr), true);
    Q_UNUSED(initialised);

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image *raw = nullptr;
    checkHeif(
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw));
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> picture{raw, heif_image_release};
    checkHeif(heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8));
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);

    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context{heif_context_alloc(),
                                                                              heif_context_free};
    heif_encoder *rawEncoder = nullptr;
    checkHeif(heif_context_get_encoder_for_format(context.get(), compression, &rawEncoder));
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder{rawEncoder,
                                                                                 heif_encoder_release};
    checkHeif(heif_encoder_set_lossy_quality(rawEncoder, settings.quality));
    if (compression == heif_compression_HEVC)
        checkHeif(heif_encoder_set_parameter(rawEncoder, "preset", "ultrafast"));
    else
        checkHeif(heif_encoder_set_parameter(rawEncoder, "speed", "9"));

    const std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options{
        heif_encoding_options_alloc(), heif_encoding_options_free};
    options->image_orientation = settings.orientation;
    heif_image_handle *rawHandle = nullptr;
    checkHeif(heif_context_encode_image(context.get(), raw, rawEncoder, options.get(), &rawHandle));
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle{
        rawHandle, heif_image_handle_release};
    if (settings.thumbnailSide > 0) {
        // A thumbnail of another picture, as a damaged or badly edited file holds one.
        const QImage other = settings.thumbnailOf.convertToFormat(QImage::Format_RGB888);
        heif_image *source = raw;
        std::unique_ptr<heif_image, decltype(&heif_image_release)> otherPicture{nullptr, heif_image_release};
        if (!other.isNull()) {
            checkHeif(heif_image_create(other.width(), other.height(), heif_colorspace_RGB,
                                        heif_chroma_interleaved_RGB, &source));
            otherPicture.reset(source);
            checkHeif(
                heif_image_add_plane(source, heif_channel_interleaved, other.width(), other.height(), 8));
            uint8_t *pixels = heif_image_get_plane(source, heif_channel_interleaved, &stride);
            for (int y = 0; y < other.height(); ++y)
                std::memcpy(pixels + qsizetype(y) * stride, other.constScanLine(y),
                            size_t(other.width()) * 3);
        }
        heif_image_handle *thumbnail = nullptr;
        checkHeif(heif_context_encode_thumbnail(context.get(), source, rawHandle, rawEncoder, options.get(),
                                                settings.thumbnailSide, &thumbnail));
        heif_image_handle_release(thumbnail);
    }
    if (!settings.exif.isEmpty())
        checkHeif(heif_context_add_exif_metadata(context.get(), rawHandle, settings.exif.constData(),
                                                 int(settings.exif.size())));

    QByteArray file;
    heif_writer writer{1, [](heif_context *, const void *data, size_t size, void *userdata) {
                           static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data),
                                                                       qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
                       }};
    checkHeif(heif_context_write(context.get(), &writer, &file));
    // As in phones' files, where libheif 1.15's encoder writes the size after the rotation.
    return withStoredSize(file, quint32(image.width()), quint32(image.height()));
}

} // namespace fixtures

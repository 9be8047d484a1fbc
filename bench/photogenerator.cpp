#include "photogenerator.h"

#include "dngwriter.h"
#include "heifencoder.h"
#include "previewjpegs.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bench {
namespace {

// xorshift32: plenty for noise, and fast enough for tens of millions of pixels.
struct Rng
{
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float uniform(float low, float high) { return low + (high - low) * float(next() >> 8) / float(1 << 24); }
};

// A soft patch of colour. Its shape is a product of a column and a row curve, so that a pixel
// costs one multiplication instead of an exponential.
struct Blob
{
    std::vector<float> across;
    std::vector<float> down;
    std::array<float, 3> colour;
};

// A hard-edged round object, lighter or darker than what lies behind it.
struct Disc
{
    float x, y, radius;
    std::array<float, 3> shift;
};

std::vector<float> gaussian(int length, float centre, float sigma)
{
    std::vector<float> curve(length);
    for (int i = 0; i < length; ++i) {
        const float d = (float(i) - centre) / sigma;
        curve[i] = std::exp(-0.5f * d * d);
    }
    return curve;
}

} // namespace

QImage makePhoto(QSize size, quint32 seed)
{
    const int width = size.width();
    const int height = size.height();
    Rng rng{seed | 1u};

    // A sky-to-ground colour down the rows, with light falling off towards the sides.
    const std::array<float, 3> top{rng.uniform(60, 140), rng.uniform(110, 180), rng.uniform(170, 240)};
    const std::array<float, 3> bottom{rng.uniform(40, 120), rng.uniform(50, 110), rng.uniform(20, 70)};
    std::vector<std::array<float, 3>> rows(height);
    for (int y = 0; y < height; ++y) {
        const float t = float(y) / float(height);
        for (int c = 0; c < 3; ++c)
            rows[y][c] = top[c] + (bottom[c] - top[c]) * t;
    }
    std::vector<float> light(width);
    for (int x = 0; x < width; ++x) {
        const float d = (float(x) / float(width) - 0.5f) * 2.0f;
        light[x] = 1.0f - 0.35f * d * d;
    }
    std::vector<Blob> blobs(6);
    for (Blob &blob : blobs) {
        blob.across = gaussian(width, rng.uniform(0, width), rng.uniform(0.04f, 0.2f) * width);
        blob.down = gaussian(height, rng.uniform(0, height), rng.uniform(0.04f, 0.2f) * height);
        blob.colour = {rng.uniform(-90, 90), rng.uniform(-90, 90), rng.uniform(-90, 90)};
    }

    std::vector<Disc> discs(12);
    for (Disc &disc : discs) {
        disc = {rng.uniform(0, width),
                rng.uniform(0, height),
                rng.uniform(0.02f, 0.12f) * width,
                {rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(-50, 50)}};
    }

    QImage image(size, QImage::Format_RGB32);
    std::vector<std::array<float, 3>> line(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<float, 3> &v = line[x];
            v = {rows[y][0] * light[x], rows[y][1] * light[x], rows[y][2] * light[x]};
            for (const Blob &blob : blobs) {
                const float w = blob.across[x] * blob.down[y];
                for (int c = 0; c < 3; ++c)
                    v[c] += w * blob.colour[c];
            }
        }
        // Each disc covers one span of the row, found once per row rather than tested per pixel.
        for (const Disc &disc : discs) {
            const float dy = float(y) - disc.y;
            if (std::abs(dy) >= disc.radius)
                continue;
            const float half = std::sqrt(disc.radius * disc.radius - dy * dy);
            const int from = std::max(0, int(disc.x - half));
            const int to = std::min(width, int(disc.x + half));
            for (int x = from; x < to; ++x) {
                for (int c = 0; c < 3; ++c)
                    line[x][c] += disc.shift[c];
            }
        }
        // Sensor-like noise from one random draw a pixel: a shared brightness part of ±16 levels
        // and a colour part of ±8 on each channel.
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 noise = rng.next();
            const int brightness = int((noise >> 24) % 33) - 16;
            int channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] =
                    std::clamp(int(line[x][c]) + brightness + int((noise >> (c * 8)) % 17) - 8, 0, 255);
            pixels[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

QString rawPreviewPath(const QString &photo)
{
    return photo + QStringLiteral("-preview.jpg");
}

bool writePhoto(const QString &path, QSize size, const QByteArray &format, quint32 seed, Previews previews)
{
    if (previews != Previews::None && format == "jpg") {
        const QImage photo = makePhoto(size, seed);
        const QSize small(160, size.height() * 160 / size.width());
        QImage thumbnail = photo.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage large;
        if (previews == Previews::LargeAndThumbnail) {
            large = photo.scaled(size * 0.27, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            QImage banded(160, 120, QImage::Format_RGB32);
            banded.fill(Qt::black);
            QPainter(&banded).drawImage(0, (120 - small.height()) / 2, thumbnail);
            thumbnail = banded;
        }
        const QByteArray file = fixtures::jpegWithPreviews(photo, 0, thumbnail, large);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
    }
    if (format == "dng") {
        const QImage preview = makePhoto(previews == Previews::FullSize ? size : size * 0.27, seed);
        const QByteArray jpeg = fixtures::jpegOf(preview, 90);
        // The sensor's picture only has to be there, at its size: LibRaw reads the preview.
        fixtures::DngOptions options(jpeg);
        // As DNG files carry theirs in their first directory: 256 pixels wide, in 8-bit RGB, and
        // smaller than the preview beside the small stand-ins of --quick.
        const int width = std::min(256, preview.width() / 4);
        options.thumbnailPixels = preview.scaled(width, width * size.height() / size.width(),
                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fixtures::writeDng(path, preview.scaled(size), options);
        QFile out(rawPreviewPath(path));
        return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size();
    }
    if (format == "heic" || format == "avif") {
        fixtures::HeifOptions options;
        options.quality = 60;
        options.thumbnailSide = previews == Previews::Thumbnail ? 320 : 0;
        const QByteArray file = fixtures::encodeHeif(
            makePhoto(size, seed), format == "heic" ? heif_compression_HEVC : heif_compression_AV1, options);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
    }
    QImageWriter writer(path, format);
    // For PNG the quality would pick the compression level; Qt's default stands there.
    if (format == "jpg")
        writer.setQuality(90);
    return writer.write(makePhoto(size, seed));
}

} // namespace bench

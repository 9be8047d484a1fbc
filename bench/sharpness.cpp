/*
 * Resamples a photo with a separable Lanczos filter and scores other renderings of it against the
 * result. tapsFor works out the input pixels and weights for one axis, and lanczosResized applies
 * them across the rows and then down the columns. psnr turns the differences between two equally
 * sized pictures into one figure. measureSharpness decodes the file, builds the reference at the
 * shown picture's size and scores two pictures against it.
 */
#include "sharpness.h"

#include "decoding.h"
#include "drawingrect.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

constexpr int lobes = 3;

double lanczos(double x)
{
    // The formula below would divide zero by zero here; its limit is 1.
    if (x == 0)
        return 1;
    if (std::abs(x) >= lobes)
        return 0;
    const double pix = M_PI * x;
    // The product of sin(pix) / pix and the window sin(pix / 3) / (pix / 3), multiplied out.
    return lobes * std::sin(pix) * std::sin(pix / lobes) / (pix * pix);
}

// For each output position along one axis, the first input position it reads and the weights
// of the inputs from there on, normalised to one. Shrinking widens the filter by the scale, so
// that it averages every input it covers.
struct Taps
{
    std::vector<int> first;
    std::vector<std::vector<float>> weights;
};

Taps tapsFor(int from, int to)
{
    const double scale = double(from) / to;
    // Enlarging keeps the filter at its natural width, since a scale below one would narrow it.
    const double width = std::max(1.0, scale);
    const double support = lobes * width;
    Taps taps;
    for (int out = 0; out < to; ++out) {
        // Pixel centres lie at halves: going from 6 pixels to 3, output 0 is centred at 0.5,
        // midway between inputs 0 and 1.
        const double centre = (out + 0.5) * scale - 0.5;
        // Inputs exactly support away weigh zero and are left out, and the range is cut at the
        // picture's edges: in that example support is 6, so -5 to 6 becomes 0 to 5.
        const int first = std::max(0, int(std::floor(centre - support)) + 1);
        const int last = std::min(from - 1, int(std::ceil(centre + support)) - 1);
        std::vector<float> weights;
        double sum = 0;
        for (int in = first; in <= last; ++in) {
            const double weight = lanczos((in - centre) / width);
            weights.push_back(float(weight));
            sum += weight;
        }
        // Without this, flat areas would change brightness, most of all near the edges, where part
        // of the filter is cut off.
        for (float &weight : weights)
            weight = float(weight / sum);
        taps.first.push_back(first);
        taps.weights.push_back(std::move(weights));
    }
    return taps;
}

// Three channels of floats a pixel.
using Plane = std::vector<float>;

} // namespace

QImage lanczosResized(const QImage &picture, QSize size)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int sw = source.width(), sh = source.height(), tw = size.width(), th = size.height();
    const Taps across = tapsFor(sw, tw);
    const Taps down = tapsFor(sh, th);

    // Source height by target width, kept as unrounded floats so that the second pass does not add
    // to a rounding error of the first.
    Plane wide(size_t(sh) * tw * 3);
    for (int y = 0; y < sh; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < tw; ++x) {
            float r = 0, g = 0, b = 0;
            const std::vector<float> &weights = across.weights[x];
            for (size_t i = 0; i < weights.size(); ++i) {
                const QRgb pixel = row[across.first[x] + int(i)];
                r += weights[i] * qRed(pixel);
                g += weights[i] * qGreen(pixel);
                b += weights[i] * qBlue(pixel);
            }
            float *out = &wide[(size_t(y) * tw + x) * 3];
            out[0] = r, out[1] = g, out[2] = b;
        }
    }

    QImage result(size, QImage::Format_RGB32);
    // The filter's negative lobes can overshoot at hard edges, and qRgb keeps only the low eight
    // bits: 260 would wrap to 4.
    const auto clamp = [](float value) { return qBound(0, qRound(value), 255); };
    for (int y = 0; y < th; ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        const std::vector<float> &weights = down.weights[y];
        for (int x = 0; x < tw; ++x) {
            float r = 0, g = 0, b = 0;
            for (size_t i = 0; i < weights.size(); ++i) {
                const float *in = &wide[(size_t(down.first[y] + int(i)) * tw + x) * 3];
                r += weights[i] * in[0];
                g += weights[i] * in[1];
                b += weights[i] * in[2];
            }
            row[x] = qRgb(clamp(r), clamp(g), clamp(b));
        }
    }
    return result;
}

double psnr(const QImage &one, const QImage &other)
{
    // Two null pictures have equal sizes too, and would make the mean zero divided by zero.
    if (one.size() != other.size() || one.isNull())
        throw std::runtime_error("pictures of different sizes cannot be compared");
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(ra[x]) - qRed(rb[x]);
            const int dg = qGreen(ra[x]) - qGreen(rb[x]);
            const int db = qBlue(ra[x]) - qBlue(rb[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    // Identical pictures give infinity; every channel off by one gives a mean of 1, so about 48.1
    // dB.
    return mean == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mean);
}

Sharpness measureSharpness(const QByteArray &file, const QImage &shown, QSize screen)
{
    const QImage whole = decode(file);
    const QImage reference = lanczosResized(whole, shown.size());
    const QImage forScreen = decode(file, kez::decodeSize(whole.size(), {{screen}, {}}));
    // Ignoring the aspect ratio gives exactly the shown size, which psnr demands, even where
    // rounding made the proportions differ slightly.
    const QImage twice = forScreen.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {psnr(shown, reference), psnr(twice, reference)};
}

} // namespace bench

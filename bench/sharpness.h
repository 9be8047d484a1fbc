#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace bench {

// The picture resized to size with a Lanczos filter of three lobes, in linear steps along each
// axis: the reference for a picture resampled once, as well as a resampling can do it.
[[nodiscard]] QImage lanczosResized(const QImage &picture, QSize size);

// The peak signal-to-noise ratio between two pictures of the same size over their red, green
// and blue channels, in decibels: higher is closer; 40 dB and above looks the same to the eye.
[[nodiscard]] double psnr(const QImage &one, const QImage &other);

// How close the picture on screen comes to a Lanczos resize of the whole photo to the same size.
struct Sharpness
{
    double shown = 0;           // the picture the window showed, decoded for its view
    double screenThenView = 0;  // decoded for the screen first, then scaled for the view
};

// Compares the picture the window showed for the photo file with the same photo resampled once
// by Lanczos, and with the photo decoded for the screen and then scaled to the view's size.
[[nodiscard]] Sharpness measureSharpness(const QByteArray &file, const QImage &shown, QSize screen);

} // namespace bench

#pragma once

#include <QRect>
#include <QSize>

namespace kez {

// How a picture is fitted into the view.
struct DrawingOptions
{
    bool stretch = true;      // scale every picture to the view ("fit to view")
    bool proportional = true; // keep the picture's proportions, and shrink pictures too large

    friend bool operator==(const DrawingOptions &, const DrawingOptions &) = default;
};

// The rectangle the picture is drawn into: anchored at the view's top-left corner, never
// centred. Integer division drops remainders, so a 2000 × 500 picture fills 650 × 162 of a
// 650 × 468 view. Works in the view's logical pixels.
[[nodiscard]] QRect drawingRect(QSize picture, QSize view, DrawingOptions options);

// A view as the window lays it out, in logical pixels, on a screen with this many device pixels
// to a logical one (2 on a high-density screen).
struct ViewSize
{
    QSize logical;
    qreal devicePixelRatio = 1;

    // The device pixels the view covers.
    [[nodiscard]] QSize device() const;

    friend bool operator==(const ViewSize &, const ViewSize &) = default;
};

// The device pixels the picture covers where the view draws it: what it is best decoded or
// scaled to, so that it reaches the screen without another resampling.
[[nodiscard]] QSize drawnDeviceSize(QSize picture, const ViewSize &view, DrawingOptions options);

// What pictures are decoded for: the view that draws them, with its options. Without a view (an
// empty one), pictures are decoded whole.
struct DecodeTarget
{
    ViewSize view;
    DrawingOptions options;

    friend bool operator==(const DecodeTarget &, const DecodeTarget &) = default;
};

// The size to decode a picture at: the device pixels the view draws it on, enlarged as well as
// reduced, so that the screen gets it with one resampling, the reader's, and a paint is a copy.
// Enlarged no further than the view's device pixels in either direction (a picture drawn at its
// own size on a dense screen stays whole), and never less than a pixel, so that a reader is
// never asked for an empty picture.
[[nodiscard]] QSize decodeSize(QSize picture, const DecodeTarget &target);

} // namespace kez

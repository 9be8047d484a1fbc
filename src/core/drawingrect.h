#pragma once

#include <QRect>
#include <QSize>

namespace kez {

// How a picture is fitted into the view.
struct DrawingOptions
{
    bool stretch = true;      // scale every picture to the view ("fit to view")
    bool proportional = true; // keep the picture's proportions, and shrink pictures too large
};

// The rectangle the picture is drawn into: anchored at the view's top-left corner, never
// centred. Integer division drops remainders, so a 2000 × 500 picture fills 650 × 162 of a
// 650 × 468 view.
[[nodiscard]] QRect drawingRect(QSize picture, QSize view, DrawingOptions options);

} // namespace kez

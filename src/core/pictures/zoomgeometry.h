#pragma once

#include "drawingrect.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace kez {

// The photo shown closer than the fitted view: at one scale both ways, in device pixels of the
// screen to a pixel of the photo (1 is 100 %, a photo pixel on each device pixel), with the
// photo's top-left corner at offset, in the view's device pixels. The offset keeps its fraction,
// so that zooming in and out around one point does not drift; it is drawn at whole device pixels
// (see zoomDrawing).
struct Zoom
{
    qreal scale = 1;
    QPointF offset;

    friend bool operator==(const Zoom &, const Zoom &) = default;
};

// What a zoom is worked out from: the view, the photo's own upright size, and the rectangle the
// fitted view draws it into (logical pixels, see drawingRect).
struct ZoomFrame
{
    ViewSize view;
    QSize photo;
    QRect fitted;
};

// The fitted view's scale; where the fitted view stretches the photo, the smaller of its two.
[[nodiscard]] qreal fittedScale(const ZoomFrame &frame);
// The wheel zooms from the fitted view's scale, or 100 % where that is smaller (a small photo
// enlarged), to 400 %, or the fitted one's where that is larger (a tiny photo).
[[nodiscard]] qreal smallestScale(const ZoomFrame &frame);
[[nodiscard]] qreal largestScale(const ZoomFrame &frame);

// The zoom moved to lie within the view: along a side where the photo is larger than the view it
// covers the view edge to edge; along one where it is not, it lies against the view's left or
// top edge, where the fitted view draws it, so that zooming out ends on the fitted view.
[[nodiscard]] Zoom heldInView(const ZoomFrame &frame, Zoom zoom);

// 100 %, with the point of the photo at `at` in the fitted view (logical pixels) kept under it
// as far as the photo reaches.
[[nodiscard]] Zoom closerAt(const ZoomFrame &frame, QPointF at);

// The zoom at scale, bounded by smallestScale and largestScale, with the point of the photo at
// `at` (logical pixels) kept under it as far as the photo reaches.
[[nodiscard]] Zoom zoomedAround(const ZoomFrame &frame, const Zoom &zoom, qreal scale, QPointF at);

// The scale steps of the wheel turned by this many notches (negative: out), bounded as
// zoomedAround bounds it; a step that passes 100 % stops there, the one scale shown pixel for
// pixel.
[[nodiscard]] qreal steppedScale(const ZoomFrame &frame, qreal scale, int notches);

// The zoom with the photo dragged by delta (logical pixels), held within the view.
[[nodiscard]] Zoom panned(const ZoomFrame &frame, const Zoom &zoom, QPointF delta);

// The part of the photo a zoom shows (photo pixels) and where it is drawn (logical pixels), its
// corner on a whole device pixel, so that at 100 % each photo pixel lands on exactly one; both
// empty when none of it is on view.
struct ZoomDrawing
{
    QRectF source;
    QRectF target;
};
[[nodiscard]] ZoomDrawing zoomDrawing(const ZoomFrame &frame, const Zoom &zoom);

// The part of the photo to decode for a zoom: what it shows, widened on every side by margin
// times its own width and height, so that a short drag needs no other decode; in whole photo
// pixels, within the photo.
[[nodiscard]] QRect regionAround(const ZoomFrame &frame, const Zoom &zoom, qreal margin);

} // namespace kez

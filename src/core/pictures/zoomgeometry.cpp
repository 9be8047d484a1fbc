/*
 * Works out where a zoomed photo lies in the view and which part of it to draw or decode.
 * Positions come in as logical pixels and are multiplied by the device pixel ratio, because
 * offsets are kept in device pixels. A new scale or position is first worked out freely, then
 * passed through heldInView, which brings the offset back within bounds. zoomDrawing turns the
 * zoom into rectangles, and regionAround widens its source for decoding.
 */
#include "zoomgeometry.h"

#include <algorithm>
#include <cmath>

namespace kez {

namespace {

// Along one side: the photo's extent at scale against the view's, both in device pixels.
qreal heldOffset(qreal offset, qreal extent, int view)
{
    if (extent <= view)
        return 0;
    // An extent of 3000 in a view of 1000 allows offsets from -2000 to 0. The test above keeps the
    // lower bound below the upper, as std::clamp requires.
    return std::clamp(offset, view - extent, qreal(0));
}

// The point of the photo (photo pixels) under a point of the view (device pixels).
QPointF photoPoint(const Zoom &zoom, QPointF device)
{
    return (device - zoom.offset) / zoom.scale;
}

// The offset that puts the photo's point at the view's point (device pixels) at scale.
QPointF offsetPutting(QPointF photo, QPointF device, qreal scale)
{
    return device - photo * scale;
}

} // namespace

qreal fittedScale(const ZoomFrame &frame)
{
    // Without a size there is no ratio to take, and a scale of 0 would later be divided by in
    // photoPoint.
    if (frame.photo.isEmpty() || frame.fitted.isEmpty())
        return 1;
    const qreal ratio = frame.view.devicePixelRatio;
    return std::min(frame.fitted.width() * ratio / frame.photo.width(),
                    frame.fitted.height() * ratio / frame.photo.height());
}

qreal smallestScale(const ZoomFrame &frame)
{
    return std::min<qreal>(fittedScale(frame), 1);
}

qreal largestScale(const ZoomFrame &frame)
{
    return std::max<qreal>(fittedScale(frame), 4);
}

Zoom heldInView(const ZoomFrame &frame, Zoom zoom)
{
    const QSize view = frame.view.device();
    zoom.offset = {heldOffset(zoom.offset.x(), frame.photo.width() * zoom.scale, view.width()),
                   heldOffset(zoom.offset.y(), frame.photo.height() * zoom.scale, view.height())};
    return zoom;
}

Zoom closerAt(const ZoomFrame &frame, QPointF at)
{
    if (frame.photo.isEmpty() || frame.fitted.isEmpty())
        return {};
    // The fitted view may stretch the photo: each side is mapped by its own ratio.
    const QPointF inFitted = at - QPointF(frame.fitted.topLeft());
    // A photo 4000 wide fitted into 1000 from x 100, asked at x 350: 250 * 4000 / 1000 is photo
    // pixel 1000. At a pixel ratio of 2 the offset is then 700 - 1000 = -300.
    const QPointF photo(inFitted.x() * frame.photo.width() / frame.fitted.width(),
                        inFitted.y() * frame.photo.height() / frame.fitted.height());
    return heldInView(frame, {1, offsetPutting(photo, at * frame.view.devicePixelRatio, 1)});
}

Zoom zoomedAround(const ZoomFrame &frame, const Zoom &zoom, qreal scale, QPointF at)
{
    scale = std::clamp(scale, smallestScale(frame), largestScale(frame));
    const QPointF device = at * frame.view.devicePixelRatio;
    // The point is read with the old scale and offset and put back with the new scale: device 300,
    // offset -100 and scale 2 give photo pixel 200, so scale 4 needs offset -500.
    return heldInView(frame, {scale, offsetPutting(photoPoint(zoom, device), device, scale)});
}

qreal steppedScale(const ZoomFrame &frame, qreal scale, int notches)
{
    constexpr qreal step = 1.25;
    const qreal stepped =
        std::clamp(scale * std::pow(step, notches), smallestScale(frame), largestScale(frame));
    // From 0.9 one notch gives 1.125, which becomes 1. The comparisons are strict, so the next
    // notch leaves 1 freely.
    if ((scale < 1 && stepped > 1) || (scale > 1 && stepped < 1))
        return 1;
    return stepped;
}

Zoom panned(const ZoomFrame &frame, const Zoom &zoom, QPointF delta)
{
    return heldInView(frame, {zoom.scale, zoom.offset + delta * frame.view.devicePixelRatio});
}

ZoomDrawing zoomDrawing(const ZoomFrame &frame, const Zoom &zoom)
{
    // Rounded before anything is derived from it, so that source and target both follow the same
    // whole-pixel corner.
    const Zoom drawn{zoom.scale, QPointF(zoom.offset.toPoint())};
    const QRectF photo(drawn.offset, QSizeF(frame.photo) * zoom.scale);
    const QRectF shown = photo.intersected(QRectF(QPointF(0, 0), QSizeF(frame.view.device())));
    if (shown.isEmpty())
        return {};
    const qreal ratio = frame.view.devicePixelRatio;
    return {QRectF(photoPoint(drawn, shown.topLeft()), shown.size() / zoom.scale),
            QRectF(shown.topLeft() / ratio, shown.size() / ratio)};
}

QRect regionAround(const ZoomFrame &frame, const Zoom &zoom, qreal margin)
{
    const QRectF source = zoomDrawing(frame, zoom).source;
    if (source.isEmpty())
        return {};
    const qreal dx = source.width() * margin, dy = source.height() * margin;
    // toAlignedRect rounds outwards, so partly shown pixels are included; the cut to the photo
    // comes last because the margin may reach past its edges.
    return source.adjusted(-dx, -dy, dx, dy).toAlignedRect().intersected(QRect(QPoint(0, 0), frame.photo));
}

} // namespace kez

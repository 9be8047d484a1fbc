/*
 * Works out where a picture lands in the view in logical pixels, then multiplies by the screen's
 * ratio and clamps to get the decode size.
 */
#include "drawingrect.h"

namespace kez {

QRect drawingRect(QSize picture, QSize view, DrawingOptions options)
{
    // 64-bit, since the products below can overflow an int.
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 vw = view.width(), vh = view.height();
    const bool larger = pw > vw || ph > vh;
    if (!options.stretch && !(options.proportional && larger))
        return QRect(QPoint(0, 0), picture);

    // Also keeps a zero width or height out of the divisions below.
    if (!options.proportional || pw <= 0 || ph <= 0)
        return QRect(QPoint(0, 0), view);

    qint64 w = vw;
    qint64 h = ph * vw / pw;
    // Fitting the width overshot: 500 × 2000 in 650 × 468 gives h = 2600, so h becomes 468 and w
    // 117.
    if (h > vh) {
        h = vh;
        w = pw * vh / ph;
    }
    return QRect(0, 0, int(w), int(h));
}

QSize ViewSize::device() const
{
    return (QSizeF(logical) * devicePixelRatio).toSize();
}

QSize drawnDeviceSize(QSize picture, const ViewSize &view, DrawingOptions options)
{
    return (QSizeF(drawingRect(picture, view.logical, options).size()) * view.devicePixelRatio).toSize();
}

QSize decodeSize(QSize picture, const DecodeTarget &target)
{
    const QSize view = target.view.device();
    if (view.isEmpty() || picture.isEmpty())
        return picture;
    // A very thin picture is drawn less than a pixel wide, which no reader can decode.
    return drawnDeviceSize(picture, target.view, target.options)
        .boundedTo(picture.expandedTo(view))
        .expandedTo({1, 1});
}

} // namespace kez

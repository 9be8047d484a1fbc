#pragma once

#include "filestamp.h"

#include <QImage>
#include <QSize>

namespace kez {

// A picture as the view holds it: the decoded image, which may be smaller than the photo, and
// the photo's own upright size, from which the drawing rectangle is worked out.
struct Picture
{
    QImage image;
    QSize size;
    // A camera RAW file's largest preview, smaller than its sensor: 100 % shows that preview.
    bool smallerPreview = false;
};

// A picture with the stamp of the file it was read from.
struct LoadedPicture
{
    Picture picture;
    FileStamp stamp;
};

// The picture resampled smoothly to size, in its own colours whatever its pixel format, which
// Qt 6.4's QImage::scaled alone does not give for all of them (a 1-bit picture came out black
// and white).
[[nodiscard]] QImage scaledPicture(const QImage &picture, QSize size);

// The format that Qt 6.4.2's smooth scaling (QImage::scaled) gets a picture of this format right
// in: its own, or another where it reduces the picture to less than half wrong. A 1-bit picture
// comes out in 1 bit, dithered to black and white whatever its two colours (a blue band came out
// grey noise). One of 16 bits a channel with straight alpha is premultiplied on the way, which
// that Qt gets wrong (orange at alpha 160 came out green at alpha 100), so it is scaled at 8 bits,
// all the screen shows. tst_qtfaults shows whether the Qt in use still has both faults.
[[nodiscard]] QImage::Format formatToScaleIn(QImage::Format format, bool alpha);

} // namespace kez

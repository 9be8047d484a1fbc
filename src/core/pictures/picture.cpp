/*
 * Resamples pictures smoothly, first converting those in a pixel format that scaling would spoil.
 */
#include "picture.h"

namespace kez {

QImage::Format formatToScaleIn(QImage::Format format, bool alpha)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // A 1-bit picture's colour table may hold transparency, which RGB32 would drop.
        return alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    case QImage::Format_RGBA64:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return format;
    }
}

QImage scaledPicture(const QImage &picture, QSize size)
{
    // The result is exactly size, even where that changes the proportions.
    return picture.convertToFormat(formatToScaleIn(picture.format(), picture.hasAlphaChannel()))
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace kez

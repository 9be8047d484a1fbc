#pragma once

#include "readbytes.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

namespace kez {

// A JPEG that a photo's file carries as a preview or a thumbnail, decoded with libjpeg, which
// tells what Qt's reader keeps to itself: a frame header that claims more rows than the data
// hold, or data that are corrupt, decode there to a picture grey or garbled from where the data
// fail, without a word. Here such a JPEG gives no picture, so that another source is tried. It is
// read a block at a time, never held whole.
class JpegDecoder
{
public:
    // The JPEG of length bytes that read gives from its offset 0; its header is read at once.
    JpegDecoder(ReadBytes read, qint64 length);
    // The JPEG held in jpeg, which must outlive this.
    explicit JpegDecoder(const QByteArray &jpeg);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // The size its frame header tells, as stored; empty when its header cannot be read, or it
    // holds colours other than grey or YCbCr (CMYK previews are not made).
    [[nodiscard]] QSize size() const;

    // The most memory decode(scaledTo) takes, libjpeg's own included: what is reserved for it.
    [[nodiscard]] qint64 peakBytes(QSize scaledTo) const;

    // Decodes it, reduced in libjpeg as far as it stays at least scaledTo (as stored), then
    // resampled to exactly scaledTo, in 32 bits, within peakBytes(scaledTo). A null picture when
    // the data are cut off, corrupt or need more memory; once only.
    [[nodiscard]] QImage decode(QSize scaledTo);

    // The most memory decodeRegion(region) takes, libjpeg's own included.
    [[nodiscard]] qint64 regionPeakBytes(QRect region) const;

    // Decodes the part region of the picture (as stored) at full size, in 32 bits, within
    // regionPeakBytes(region): only the columns of blocks it crosses are decoded, and the rows
    // above it only read past, those below not read. A null picture as decode gives one; once only.
    [[nodiscard]] QImage decodeRegion(QRect region);

private:
    // What libjpeg takes beside the picture it decodes.
    [[nodiscard]] qint64 workingBytes() const;

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kez

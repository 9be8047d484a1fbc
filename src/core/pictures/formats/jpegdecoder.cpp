#include "jpegdecoder.h"

#include "picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace kez {

namespace {

constexpr qint64 blockBytes = 64 * 1024;

// libjpeg reports a fault by a jump back to where it was called from, and a doubt about the
// data by a warning, which it otherwise prints and then decodes past.
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool corrupt = false;
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

void noteWarning(j_common_ptr info, int level)
{
    // Level -1 is a warning; the others are traces.
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<Errors *>(info->err);
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:        // the data end before the rows the frame header claims
    case JWRN_HIT_MARKER:      // a marker where data were due
    case JWRN_EXTRANEOUS_DATA: // bytes where a marker was due
    case JWRN_MUST_RESYNC:     // a restart marker out of its place
    case JWRN_HUFF_BAD_CODE:   // entropy data that decode to nothing
    case JWRN_NOT_SEQUENTIAL:  // scans out of order
    case JWRN_BOGUS_PROGRESSION:
        errors->corrupt = true;
        break;
    default:
        break;
    }
}

void printNothing(j_common_ptr) {}

// The JPEG's bytes, a block at a time through read.
struct Source
{
    jpeg_source_mgr manager;
    const ReadBytes *read = nullptr;
    qint64 length = 0;
    qint64 at = 0;
    QByteArray block;
    bool ended = false;
};

Source &sourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<Source *>(info->src);
}

void startSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info)
{
    Source &source = sourceOf(info);
    source.block = source.at < source.length
                       ? (*source.read)(source.at, std::min(blockBytes, source.length - source.at))
                       : QByteArray();
    if (source.block.isEmpty()) {
        // As libjpeg's own sources do at the end: an end marker, and a warning that the data
        // ended early.
        source.ended = true;
        static const JOCTET end[2] = {0xFF, JPEG_EOI};
        source.manager.next_input_byte = end;
        source.manager.bytes_in_buffer = 2;
        WARNMS(info, JWRN_JPEG_EOF);
        return TRUE;
    }
    source.at += source.block.size();
    source.manager.next_input_byte = reinterpret_cast<const JOCTET *>(source.block.constData());
    source.manager.bytes_in_buffer = size_t(source.block.size());
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    Source &source = sourceOf(info);
    while (count > long(source.manager.bytes_in_buffer)) {
        count -= long(source.manager.bytes_in_buffer);
        // Skipped in the file without reading what lies between.
        const qint64 skipped = std::min<qint64>(count, std::max<qint64>(source.length - source.at, 0));
        source.at += skipped;
        count -= long(skipped);
        fillSource(info);
        if (source.ended)
            return;
    }
    source.manager.next_input_byte += count;
    source.manager.bytes_in_buffer -= size_t(count);
}

void endSource(j_decompress_ptr) {}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The smallest reduction by eighths that libjpeg makes of a picture stored at stored (1 to 8
// eighths) that keeps both sides at least those of scaledTo, and the size it gives.
unsigned eighthsFor(QSize stored, QSize scaledTo)
{
    unsigned eighths = 1;
    while (eighths < 8 && (qint64(stored.width()) * eighths < qint64(scaledTo.width()) * 8 ||
                           qint64(stored.height()) * eighths < qint64(scaledTo.height()) * 8))
        ++eighths;
    return eighths;
}

QSize reducedSize(QSize stored, unsigned eighths)
{
    // As libjpeg rounds: up.
    return {int((qint64(stored.width()) * eighths + 7) / 8),
            int((qint64(stored.height()) * eighths + 7) / 8)};
}

} // namespace

struct JpegDecoder::State
{
    ReadBytes read;
    Errors errors;
    Source source;
    jpeg_decompress_struct info{};
    // Here rather than on the stack of decode(), which libjpeg may jump back into.
    QImage image;
    bool created = false;
    bool readable = false;
    bool decoded = false;
};

JpegDecoder::JpegDecoder(ReadBytes read, qint64 length)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.read = std::move(read);
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = jumpBack;
    s.errors.manager.emit_message = noteWarning;
    s.errors.manager.output_message = printNothing;
    s.source.read = &s.read;
    s.source.length = std::max<qint64>(length, 0);
    s.source.manager.init_source = startSource;
    s.source.manager.fill_input_buffer = fillSource;
    s.source.manager.skip_input_data = skipSource;
    s.source.manager.resync_to_restart = jpeg_resync_to_restart;
    s.source.manager.term_source = endSource;
    if (setjmp(s.errors.jump))
        return;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.src = &s.source.manager;
    jpeg_read_header(&s.info, TRUE);
    const J_COLOR_SPACE colours = s.info.jpeg_color_space;
    s.readable = !s.errors.corrupt &&
                 (colours == JCS_YCbCr || colours == JCS_GRAYSCALE || colours == JCS_RGB) &&
                 s.info.image_width > 0 && s.info.image_height > 0;
}

JpegDecoder::JpegDecoder(const QByteArray &jpeg)
    : JpegDecoder([&jpeg](qint64 offset, qint64 count) { return jpeg.mid(offset, count); }, jpeg.size())
{
}

JpegDecoder::~JpegDecoder()
{
    if (m_state->created)
        jpeg_destroy_decompress(&m_state->info);
}

QSize JpegDecoder::size() const
{
    if (!m_state->readable)
        return {};
    return {int(m_state->info.image_width), int(m_state->info.image_height)};
}

qint64 JpegDecoder::peakBytes(QSize scaledTo) const
{
    const QSize stored = size();
    if (stored.isEmpty())
        return 0;
    // The picture as libjpeg reduced it, and that picture resampled.
    const qint64 reduced = area(reducedSize(stored, eighthsFor(stored, scaledTo)));
    return workingBytes() + reduced * 4 + area(scaledTo) * 4;
}

qint64 JpegDecoder::regionPeakBytes(QRect region) const
{
    if (size().isEmpty())
        return 0;
    // The columns decoded, widened to whole blocks (at most 16 pixels each side), then the part
    // cut from them.
    const QRect decoded = region.adjusted(-16, 0, 16, 0).intersected(QRect(QPoint(0, 0), size()));
    return workingBytes() + area(decoded.size()) * 4 + area(region.size()) * 4;
}

qint64 JpegDecoder::workingBytes() const
{
    // A progressive JPEG keeps its coefficients whole until its last scan: two bytes a sample,
    // for each colour at most. Beside them libjpeg works on a few rows of blocks.
    const QSize stored = size();
    const int colours = m_state->info.num_components;
    const qint64 coefficients = m_state->info.progressive_mode ? area(stored) * 2 * colours : 0;
    return coefficients + qint64(stored.width()) * 16 * 4 * colours + 1024 * 1024;
}

QImage JpegDecoder::decode(QSize scaledTo)
{
    State &s = *m_state;
    if (!s.readable || s.decoded || scaledTo.isEmpty())
        return {};
    s.decoded = true;
    s.info.scale_num = eighthsFor(size(), scaledTo);
    s.info.scale_denom = 8;
    if (setjmp(s.errors.jump)) {
        s.image = QImage();
        return {};
    }
    // QImage::Format_RGB32 as it lies in memory.
    s.info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    s.info.mem->max_memory_to_use = long(peakBytes(scaledTo));
    jpeg_start_decompress(&s.info);
    s.image = QImage(int(s.info.output_width), int(s.info.output_height), QImage::Format_RGB32);
    if (s.image.isNull()) {
        jpeg_abort_decompress(&s.info);
        return {};
    }
    while (s.info.output_scanline < s.info.output_height && !s.errors.corrupt) {
        JSAMPROW row = s.image.scanLine(int(s.info.output_scanline));
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    if (s.errors.corrupt) {
        jpeg_abort_decompress(&s.info);
        return {};
    }
    jpeg_finish_decompress(&s.info);
    const QImage image = std::exchange(s.image, QImage());
    if (s.errors.corrupt)
        return {};
    return image.size() == scaledTo ? image : scaledPicture(image, scaledTo);
}

QImage JpegDecoder::decodeRegion(QRect region)
{
    State &s = *m_state;
    region = region.intersected(QRect(QPoint(0, 0), size()));
    if (!s.readable || s.decoded || region.isEmpty())
        return {};
    s.decoded = true;
    if (setjmp(s.errors.jump)) {
        s.image = QImage();
        return {};
    }
    s.info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    s.info.mem->max_memory_to_use = long(regionPeakBytes(region));
    jpeg_start_decompress(&s.info);
    // libjpeg widens the columns to whole blocks; the part asked for is cut from them.
    auto left = JDIMENSION(region.x());
    auto width = JDIMENSION(region.width());
    jpeg_crop_scanline(&s.info, &left, &width);
    s.image = QImage(int(width), region.height(), QImage::Format_RGB32);
    if (s.image.isNull()) {
        jpeg_abort_decompress(&s.info);
        return {};
    }
    if (region.y() > 0)
        jpeg_skip_scanlines(&s.info, JDIMENSION(region.y()));
    for (int row = 0; row < region.height() && !s.errors.corrupt; ++row) {
        JSAMPROW line = s.image.scanLine(row);
        jpeg_read_scanlines(&s.info, &line, 1);
    }
    // The rows below are never read: the decode ends here.
    jpeg_abort_decompress(&s.info);
    const QImage image = std::exchange(s.image, QImage());
    if (s.errors.corrupt)
        return {};
    return image.copy(region.x() - int(left), 0, region.width(), region.height());
}

} // namespace kez

#include "rawreader.h"

#include "decodingbudget.h"
#include "failure.h"
#include "orientation.h"

#include <QCoreApplication>

#include <libraw/libraw.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <unistd.h>

namespace kez {

namespace {

// What LibRaw reads a file through: the open descriptor, by offset, so that it reads the very
// file that was opened and looked at and never another that took its name since, and never more
// than the size the file had then. LibRaw parses much of a file a byte at a time, so the bytes
// are read a block at a time and handed out from there.
class DescriptorStream final : public LibRaw_abstract_datastream
{
public:
    DescriptorStream(int descriptor, qint64 size)
        : m_descriptor(descriptor)
        , m_size(size)
    {
    }

    // Whether LibRaw asked for bytes past the end since this was last cleared: the file is cut off.
    bool readPastTheEnd() const { return m_pastTheEnd; }
    void clearPastTheEnd() { m_pastTheEnd = false; }

    int valid() override { return 1; }

    int read(void *data, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        const qint64 left = m_size - m_position;
        const qint64 wanted = count > size_t(left) / size ? left + 1 : qint64(size * count);
        const qint64 got = copy(static_cast<char *>(data), std::min(wanted, left));
        m_pastTheEnd = m_pastTheEnd || got < wanted;
        return int(got / qint64(size));
    }

    int seek(INT64 offset, int whence) override
    {
        const qint64 from = whence == SEEK_CUR ? m_position : whence == SEEK_END ? m_size : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return -1;
        // Kept within the file, as LibRaw's own streams do.
        m_position = std::clamp<qint64>(from + offset, 0, m_size);
        return 0;
    }

    INT64 tell() override { return m_position; }
    INT64 size() override { return m_size; }

    int get_char() override
    {
        unsigned char byte = 0;
        if (copy(reinterpret_cast<char *>(&byte), 1) != 1) {
            m_pastTheEnd = true;
            return -1;
        }
        return byte;
    }

    // As fgets: up to size - 1 bytes, up to and with a line feed, then a NUL.
    char *gets(char *text, int size) override
    {
        if (size <= 0 || m_position >= m_size)
            return nullptr;
        int length = 0;
        while (length < size - 1) {
            const int byte = get_char();
            if (byte < 0)
                break;
            text[length++] = char(byte);
            if (byte == '\n')
                break;
        }
        text[length] = '\0';
        return text;
    }

    // As fscanf with one conversion of a number: blanks skipped, then the number's characters.
    int scanf_one(const char *format, void *value) override
    {
        int byte = get_char();
        while (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r')
            byte = get_char();
        char token[32] = {};
        int length = 0;
        while (byte >= 0 && std::strchr("+-.0123456789eExX", byte) && length + 1 < int(sizeof token)) {
            token[length++] = char(byte);
            byte = get_char();
        }
        if (byte >= 0)
            --m_position;
        return length == 0 ? EOF : std::sscanf(token, format, value);
    }

    int eof() override { return m_position >= m_size; }
    void *make_jas_stream() override { return nullptr; }

    // LibRaw's parallel decoders share the stream between their threads under this lock.
    int lock() override
    {
        m_lock.lock();
        return 1;
    }
    void unlock() override { m_lock.unlock(); }

private:
    static constexpr qint64 blockSize = 64 * 1024;

    // Copies up to count bytes from the position on and moves past them; gives how many.
    qint64 copy(char *to, qint64 count)
    {
        count = std::min(count, m_size - m_position);
        qint64 done = 0;
        while (done < count) {
            if (m_position < m_blockStart || m_position >= m_blockStart + m_blockLength) {
                // A large read goes straight to its destination.
                if (count - done >= blockSize)
                    return done + direct(to + done, count - done);
                if (!fill())
                    break;
            }
            const qint64 at = m_position - m_blockStart;
            const qint64 part = std::min(count - done, m_blockLength - at);
            std::memcpy(to + done, m_block + at, size_t(part));
            done += part;
            m_position += part;
        }
        return done;
    }

    qint64 direct(char *to, qint64 count)
    {
        qint64 done = 0;
        while (done < count) {
            const ssize_t got = ::pread(m_descriptor, to + done, size_t(count - done), off_t(m_position));
            if (got <= 0)
                break; // the file became shorter since it was opened
            done += got;
            m_position += got;
        }
        return done;
    }

    bool fill()
    {
        const ssize_t got = ::pread(m_descriptor, m_block, size_t(blockSize), off_t(m_position));
        m_blockStart = m_position;
        m_blockLength = got > 0 ? qint64(got) : 0;
        return m_blockLength > 0;
    }

    const int m_descriptor;
    const qint64 m_size;
    qint64 m_position = 0;
    char m_block[blockSize];
    qint64 m_blockStart = 0;
    qint64 m_blockLength = 0;
    bool m_pastTheEnd = false;
    std::mutex m_lock;
};

Failure damaged(const QString &path, QString how)
{
    return Failure({.reason = Reason::PictureDamaged, .file = path, .detail = std::move(how)});
}

// Throws what a LibRaw result tells, naming the file; a read past the end of the file tells that
// it is cut off, whatever LibRaw made of the bytes that were missing.
void check(int result, const QString &path, bool pastTheEnd = false)
{
    if (result == LIBRAW_UNSUFFICIENT_MEMORY)
        throw std::bad_alloc();
    if (pastTheEnd)
        throw damaged(path, QCoreApplication::translate("kez", "it ends too soon"));
    if (result == LIBRAW_SUCCESS)
        return;
    const QString reason = QString::fromUtf8(libraw_strerror(result));
    if (result == LIBRAW_FILE_UNSUPPORTED)
        throw Failure({.reason = Reason::PictureNotDecodable, .file = path, .detail = reason});
    throw damaged(path, reason);
}

// LibRaw's default handlers print to the standard error; a fault is noted here instead and
// reported with the file's name.
void noteDataError(void *data, const char *, const int)
{
    *static_cast<bool *>(data) = true;
}

void noteMemoryError(void *, const char *, const char *) {}

void releaseProcessed(void *image)
{
    LibRaw::dcraw_clear_mem(static_cast<libraw_processed_image_t *>(image));
}

// LibRaw, telling which of its readers would unpack a bitmap preview. Only the plain one, of 8
// bits a sample, is ever asked to: on a file that lies about a preview's layout, LibRaw 0.20's
// readers of layered previews, and of those it loads as sensor data, read more bytes than they
// took memory for (a fuzzed DNG did it). Such previews are rare and old; the picture is
// developed instead.
class PreviewReadingLibRaw final : public LibRaw
{
public:
    using LibRaw::LibRaw;

    [[nodiscard]] bool plainBitmapPreview() const
    {
        return thumb_load_raw == nullptr && write_thumb == &PreviewReadingLibRaw::ppm_thumb;
    }
};

} // namespace

struct RawPicture::State
{
    QString path;
    int descriptor;
    DescriptorStream stream;
    bool dataError = false;
    bool orientationIgnored = false;
    // Large (LibRaw keeps its tables in itself), so on the heap like this whole state.
    PreviewReadingLibRaw libraw{LIBRAW_OPTIONS_NONE};

    State(int file, qint64 size, const QString &name)
        : path(name)
        , descriptor(file)
        , stream(file, size)
    {
    }
};

RawPicture::RawPicture(int descriptor, qint64 fileSize, const QString &path)
    : m_state(std::make_unique<State>(descriptor, fileSize, path))
{
    LibRaw &libraw = m_state->libraw;
    libraw.set_dataerror_handler(noteDataError, &m_state->dataError);
    libraw.set_memerror_handler(noteMemoryError, nullptr);
    // What LibRaw may take for the sensor's data, whatever a file claims: the cap of a picture,
    // which the memory reserved before a development keeps to as well.
    libraw.imgdata.params.max_raw_memory_mb = pictureMemoryLimitMiB;
    // A file that ends before LibRaw finds what it looks for is cut off, whatever LibRaw says.
    const int opened = libraw.open_datastream(&m_state->stream);
    check(opened, path, opened != LIBRAW_SUCCESS && m_state->stream.readPastTheEnd());
    if (libraw.imgdata.sizes.raw_width == 0 || libraw.imgdata.sizes.raw_height == 0)
        throw damaged(path, QCoreApplication::translate("kez", "no picture in it"));
}

RawPicture::~RawPicture() = default;

RawPreview RawPicture::preview() const
{
    const PreviewReadingLibRaw &libraw = m_state->libraw;
    const libraw_thumbnail_t &thumbnail = libraw.imgdata.thumbnail;
    const qint64 offset = m_state->libraw.get_internal_data_pointer()->internal_data.toffset;
    const qint64 length = thumbnail.tlength;
    const qint64 fileSize = m_state->stream.size();
    if (length <= 0 || offset <= 0 || offset >= fileSize || length > fileSize - offset)
        return {};
    // LibRaw would copy a JPEG preview whole into memory it takes before reading a byte of it: it
    // is decoded from the file instead.
    unsigned char start[3] = {};
    if (::pread(m_state->descriptor, start, sizeof start, off_t(offset)) == ssize_t(sizeof start) &&
        start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF)
        return {offset, length, {}};
    if (!libraw.plainBitmapPreview())
        return {};
    return {0, 0, {thumbnail.twidth, thumbnail.theight}};
}

QImage RawPicture::bitmapPreview()
{
    PreviewReadingLibRaw &libraw = m_state->libraw;
    const libraw_thumbnail_t &thumbnail = libraw.imgdata.thumbnail;
    const QSize told(thumbnail.twidth, thumbnail.theight);
    if (!libraw.plainBitmapPreview())
        return {};
    // LibRaw reads a preview in one piece, exactly its length: any byte missing is the file's end.
    m_state->stream.clearPastTheEnd();
    const int result = libraw.unpack_thumb();
    if (result == LIBRAW_UNSUFFICIENT_MEMORY)
        throw std::bad_alloc();
    if (result != LIBRAW_SUCCESS || m_state->stream.readPastTheEnd() || !thumbnail.thumb ||
        thumbnail.tformat != LIBRAW_THUMBNAIL_BITMAP || thumbnail.tcolors != 3 ||
        QSize(thumbnail.twidth, thumbnail.theight) != told || told.isEmpty())
        return {};
    const qint64 stride = qint64(thumbnail.twidth) * 3;
    if (stride * thumbnail.theight > qint64(thumbnail.tlength))
        return {};
    const QImage bitmap(reinterpret_cast<const uchar *>(thumbnail.thumb), thumbnail.twidth, thumbnail.theight,
                        qsizetype(stride), QImage::Format_RGB888);
    return bitmap.copy();
}

QImageIOHandler::Transformations RawPicture::orientation() const
{
    if (m_state->orientationIgnored)
        return QImageIOHandler::TransformationNone;
    // LibRaw keeps the orientation as three bits: mirror left to right (1), top to bottom (2),
    // and rows for columns (4), in that order from the picture shown to the one stored. As Exif
    // orientations, 1 to 8:
    static constexpr int exifOfFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return exifTransformation(exifOfFlip[m_state->libraw.imgdata.sizes.flip & 7]);
}

void RawPicture::ignoreOrientation()
{
    m_state->orientationIgnored = true;
    // Nor is the sensor's picture turned as it is developed.
    m_state->libraw.imgdata.params.user_flip = 0;
}

QSize RawPicture::sensorSize() const
{
    return {m_state->libraw.imgdata.sizes.raw_width, m_state->libraw.imgdata.sizes.raw_height};
}

bool RawPicture::mosaic() const
{
    return m_state->libraw.imgdata.idata.filters != 0;
}

QImage RawPicture::developHalfSize()
{
    LibRaw &libraw = m_state->libraw;
    // Decoders of compressed data read a few bytes ahead, so a read past the end is no proof of
    // a cut-off file here: LibRaw's own checks of the data tell.
    m_state->dataError = false;
    check(libraw.unpack(), m_state->path);
    if (m_state->dataError)
        throw damaged(m_state->path,
                      QCoreApplication::translate("kez", "its picture data are wrong or cut off"));

    libraw_output_params_t &params = libraw.imgdata.params;
    params.half_size = 1;
    params.use_camera_wb = 1;
    params.output_bps = 8;
    check(libraw.dcraw_process(), m_state->path);
    int result = LIBRAW_SUCCESS;
    libraw_processed_image_t *developed = libraw.dcraw_make_mem_image(&result);
    check(result, m_state->path);
    if (!developed || developed->type != LIBRAW_IMAGE_BITMAP || developed->colors != 3 ||
        developed->bits != 8) {
        releaseProcessed(developed);
        throw damaged(m_state->path, QCoreApplication::translate("kez", "no picture developed"));
    }
    // Taken over without a copy: the pixels go with the last QImage that shares them.
    const QImage image(developed->data, developed->width, developed->height, qsizetype(developed->width) * 3,
                       QImage::Format_RGB888, releaseProcessed, developed);
    if (image.isNull()) {
        releaseProcessed(developed);
        throw std::bad_alloc();
    }
    // LibRaw has turned it upright already.
    return image;
}

} // namespace kez

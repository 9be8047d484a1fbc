#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace kez {

// Where the preview a camera RAW file embeds lies, as the camera made it for its own screen.
struct RawPreview
{
    // The largest preview in the file, when it is a JPEG one: its place in the file, which it is
    // decoded from as it is read (see JpegDecoder).
    qint64 jpegOffset = 0;
    qint64 jpegLength = 0;
    // Or, when it is a bitmap one, its size as stored (see RawPicture::bitmapPreview).
    QSize bitmap;

    [[nodiscard]] bool jpeg() const { return jpegLength > 0; }
};

// A camera RAW file read with LibRaw through the descriptor of the regular file already opened,
// never by its name, and never past the file's size: LibRaw reads the very file that was looked
// at, in small pieces, without holding the whole of it.
class RawPicture
{
public:
    // Reads the file's layout, fileSize bytes long, from descriptor, which stays open while this
    // lives. Throws Failure naming path when LibRaw cannot read it (PictureDamaged, with LibRaw's
    // message as its detail, or PictureNotDecodable for a file LibRaw does not know).
    RawPicture(int descriptor, qint64 fileSize, const QString &path);
    ~RawPicture();
    RawPicture(const RawPicture &) = delete;
    RawPicture &operator=(const RawPicture &) = delete;

    // Where the largest preview the file embeds lies, as its directories tell; none (all empty)
    // when it embeds none, or none that lies within the file: a preview longer than what follows
    // it in the file is not in it. Nothing of it is read but its first bytes.
    [[nodiscard]] RawPreview preview() const;

    // The bitmap preview, read from the file into LibRaw's memory, then copied: its 8-bit pixels
    // as stored, before the file's orientation. LibRaw takes up to 6 bytes a pixel of
    // preview().bitmap, the copy 3. A null picture when it is cut off, or not in 8 bits and three
    // colours (16-bit and layered previews are rare and old; the picture is developed instead).
    // Throws std::bad_alloc.
    [[nodiscard]] QImage bitmapPreview();

    // The turn and mirroring the file asks for its pictures (its orientation tag).
    [[nodiscard]] QImageIOHandler::Transformations orientation() const;
    // Takes the file as having no orientation: LibRaw reads a tag outside 1 to 8 as one of them
    // (0 as a quarter turn, 4660 as a flip), which is no turn the camera asked for.
    void ignoreOrientation();

    // The size of the sensor's picture as stored, from which the memory a development takes is
    // worked out.
    [[nodiscard]] QSize sensorSize() const;

    // Whether the sensor's picture holds one colour a pixel (a mosaic, two bytes a pixel), rather
    // than up to four (eight bytes a pixel), for what a development takes.
    [[nodiscard]] bool mosaic() const;

    // Develops the sensor's picture at half its size, upright, with the camera's white balance.
    // Throws Failure naming the file when its data are cut off or damaged, or std::bad_alloc.
    [[nodiscard]] QImage developHalfSize();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kez

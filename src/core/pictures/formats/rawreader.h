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

// The preview a camera RAW file embeds, as the camera made it for its own screen.
struct RawPreview
{
    // The largest preview in the file, when it is a JPEG one: the bytes stay LibRaw's (see
    // RawPicture::preview).
    QByteArray jpeg;
    // Or, when it is a bitmap one: its pixels as stored, before the file's orientation.
    QImage bitmap;
};

// A camera RAW file read with LibRaw through the descriptor of the regular file already opened,
// never by its name, and never past the file's size: LibRaw reads the very file that was looked
// at, in small pieces, without holding the whole of it.
class RawPicture
{
public:
    // Reads the file's layout, fileSize bytes long, from descriptor, which stays open while this
    // lives. Throws Failure naming path when LibRaw cannot read it ("The picture "<path>" is
    // damaged or cut off (<LibRaw's message>)", or "... cannot be decoded here (...)" for a
    // file LibRaw does not know).
    RawPicture(int descriptor, qint64 fileSize, const QString &path);
    ~RawPicture();
    RawPicture(const RawPicture &) = delete;
    RawPicture &operator=(const RawPicture &) = delete;

    // The largest preview the file embeds, read from the file; none (both empty) when it embeds
    // none that is a JPEG or an 8-bit bitmap. The JPEG bytes are LibRaw's own, valid while this
    // lives. Throws Failure naming the file when the preview is cut off or damaged.
    [[nodiscard]] RawPreview preview();

    // The turn and mirroring the file asks for its pictures (its orientation tag).
    [[nodiscard]] QImageIOHandler::Transformations orientation() const;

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

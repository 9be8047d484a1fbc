#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

namespace kez {

// A HEIF or AVIF file, as phones save their photos, read with libheif: its primary image, the
// one the phone shows for the file, upright as the file's own rotation and mirroring ask.
class HeifPicture
{
public:
    // Reads the file's layout from device, which stays open while this lives; the pixels are
    // read only by decode(). Throws Failure naming path when the file is damaged, cut off or
    // holds no picture libheif can read (PictureDamaged, with libheif's message as its detail, or
    // PictureNotDecodable for what this libheif does not support).
    HeifPicture(QIODevice &device, const QString &path);
    ~HeifPicture();
    HeifPicture(const HeifPicture &) = delete;
    HeifPicture &operator=(const HeifPicture &) = delete;

    // The size the file tells before decoding: with libheif 1.15, that of the picture as it is
    // stored, before the file's rotation, which is applied only in decoding. Its area, what the
    // picture takes in memory, is the same either way.
    [[nodiscard]] QSize storedSize() const;

    // Decodes the whole picture, upright. Throws Failure naming the file, or std::bad_alloc.
    [[nodiscard]] QImage decode() const;

    // The size as stored of the thumbnail the file gives the picture, empty when it gives none.
    [[nodiscard]] QSize thumbnailSize() const;
    // Decodes that thumbnail, upright as its own rotation and mirroring ask; a null picture when
    // it cannot be decoded.
    [[nodiscard]] QImage decodeThumbnail() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kez

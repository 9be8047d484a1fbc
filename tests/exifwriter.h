#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <stdexcept>
#include <utility>
#include <vector>

// Exif data written with exiv2 into photos made at run time, for the tests and the benchmark:
// tags given by their exiv2 keys ("Exif.Photo.DateTimeOriginal") and their text.
namespace fixtures {

using ExifTags = std::vector<std::pair<const char *, const char *>>;

inline Exiv2::ExifData exifDataOf(const ExifTags &tags)
{
    Exiv2::ExifData exif;
    for (const auto &[key, value] : tags)
        exif[key] = std::string(value);
    return exif;
}

// Gives the photo file at path the tags, through exiv2's writer for its format (JPEG, PNG, WebP,
// TIFF). Throws std::runtime_error when exiv2 cannot write them.
inline void writeExif(const QString &path, const ExifTags &tags)
{
    try {
        const auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        for (const auto &[key, value] : tags)
            exif[key] = std::string(value);
        image->setExifData(exif);
        image->writeMetadata();
    } catch (const Exiv2::AnyError &error) {
        throw std::runtime_error("cannot write Exif data into " + path.toStdString() + ": " + error.what());
    }
}

// The tags as a bare TIFF structure, as a HEIF file stores its Exif data.
inline QByteArray exifBlock(const ExifTags &tags)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exifDataOf(tags));
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

} // namespace fixtures

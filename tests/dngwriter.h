#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Camera RAW files made at run time: DNG files written with libtiff, as a camera writes them in
// their essentials, for the tests, the fuzz seeds and the benchmark.
namespace fixtures {

struct DngOptions
{
    DngOptions(QByteArray preview = {}, quint16 turn = 1)
        : previewJpeg(std::move(preview))
        , orientation(turn)
    {
    }

    // The preview, written as a JPEG at its own size; none when null.
    QByteArray previewJpeg;
    // The file's orientation tag (1 to 8; 6 asks for a quarter turn clockwise; any other value
    // is written too, as a damaged file holds it).
    quint16 orientation = 1;
    // A small thumbnail in the first directory, as DNG files carry one, the raw picture and the
    // preview then in its sub-directories: the JPEG's bytes written as they are, else the
    // picture's pixels in 8-bit RGB; none when both are null.
    QByteArray thumbnailJpeg;
    QImage thumbnailPixels;
};

// The mosaic a sensor behind a red, green, green, blue filter pattern records of picture, at
// picture's size, in 16 bits with 12 used: each pixel keeps the one colour its filter passes.
inline std::vector<quint16> sensorMosaic(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<quint16> mosaic(size_t(rgb.width()) * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = line[x];
            const int value = y % 2 == 0 ? (x % 2 == 0 ? qRed(pixel) : qGreen(pixel))
                                         : (x % 2 == 0 ? qGreen(pixel) : qBlue(pixel));
            mosaic[size_t(y) * size_t(rgb.width()) + size_t(x)] = quint16(value * 16);
        }
    }
    return mosaic;
}

inline QByteArray jpegOf(const QImage &picture, int quality = 90)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "jpeg", quality))
        throw std::runtime_error("cannot encode a JPEG preview");
    return jpeg;
}

inline int setTag(const QString &path, quint16 tag, quint32 was, quint32 now);

// Writes to path a DNG whose raw picture is the mosaic of sensor (see sensorMosaic), as stored,
// with the orientation tag, the JPEG preview and the thumbnail of options. The preview's directory
// is written before its bytes, as cameras write theirs, so that a file cut off in its preview
// still tells where the preview lies. Throws std::runtime_error when libtiff cannot write it.
inline void writeDng(const QString &path, const QImage &sensor, const DngOptions &options = {})
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        throw std::runtime_error("cannot create " + path.toStdString());
    const auto fail = [&](const char *what) {
        TIFFClose(tiff);
        throw std::runtime_error(std::string("cannot write the DNG's ") + what);
    };
    // A JPEG or 8-bit RGB picture of the photo, with its directory's tags.
    const auto setPictureTags = [&](QSize size, bool jpeg) {
        return TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE) &&
               TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width()) &&
               TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height()) &&
               TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
               TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
               TIFFSetField(tiff, TIFFTAG_COMPRESSION, jpeg ? COMPRESSION_JPEG : COMPRESSION_NONE) &&
               TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB) &&
               TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, size.height());
    };

    // What tells the camera and the file's colours, in the first directory whatever it holds.
    const uint8_t version[4] = {1, 4, 0, 0};
    // sRGB's matrix from XYZ (D65), good enough for a picture of plain colours.
    const float colourMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                   0.0415f, 0.0557f,  -0.2040f, 1.0570f};
    const float neutral[3] = {1, 1, 1};
    const auto setCameraTags = [&] {
        const quint16 orientation =
            options.orientation >= 1 && options.orientation <= 8 ? options.orientation : 1;
        return TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation) &&
               TIFFSetField(tiff, TIFFTAG_MAKE, "Kez") && TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera") &&
               TIFFSetField(tiff, TIFFTAG_DNGVERSION, version) &&
               TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Kez Test Camera") &&
               TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, colourMatrix) &&
               TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    };

    const bool thumbnail = !options.thumbnailJpeg.isEmpty() || !options.thumbnailPixels.isNull();
    if (thumbnail) {
        const bool jpeg = !options.thumbnailJpeg.isEmpty();
        const QImage pixels = options.thumbnailPixels.convertToFormat(QImage::Format_RGB888);
        const QSize size = jpeg ? QImage::fromData(options.thumbnailJpeg, "jpeg").size() : pixels.size();
        // The raw picture, then the preview, as its sub-directories.
        const uint16_t subDirectories = options.previewJpeg.isEmpty() ? 1 : 2;
        const toff_t subDirectoryOffsets[2] = {0, 0};
        if (!setPictureTags(size, jpeg) || !setCameraTags() ||
            !TIFFSetField(tiff, TIFFTAG_SUBIFD, subDirectories, subDirectoryOffsets))
            fail("thumbnail's tags");
        bool written = true;
        if (jpeg) {
            const tmsize_t length = tmsize_t(options.thumbnailJpeg.size());
            written = TIFFWriteRawStrip(tiff, 0, const_cast<char *>(options.thumbnailJpeg.constData()),
                                        length) == length;
        } else {
            for (int y = 0; y < pixels.height() && written; ++y)
                written =
                    TIFFWriteScanline(tiff, const_cast<uchar *>(pixels.constScanLine(y)), uint32_t(y)) == 1;
        }
        if (!written || !TIFFWriteDirectory(tiff))
            fail("thumbnail");
    }

    // The raw picture: a colour filter array of 2 × 2 (red, green; green, blue).
    const std::vector<quint16> mosaic = sensorMosaic(sensor);
    const uint16_t patternSize[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    // libtiff takes the white level as 32 bits whatever type the file stores it in.
    const uint32_t white = 4095;
    bool set = TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0) &&
               TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, sensor.width()) &&
               TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, sensor.height()) &&
               TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16) &&
               TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
               TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
               TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803 /* colour filter array */) &&
               TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, sensor.height()) && (thumbnail || setCameraTags()) &&
               TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, patternSize) &&
               TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern) &&
               TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    if (!set)
        fail("tags");
    const tmsize_t bytes = tmsize_t(mosaic.size() * sizeof(quint16));
    if (TIFFWriteRawStrip(tiff, 0, const_cast<quint16 *>(mosaic.data()), bytes) != bytes ||
        !TIFFWriteDirectory(tiff))
        fail("raw picture");

    if (!options.previewJpeg.isEmpty()) {
        if (!setPictureTags(QImage::fromData(options.previewJpeg, "jpeg").size(), true))
            fail("preview's tags");
        // Its directory first, then its bytes: libtiff then writes the directory again in place.
        const tmsize_t length = tmsize_t(options.previewJpeg.size());
        if (!TIFFCheckpointDirectory(tiff) ||
            TIFFWriteRawStrip(tiff, 0, const_cast<char *>(options.previewJpeg.constData()), length) !=
                length ||
            !TIFFWriteDirectory(tiff))
            fail("preview");
    }
    TIFFClose(tiff);
    if (options.orientation < 1 || options.orientation > 8)
        setTag(path, TIFFTAG_ORIENTATION, 1, options.orientation);
}

// Gives every short or long entry of tag whose value is was in the little-endian file at path
// the value now instead, as a file that lies about it holds it; gives how many it changed.
inline int setTag(const QString &path, quint16 tag, quint32 was, quint32 now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + path.toStdString());
    QByteArray bytes = file.readAll();
    int changed = 0;
    for (const quint16 type : {quint16(3), quint16(4)}) {
        QByteArray entry(8, '\0');
        qToLittleEndian(tag, entry.data());
        qToLittleEndian(type, entry.data() + 2);
        qToLittleEndian(quint32(1), entry.data() + 4);
        QByteArray value(4, '\0');
        if (type == 3)
            qToLittleEndian(quint16(was), value.data());
        else
            qToLittleEndian(was, value.data());
        for (qsizetype at = bytes.indexOf(entry + value); at >= 0;
             at = bytes.indexOf(entry + value, at + 1)) {
            if (type == 3)
                qToLittleEndian(quint16(now), bytes.data() + at + 8);
            else
                qToLittleEndian(now, bytes.data() + at + 8);
            ++changed;
        }
    }
    if (changed == 0 || !file.seek(0) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot set the tag in " + path.toStdString());
    return changed;
}

// Writes to path a DNG as writeDng does whose preview's directory claims it declared bytes long,
// and makes the file as long as that claim needs with a hole, which takes no room on disk: a file
// of hundreds of MB that lies about its preview, made in a moment.
inline void writeSparseDng(const QString &path, const QImage &sensor, const DngOptions &options,
                           quint32 declared)
{
    writeDng(path, sensor, options);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + path.toStdString());
    const qint64 previewAt = file.readAll().lastIndexOf(options.previewJpeg);
    setTag(path, TIFFTAG_STRIPBYTECOUNTS, quint32(options.previewJpeg.size()), declared);
    if (previewAt < 0 || ::ftruncate(file.handle(), off_t(previewAt + declared)) != 0)
        throw std::runtime_error("cannot lengthen " + path.toStdString());
}

} // namespace fixtures

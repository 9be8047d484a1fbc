// Chooses picture formats as the program does, by the first bytes of a file and by its
// extension, and holds the choice by content against Qt's own readers.
#include "pictureformats.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace kez;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool qtReaderTakes(const QByteArray &qtFormat, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return reader.canRead();
}

QByteArray formatName(const PictureFormat *format)
{
    return format ? format->qtFormat : QByteArray();
}

void checkContent(const QByteArray &bytes)
{
    const QByteArray chosen = formatName(formatForContent(bytes));
    check(chosen == formatName(formatForContent(bytes.first(std::min(bytes.size(), headerSize)))));

    // Where the program says a signature is there, Qt's reader finds it too: a picture chosen
    // by content always goes to a reader that takes it. BMP is left out, known by two bytes here
    // while Qt's reader looks at the whole header.
    for (const char *format : {"gif", "png", "jpeg", "ppm", "xpm", "tiff"}) {
        if (chosen == format)
            check(qtReaderTakes(format, bytes));
    }
    // These signatures are no weaker than Qt's, and no other format's starts the same way, so
    // what Qt's reader takes is never missed. TIFF is left out: one whose first directory is
    // at offset 0 has none, and is not taken for one here. So is GIF: Qt's reader also takes a
    // file whose signature is damaged ("G!F89a") when what follows decodes as a GIF.
    for (const char *format : {"png", "jpeg", "ppm", "bmp"}) {
        if (qtReaderTakes(format, bytes))
            check(chosen == format);
    }
}

// Any letter case of an extension names the same format.
void checkExtension(const QString &extension)
{
    const PictureFormat *format = formatForExtension(extension);
    check(format == formatForExtension(extension.toUpper()));
    check(format == formatForExtension(extension.toLower()));
    if (extension.isEmpty() || extension.contains(u';') || extension.contains(u'.'))
        check(!format);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkContent(bytes);
    checkExtension(QString::fromUtf8(bytes));
    return 0;
}

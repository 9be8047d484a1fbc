#pragma once

// What a decode takes in memory, told before it starts from what the file and its reader say, so
// that a picture too large to show is refused rather than decoded.

#include "decodingbudget.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

namespace kez {

// Whether every length an Apple icon claims fits within its file of fileSize bytes. The file is a
// chain of blocks, each a type and a big-endian length that counts its 8-byte header, and may
// begin with a table of contents that gives the type and length of each block again. Qt's reader
// allocates a block's length, less its header, in whole before it reads it: a 148-byte icon whose
// table claimed a block of 778 MB took 1 GiB of address space, and one claiming 1 byte took 8 GiB
// (its length less 8 wrapped around); where that could not be had, the program ended.
[[nodiscard]] bool appleIconLengthsFit(int descriptor, qint64 fileSize);

// What reading decodes: the picture's size before any scaling, invalid when it cannot be told
// before decoding, and whether the reader composes it on a canvas beside the frame it decodes.
struct Stored
{
    QSize size;
    bool composed = false;
};

// What the reader of qtFormat will decode from the file open at descriptor.
[[nodiscard]] Stored stored(const QImageReader &reader, const QByteArray &qtFormat, int descriptor);

// The format the reader decodes in, or Format_Invalid when it cannot tell. The JPEG reader
// answers an uninitialised value for a file whose header it cannot read (seen with Qt 6.4 on an
// empty file and on a bogus Huffman table), which is no format at all: it is taken as a number
// and checked before it is held as one.
[[nodiscard]] QImage::Format toldFormat(const QImageReader &reader);

// Bytes a pixel of a picture decoded in this format takes: 4, what the view works with, or more
// where it is deeper (8 for 16 bits a channel).
[[nodiscard]] qint64 bytesPerPixel(QImage::Format format);

// Bytes a pixel of the stored picture takes at the peak of its decode: the picture decoded in
// format; when it is scaled, the copy that smooth scaling converts it to first; when the reader
// turns it whole, the turned copy; and when the reader composes it, the canvas beside the frame.
[[nodiscard]] qint64 peakBytesPerPixel(QImage::Format format, bool scaled, bool turned, bool composed);

// The bytes decoding a picture of size takes at its peak, at perPixel bytes a pixel; throws when
// that is past the cap. A picture whose size cannot be told before decoding is held to the cap
// by Qt's allocation limit, and so takes up to that.
[[nodiscard]] qint64 decodingBytes(QSize size, qint64 perPixel);

// The pixels of a picture of that size.
[[nodiscard]] qint64 area(QSize size);

// The bytes held through reserve until the reservation ends; nothing is held without one.
[[nodiscard]] DecodingBudget::Reservation reserveMemory(const ReserveMemory &reserve, qint64 bytes);

} // namespace kez

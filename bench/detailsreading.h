#pragma once

#include <QDir>
#include <QList>
#include <QString>

namespace bench {

// Reading a photo's details (date taken, camera, lens) for the prefix and suffix, against
// decoding the same photo, in milliseconds (medians): the read the program makes, exiv2 on the
// open file, the same read found kept, and exiv2 handed the whole file in memory instead; then
// the Exif orientation as the program's own parser reads it against exiv2.
struct DetailsReading
{
    QString kind;
    double readMs = 0;            // the program's read, never kept before
    double keptMs = 0;            // the same file read again, its details kept
    double inMemoryMs = 0;        // the file read into memory and handed whole to exiv2
    double decodeMs = 0;          // the decode of what the window shows of it (a RAW file's preview)
    double ownOrientationMs = -1; // the program's own parser of the orientation; -1: none for it
    double exiv2OrientationMs = 0;
    bool dated = false; // the date taken was read
};

// Return with "Photo details in prefix and suffix" on and the prefix "{date} " against Return with
// the option off and the same prefix taken as typed, through the real main window: the time from
// Return until the photo is moved (medians).
struct DetailsReturn
{
    double onMs = 0;
    double offMs = 0;
    int renames = 0; // of each
};

// The search for the smaller pictures a photo carries (a JPEG's Multi-Picture Format preview and
// Exif thumbnail, a DNG's preview and thumbnail) by the program's own parsers against exiv2's
// preview manager, on the open file, in milliseconds (medians), with the pictures each finds.
struct PreviewsSearch
{
    QString kind;
    double ownMs = 0;
    double exiv2Ms = 0;
    int ownFound = 0;
    int exiv2Found = 0;
};

// Writes a 24 MP JPEG, HEIC and DNG with a date taken into work (small ones with quick).
[[nodiscard]] QList<DetailsReading> measureDetailsReading(const QDir &work, bool quick);
[[nodiscard]] DetailsReturn measureDetailsReturn(const QDir &work, bool quick);
// Writes a 24 MP JPEG with its previews and a DNG into work (small ones with quick).
[[nodiscard]] QList<PreviewsSearch> measurePreviewsSearch(const QDir &work, bool quick);

[[nodiscard]] QString detailsReadingLine(const DetailsReading &measured);
[[nodiscard]] QString detailsReturnLine(const DetailsReturn &measured);
[[nodiscard]] QString previewsSearchLine(const PreviewsSearch &measured);

} // namespace bench

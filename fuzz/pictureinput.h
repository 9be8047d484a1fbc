#pragma once

#include "drawingrect.h"

#include <array>
#include <cstdint>

// How an input of fuzz_picturereader is laid out: its first byte picks the file's name (one
// extension of each format, two of camera RAW files, a DNG that is a TIFF by its content and a
// RAF that is not, or none, which leaves the choice to the content) and what the picture is
// decoded for; the rest is the file. Shared with make-seeds, which writes the seed corpus.
namespace kez::fuzz {

inline constexpr std::array<const char *, 17> pictureFileNames{
    "x.bmp", "x.xpm",  "x.png",  "x.ppm",  "x.ico",  "x.icns", "x.cur", "x.jpg", "x.tif",
    "x.gif", "x.heic", "x.heif", "x.avif", "x.webp", "x.dng",  "x.raf", "x"};

// The index of the name without an extension, which leaves the format to the content.
inline constexpr std::size_t noExtension = pictureFileNames.size() - 1;

// Whole, for a small view, and stretched without proportions on a wide one of a dense screen.
inline const std::array<DecodeTarget, 3> decodeTargets{
    DecodeTarget{},
    DecodeTarget{{{64, 48}}, {}},
    DecodeTarget{{{150, 10}, 2}, {true, false}},
};

inline const char *pictureFileName(std::uint8_t choice)
{
    return pictureFileNames[choice % pictureFileNames.size()];
}

inline const DecodeTarget &decodeTarget(std::uint8_t choice)
{
    return decodeTargets[choice / pictureFileNames.size() % decodeTargets.size()];
}

// The first byte that picks the file name at index name and the decode target at index target.
inline constexpr std::uint8_t pictureChoice(std::size_t name, std::size_t target)
{
    return std::uint8_t(target * pictureFileNames.size() + name);
}

} // namespace kez::fuzz

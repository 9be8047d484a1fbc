#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <span>

namespace kez {

// A picture format the view can show.
struct PictureFormat
{
    QStringView extensions;             // lower case, separated by ";"
    QStringView name;                   // as the user knows it, for the image dialog
    QStringView picture;                // what a file of it holds, as a message says it
    QByteArray qtFormat;                // the name of Qt's reader for it, or of the format libheif reads
    bool (*recognises)(QByteArrayView); // tells from the first bytes whether content is of this kind
    bool libheif = false;               // read with libheif, Qt having no reader for it
    bool phonePhoto = false;            // what phones save, offered apart in the image dialog
    bool cameraRaw = false;             // a camera's RAW file, shown through LibRaw from its preview
};

// The extensions cameras give their RAW files, lower case, separated by ";". Both the picture
// formats and the companion files a photo is renamed with take them from here.
inline constexpr QStringView cameraRawExtensions =
    u"3fr;ari;arw;bay;cr2;cr3;crw;dcr;dng;erf;fff;iiq;kdc;mef;mos;mrw;nef;nrw;orf;pef;raf;raw;rw2;rwl;sr2;srf;srw;x3f";

// Every format the view can show, in a fixed order.
[[nodiscard]] std::span<const PictureFormat> pictureFormats();

// The format whose extensions hold the given one (without its dot, any letter case), or null.
[[nodiscard]] const PictureFormat *formatForExtension(QStringView extension);

// The format that recognises the content from its first bytes, or null. Asks the formats from
// the last to the first; at most headerSize bytes are looked at.
[[nodiscard]] const PictureFormat *formatForContent(QByteArrayView header);

// Enough for an ISO media file's ftyp box to show its major brand (bytes 8 to 11) and the first
// four compatible brands after it, among which phones and encoders put the one that tells HEIF
// from AVIF.
inline constexpr qsizetype headerSize = 32;

} // namespace kez

#include "photodetails.h"

#include "filestamp.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace kez {

namespace {

// exiv2's global state, set once before any worker reads: its XMP parser is not ready for
// several threads until initialised, it reads the HEIF family only when asked to, and it would
// write its warnings about damaged files to the standard error.
void prepareExiv2()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

// The text of a tag, trimmed, NULs and all: cameras pad theirs. Empty when the photo has none.
QString text(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->typeId() != Exiv2::asciiString)
        return {};
    QString value = QString::fromUtf8(found->toString());
    value.replace(QChar(u'\0'), QChar(u' '));
    return value.trimmed();
}

// "2024:07:03 14:05:33", as Exif writes a time; none for the blanks and zeros written when the
// camera's clock was not set, or anything else.
std::optional<QDateTime> exifTime(const QString &written, const QString &subSeconds)
{
    QDateTime time = QDateTime::fromString(written.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    time.setTimeSpec(Qt::UTC);
    // The leading digits of the fraction of the second: "5" is half a second, "123456" a little
    // more than 123 ms.
    qsizetype digits = 0;
    while (digits < 3 && digits < subSeconds.size() && subSeconds[digits] >= u'0' &&
           subSeconds[digits] <= u'9')
        ++digits;
    if (digits > 0)
        time = time.addMSecs((subSeconds.left(digits) + QStringLiteral("00")).left(3).toInt());
    return time;
}

PhotoDetails detailsOf(int descriptor, qint64 size)
{
    PhotoDetails details;
    if (size <= 0 || size > detailsFileLimitBytes)
        return details;
    prepareExiv2();
    try {
        // The very file open at descriptor, whatever has been put at its path since.
        const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path)));
        if (image.get() == nullptr)
            return details;
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        QString taken = text(exif, "Exif.Photo.DateTimeOriginal");
        QString subSeconds = text(exif, "Exif.Photo.SubSecTimeOriginal");
        // TIFF writers put it in the first directory where they keep no Exif directory.
        if (taken.isEmpty()) {
            taken = text(exif, "Exif.Image.DateTimeOriginal");
            subSeconds.clear();
        }
        details.taken = exifTime(taken, subSeconds);
        details.make = text(exif, "Exif.Image.Make");
        details.model = text(exif, "Exif.Image.Model");
        details.lens = text(exif, "Exif.Photo.LensModel");
    } catch (...) {
        // exiv2 throws for a damaged file, and may run out of memory for one that lies: what was
        // read of it is not to be trusted either.
        return {};
    }
    return details;
}

// The file as its details were read: another file, or the file written to since, reads again.
struct DetailsKey
{
    FileIdentity identity;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const DetailsKey &, const DetailsKey &) = default;
};

// The details of the last few files read: the hint reads the photo on view at every key typed,
// and Return reads it once more.
class DetailsCache
{
public:
    std::optional<PhotoDetails> find(const DetailsKey &key)
    {
        const QMutexLocker lock(&m_mutex);
        for (const auto &[kept, details] : std::as_const(m_kept)) {
            if (kept == key)
                return details;
        }
        return std::nullopt;
    }

    void keep(const DetailsKey &key, const PhotoDetails &details)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_kept.size() >= kept)
            m_kept.removeFirst();
        m_kept.append({key, details});
    }

private:
    static constexpr qsizetype kept = 32;
    QMutex m_mutex;
    QList<std::pair<DetailsKey, PhotoDetails>> m_kept;
};

DetailsCache &detailsCache()
{
    static DetailsCache cache;
    return cache;
}

} // namespace

PhotoDetails readPhotoDetails(int descriptor)
{
    const std::optional<FileStamp> stamp = fileStamp(descriptor);
    if (!stamp)
        return {};
    const DetailsKey key{stamp->identity(), stamp->size, stamp->modifiedNs};
    PhotoDetails details;
    if (std::optional<PhotoDetails> kept = detailsCache().find(key)) {
        details = std::move(*kept);
    } else {
        details = detailsOf(descriptor, stamp->size);
        detailsCache().keep(key, details);
    }
    details.modified = QDateTime::fromMSecsSinceEpoch(stamp->modifiedNs / 1'000'000);
    return details;
}

} // namespace kez

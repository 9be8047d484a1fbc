#include "photodetails.h"

#include "filestamp.h"
#include "heifdevice.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>
#include <vector>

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
// camera's clock was not set, or anything else. The date and the time are read apart: read as a
// local time, a time the clocks skipped here (02:30 the night summer time begins) would be lost.
std::optional<QDateTime> exifTime(const QString &written, const QString &subSeconds)
{
    const QDate date = QDate::fromString(written.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime clock = QTime::fromString(written.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !clock.isValid() || written.size() < 19 || written[10] != u' ')
        return std::nullopt;
    QDateTime time(date, clock, Qt::UTC);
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

// The most a HEIF file's Exif block is taken to hold: a JPEG's holds 64 KiB at most.
constexpr size_t mostHeifExifBytes = 1024 * 1024;

// The Exif data of the HEIF file open at descriptor, its primary picture's. exiv2 0.27 misplaces
// the items of a file whose item locations count from a base offset, as libheif writes them, and
// then finds none: libheif takes the block out, and exiv2 reads the TIFF structure in it.
Exiv2::ExifData heifExif(int descriptor)
{
    // Once, as the formats' reader does: libheif's decoders are not needed, but its plugins are
    // loaded then rather than looked for again with every file.
    static const bool initialised = (heif_init(nullptr), true);
    Q_UNUSED(initialised);
    Exiv2::ExifData exif;
    QFile device;
    if (!device.open(descriptor, QIODevice::ReadOnly, QFile::DontCloseHandle) || !device.seek(0))
        return exif;
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context{heif_context_alloc(),
                                                                              heif_context_free};
    if (heif_context_read_from_reader(context.get(), &heifDeviceReader(), &device, nullptr).code != heif_error_Ok)
        return exif;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return exif;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle{
        primary, heif_image_handle_release};
    heif_item_id block = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &block, 1) != 1)
        return exif;
    const size_t size = heif_image_handle_get_metadata_size(primary, block);
    if (size < 4 || size > mostHeifExifBytes)
        return exif;
    std::vector<Exiv2::byte> bytes(size);
    if (heif_image_handle_get_metadata(primary, block, bytes.data()).code != heif_error_Ok)
        return exif;
    // The block starts with the offset of the TIFF structure after these four bytes.
    const size_t offset = size_t(bytes[0]) << 24 | size_t(bytes[1]) << 16 | size_t(bytes[2]) << 8 | bytes[3];
    if (offset > size - 4)
        return exif;
    Exiv2::ExifParser::decode(exif, bytes.data() + 4 + offset, uint32_t(size - 4 - offset));
    return exif;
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
        const auto image = Exiv2::ImageFactory::open(path);
        if (image.get() == nullptr)
            return details;
        image->readMetadata();
        const Exiv2::ExifData &exif =
            image->imageType() == Exiv2::ImageType::bmff && image->exifData().empty() ? heifExif(descriptor)
                                                                                      : image->exifData();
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

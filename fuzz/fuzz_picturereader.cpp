// Reads picture files as the program does, with the size caps in force; pictureinput.h tells
// how an input is laid out.
//
// Run with -rss_limit_mb and -malloc_limit_mb (scripts/fuzz.sh does): a file that gets past the
// caps and makes a reader allocate far more than a picture may take shows as a crash there. The
// memory each decode reserves is checked against the budget the decodes share.
#include "decodingbudget.h"
#include "failure.h"
#include "pictureinput.h"
#include "picturereader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

using namespace kez;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A folder of our own for the files, in memory where the system has /dev/shm.
QString scratchFolder()
{
    static const QString folder = [] {
        const QString parent = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray pattern = QFile::encodeName(parent + "/kez-fuzz-picture-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return QFile::decodeName(pattern);
    }();
    return folder;
}

void removeScratchFolder()
{
    QDir(scratchFolder()).removeRecursively();
}

QString writeFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchFolder() + u'/' + name;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::close(fd) != 0)
        std::abort();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratchFolder();
    std::atexit(removeScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString path = writeFile(QString::fromLatin1(fuzz::pictureFileName(data[0])), data + 1, size - 1);
    // Every decode reserves what it takes, within the budget the program's decodes share: one
    // after another here, so that more than the budget at once is a reservation made while
    // another is held, which could wait on itself. A decode alone may ask for a little more than
    // the cap (a picture whose size cannot be told, beside the one drawn).
    DecodingBudget budget(pictureMemoryLimitBytes);
    qint64 largest = 0;
    const ReserveMemory reserve = [&budget, &largest](qint64 bytes) {
        check(bytes >= 0 && bytes <= 2 * pictureMemoryLimitBytes);
        largest = std::max(largest, bytes);
        return budget.reserve(bytes, true);
    };
    // The previews a file carries, handed on first as they are to the photo the user waits for.
    const ShowPreview showPreview = [](const LoadedPicture &preview) {
        check(!preview.picture.image.isNull() && preview.picture.size.isValid());
        check(preview.picture.image.sizeInBytes() <= pictureMemoryLimitBytes);
    };
    try {
        const Picture picture = readPicture(path, fuzz::decodeTarget(data[0]), reserve, showPreview).picture;
        check(!picture.image.isNull() && picture.size.isValid());
        check(picture.image.sizeInBytes() <= pictureMemoryLimitBytes);
    } catch (const Failure &failure) {
        // A file that is no picture, or one too large, is told to the user, never in silence.
        check(!problemText(failure.problem()).isEmpty());
    }
    check(budget.highWaterMark() <= std::max(budget.total(), largest));
    return 0;
}

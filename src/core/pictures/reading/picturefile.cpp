#include "picturefile.h"

#include "failure.h"
#include "pathrules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

// A descriptor for reading the regular file named, or -1 for anything else. Looked at before it
// is opened, because opening a FIFO waits for a writer and a device such as /dev/zero never ends;
// opened without waiting and looked at again, in case another file took the name in between.
int openRegularFile(const QByteArray &name)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

void openPicture(const QString &path, QFile &file)
{
    // The system reads a path only up to a NUL, so it would open another file.
    if (path.isEmpty() || path.contains(QChar(0)))
        throw Failure({.reason = Reason::UnableToOpen, .file = path});
    const int descriptor = openRegularFile(QFile::encodeName(path));
    if (descriptor < 0)
        throw Failure({.reason = Reason::UnableToOpen, .file = path});
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Failure({.reason = Reason::UnableToOpen, .file = path});
    }
}

const PictureFormat &chooseFormat(const QString &path, QFile &file)
{
    // Without its dot; a name that ends with a dot has no extension either.
    const QString ext = extension(path).mid(1);
    if (!ext.isEmpty()) {
        // The extension alone decides: a PNG named x.jpg goes to the JPEG reader and fails there.
        if (const PictureFormat *format = formatForExtension(ext))
            return *format;
        throw Failure({.reason = Reason::UnknownExtension});
    }
    if (const PictureFormat *format = formatForContent(file.peek(headerSize)))
        return *format;
    throw Failure({.reason = Reason::UnknownFormat});
}

QByteArray bytesAt(int descriptor, qint64 offset, qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    const ssize_t got = ::pread(descriptor, bytes.data(), size_t(count), off_t(offset));
    bytes.truncate(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

ReadBytes fileBytes(int descriptor)
{
    return [descriptor](qint64 offset, qint64 count) { return bytesAt(descriptor, offset, count); };
}

} // namespace kez

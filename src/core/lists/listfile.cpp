#include "listfile.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kez {

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

QByteArrayView withoutByteOrderMark(QByteArrayView text)
{
    return text.startsWith(byteOrderMark) ? text.sliced(byteOrderMark.size()) : text;
}

// Whether an entry is taken relative to the list file's folder. A path from the root is absolute
// on every system, which settles the common case without decoding.
bool isRelativeEntry(QByteArrayView utf8)
{
    return !utf8.isEmpty() && utf8.front() != '/' && QDir::isRelativePath(entryText(utf8));
}

// The line of a list file for an entry: the entry and CR LF, after a byte-order mark for a first
// entry that begins with U+FEFF, since reading drops one there.
void appendListLine(QByteArray &text, QByteArrayView utf8, bool first)
{
    if (first && utf8.startsWith(byteOrderMark))
        text += byteOrderMark;
    text += utf8;
    text += "\r\n";
}

// The list file cannot be read (UnableToOpen) or written (UnableToCreate), for the reason given.
Failure failure(Reason reason, const QString &fileName, QString why)
{
    return Failure({.reason = reason, .file = fileName, .detail = std::move(why)});
}

QString notRegular()
{
    return QCoreApplication::translate("kez", "It is not a regular file");
}

// A name holding a NUL, which no file can have.
QString noSuchName()
{
    return QCoreApplication::translate("kez", "No file can have a name that holds a NUL character");
}

// Throws the failure of the system call that has just failed, with the system's reason, read
// before anything else can change it.
[[noreturn]] void throwSystemFailure(Reason reason, const QString &fileName)
{
    const int error = errno;
    throw failure(reason, fileName, qt_error_string(error));
}

// The name as the system calls take it; empty for a name they cannot take, as one holding a
// NUL would be cut short there and name another file.
QByteArray systemPath(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    return path.contains('\0') ? QByteArray() : path;
}

// Closes a file descriptor on every way out, thrown failures included.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads into the buffer until it is full or the file ends; gives how much it read.
qsizetype fill(int fd, QByteArray &buffer, const QString &fileName)
{
    qsizetype filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwSystemFailure(Reason::UnableToOpen, fileName);
        filled += got;
    }
    return filled;
}

// Hands the bytes of a regular file to take, a piece at a time. The name is looked at before it
// is opened, because opening a FIFO waits for a writer and a device may never end; it is opened
// without blocking all the same, and checked again once open, in case it was replaced in between.
template <typename Take> void readRegularFile(const QString &fileName, Take take)
{
    const QByteArray path = systemPath(fileName);
    if (path.isEmpty())
        throw failure(Reason::UnableToOpen, fileName, noSuchName());
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        throwSystemFailure(Reason::UnableToOpen, fileName);
    if (!S_ISREG(info.st_mode))
        throw failure(Reason::UnableToOpen, fileName, notRegular());
    const Descriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0)
        throwSystemFailure(Reason::UnableToOpen, fileName);
    if (!S_ISREG(info.st_mode))
        throw failure(Reason::UnableToOpen, fileName, notRegular());

    QByteArray piece(listFilePieceSize, Qt::Uninitialized);
    for (;;) {
        const qsizetype filled = fill(file.get(), piece, fileName);
        take(QByteArrayView(piece.constData(), filled));
        if (filled < piece.size())
            return;
    }
}

// QSaveFile puts its new file in place of whatever the name leads to, even a device or a FIFO,
// so only a regular file or a name not taken yet is written. Links are not refused: QSaveFile
// follows them and replaces their target; but a loop of links it would replace itself.
void checkSaveTarget(const QString &fileName)
{
    const QByteArray path = systemPath(fileName);
    if (path.isEmpty())
        throw failure(Reason::UnableToCreate, fileName, noSuchName());
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            throwSystemFailure(Reason::UnableToCreate, fileName);
    } else if (!S_ISREG(info.st_mode)) {
        throw failure(Reason::UnableToCreate, fileName, notRegular());
    }
}

bool holdsLineBreak(QByteArrayView bytes)
{
    return std::memchr(bytes.data(), '\n', size_t(bytes.size())) ||
           std::memchr(bytes.data(), '\r', size_t(bytes.size()));
}

// The failure for an entry whose line break would make it two lines, naming it with its line
// breaks shown.
Failure lineBreakIn(const QString &fileName, qsizetype position, QByteArrayView bytes)
{
    const QString shown = lineText(bytes).replace(u'\r', QChar(0x240D)).replace(u'\n', QChar(0x240A));
    return failure(Reason::UnableToCreate, fileName,
                   QCoreApplication::translate(
                       "kez", "Entry %1, \"%2\", holds a line break, which a list file cannot hold")
                       .arg(QString::number(position + 1), shown));
}

} // namespace

QDebug operator<<(QDebug debug, const ListEntry &entry)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ListEntry(" << entry.text << (entry.namesFile ? ")" : ", names no file)");
    return debug;
}

ListEntry ListEntry::of(QByteArrayView bytes, bool namesFile)
{
    if (namesFile)
        return {entryText(bytes)};
    return {lineText(bytes), false, bytes.toByteArray()};
}

QByteArray ListEntry::bytes() const
{
    return namesFile || line.isEmpty() ? entryUtf8(text) : line;
}

QList<ListEntry> readListFile(const QString &fileName)
{
    QList<ListEntry> entries;
    readListFile(fileName, [&entries](QByteArrayView bytes, bool namesFile) {
        entries.append(ListEntry::of(bytes, namesFile));
    });
    return entries;
}

ListReader::ListReader(QByteArray folder, Take take, std::stop_token stop)
    : m_folder(std::move(folder))
    , m_take(std::move(take))
    , m_stop(std::move(stop))
{
}

void ListReader::feed(QByteArrayView piece)
{
    if (m_pastMark) {
        m_lines.feed(piece, [this](QByteArrayView line) { takeLine(line); });
        return;
    }
    // The pieces may cut a byte-order mark: the start is held until it shows whether it is one.
    m_start += piece;
    if (m_start.size() < byteOrderMark.size() && byteOrderMark.startsWith(m_start))
        return;
    m_pastMark = true;
    feed(withoutByteOrderMark(std::exchange(m_start, {})));
}

void ListReader::finish()
{
    // A start too short to be the mark is text.
    if (!m_pastMark) {
        m_pastMark = true;
        feed(std::exchange(m_start, {}));
    }
    m_lines.finish([this](QByteArrayView line) { takeLine(line); });
}

void ListReader::takeLine(QByteArrayView line)
{
    if (m_stop.stop_requested())
        throw SilentCancel();
    // A line too long to be a path is no path relative to anything either.
    QByteArrayView entry = line;
    if (line.size() <= pathLengthLimit && isRelativeEntry(line)) {
        m_joined.truncate(0);
        m_joined += m_folder;
        m_joined += line;
        entry = m_joined;
    }
    m_take(entry, lineNamesFile(line));
}

void readListFile(const QString &fileName,
                  const std::function<void(QByteArrayView bytes, bool namesFile)> &take, std::stop_token stop)
{
    // As in playlists, so that a list kept beside its photos still works once the folder moves.
    QByteArray folder = entryUtf8(QFileInfo(fileName).absolutePath());
    if (!folder.endsWith('/'))
        folder += '/';
    ListReader reader(std::move(folder), take, std::move(stop));
    readRegularFile(fileName, [&reader](QByteArrayView piece) { reader.feed(piece); });
    reader.finish();
}

void writeListFile(const QString &fileName, const QStringList &entries)
{
    QByteArray entry;
    writeListFile(fileName, entries.size(), [&](qsizetype i) {
        entry = entryUtf8(entries[i]);
        return QByteArrayView(entry);
    });
}

void writeListFile(const QString &fileName, qsizetype count,
                   const std::function<QByteArrayView(qsizetype)> &entryAt)
{
    checkSaveTarget(fileName);
    // Looked for before anything is written, as a list written in place is cut short at once.
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView bytes = entryAt(i);
        if (holdsLineBreak(bytes))
            throw lineBreakIn(fileName, i, bytes);
    }
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: through the
    // buffer, Qt 6.4 commits a cut-off file as if all had been written (tst_qtfaults shows
    // whether the Qt in use still does). Gathered into pieces here, the writes stay few all the
    // same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(Reason::UnableToCreate, fileName, file.errorString());
    QByteArray piece;
    const auto write = [&] {
        // A write cut short (a full disk) is followed by another, whose failure gives the reason.
        for (qsizetype written = 0; written < piece.size();) {
            const qint64 wrote = file.write(piece.constData() + written, piece.size() - written);
            if (wrote <= 0)
                throw failure(Reason::UnableToCreate, fileName, file.errorString());
            written += wrote;
        }
        piece.resize(0);
    };
    for (qsizetype i = 0; i < count; ++i) {
        appendListLine(piece, entryAt(i), i == 0);
        if (piece.size() >= listFilePieceSize)
            write();
    }
    write();
    if (!file.commit())
        throw failure(Reason::UnableToCreate, fileName, file.errorString());
}

} // namespace kez

#include "listfile.h"

#include "failure.h"
#include "filemessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

QByteArrayView withoutByteOrderMark(QByteArrayView text)
{
    return text.startsWith(byteOrderMark) ? text.sliced(byteOrderMark.size()) : text;
}

// Hands each line of text to take, by the rules of splitLines.
template <typename Take> void forEachLine(QByteArrayView text, Take take)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        take(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        take(text.sliced(start));
}

qsizetype longestLineLength(QByteArrayView text)
{
    qsizetype longest = 0;
    forEachLine(text, [&longest](QByteArrayView line) { longest = std::max(longest, line.size()); });
    return longest;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the front of bytes, or 0 when it is malformed;
// then skip is the length of the malformed part to replace (its maximal valid prefix, at least 1).
qsizetype wellFormedLength(QByteArrayView bytes, qsizetype &skip)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    }
    skip = 1;
    if (length == 0)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if (k >= bytes.size())
            return 0;
        const auto c = static_cast<unsigned char>(bytes[k]);
        const bool fits = k == 1 ? (c >= low && c <= high) : isContinuation(c);
        if (!fits)
            return 0;
        skip = k + 1;
    }
    return length;
}

// The code point of a well-formed sequence of one to four bytes.
char32_t codePoint(QByteArrayView sequence)
{
    constexpr unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(sequence[0]) & leadBits[sequence.size()];
    for (qsizetype k = 1; k < sequence.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
    return c;
}

void appendCodePoint(QString &text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(char16_t(c));
    }
}

QString tooLarge(const QString &fileName)
{
    return QStringLiteral("The list file \"%1\" is too large (over %2 MiB)")
        .arg(fileName, QString::number(listFileSizeLimit / (1024 * 1024)));
}

QString lineTooLong(const QString &fileName)
{
    return QStringLiteral(
               "The list file \"%1\" holds a line longer than %2 bytes: it is not a list of photos")
        .arg(fileName, QString::number(listLineLengthLimit));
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

// The bytes of a regular file of at most listFileSizeLimit bytes. The name is looked at before
// it is opened, because opening a FIFO waits for a writer and a device may never end; it is
// opened without blocking all the same, and checked again once open, in case it was replaced
// in between.
QByteArray readRegularFile(const QString &fileName)
{
    const QByteArray path = systemPath(fileName);
    struct stat info = {};
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Failure(unableToOpen(fileName));
    if (info.st_size > listFileSizeLimit)
        throw Failure(tooLarge(fileName));
    const Descriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Failure(unableToOpen(fileName));
    if (info.st_size > listFileSizeLimit)
        throw Failure(tooLarge(fileName));

    // Room for a byte past the size, which shows a file that has grown since.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > listFileSizeLimit)
                throw Failure(tooLarge(fileName));
            bytes.resize(std::min<qsizetype>(filled * 2, listFileSizeLimit + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure(unableToOpen(fileName));
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

// QSaveFile puts its new file in place of whatever the name leads to, even a device or a FIFO,
// so only a regular file or a name not taken yet is written. Links are not refused: QSaveFile
// follows them and replaces their target; but a loop of links it would replace itself.
void checkSaveTarget(const QString &fileName)
{
    const QByteArray path = systemPath(fileName);
    struct stat info = {};
    if (path.isEmpty())
        throw Failure(unableToCreate(fileName));
    const bool exists = ::stat(path.constData(), &info) == 0;
    if (exists ? !S_ISREG(info.st_mode) : errno != ENOENT)
        throw Failure(unableToCreate(fileName));
}

} // namespace

QDebug operator<<(QDebug debug, const ListEntry &entry)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ListEntry(" << entry.text << (entry.namesFile ? ")" : ", names no file)");
    return debug;
}

QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    forEachLine(text, [&lines](QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

QString decodeUtf8Lossy(QByteArrayView bytes, bool *replaced)
{
    // Decoded here rather than by QString::fromUtf8, which drops a U+FEFF at the start of each
    // piece it converts.
    QString text;
    text.reserve(bytes.size());
    bool anyReplaced = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype skip = 1;
        const qsizetype length = wellFormedLength(bytes.sliced(i), skip);
        if (length > 0) {
            appendCodePoint(text, codePoint(bytes.sliced(i, length)));
            i += length;
        } else {
            text += u'?';
            anyReplaced = true;
            i += skip;
        }
    }
    if (replaced)
        *replaced = anyReplaced;
    return text;
}

QList<ListEntry> parseListFile(QByteArrayView text)
{
    QList<ListEntry> entries;
    forEachLine(withoutByteOrderMark(text), [&entries](QByteArrayView line) {
        bool replaced = false;
        QString decoded = decodeUtf8Lossy(line, &replaced);
        entries.append({std::move(decoded), !replaced});
    });
    return entries;
}

QByteArray formatListFile(const QStringList &entries)
{
    QByteArray text;
    if (!entries.isEmpty() && entries.first().startsWith(QChar(0xFEFF)))
        text += byteOrderMark;
    for (const QString &entry : entries) {
        text += entry.toUtf8();
        text += "\r\n";
    }
    return text;
}

QList<ListEntry> readListFile(const QString &fileName)
{
    const QByteArray bytes = readRegularFile(fileName);
    if (longestLineLength(withoutByteOrderMark(bytes)) > listLineLengthLimit)
        throw Failure(lineTooLong(fileName));
    QList<ListEntry> entries = parseListFile(bytes);

    // As in playlists, so that a list kept beside its photos still works once the folder moves.
    QString folder = QFileInfo(fileName).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    for (ListEntry &entry : entries) {
        if (!entry.text.isEmpty() && QDir::isRelativePath(entry.text))
            entry.text.prepend(folder);
    }
    return entries;
}

void writeListFile(const QString &fileName, const QStringList &entries)
{
    checkSaveTarget(fileName);
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    const QByteArray text = formatListFile(entries);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: through the
    // buffer, Qt 6.4 commits a cut-off file as if all had been written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size() ||
        !file.commit())
        throw Failure(unableToCreate(fileName));
}

} // namespace kez

#pragma once

#include "linesplitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <stop_token>

// A list file holds one photo path a line, in UTF-8. It is written with CR LF after every entry
// and read with any line end (CR LF, CR or LF), so lists edited on any system load.
namespace kez {

// No path is longer than the system's limit: a longer line of a list file is no path, and names
// no file.
inline constexpr qsizetype pathLengthLimit = PATH_MAX;
// A list file is read and written in pieces of this size, so that a long list is never held
// whole a second time as bytes.
inline constexpr qsizetype listFilePieceSize = 64 * 1024;

// One entry read from a list file. namesFile is false when the line was not valid UTF-8, or too
// long to be a path: its text is then only what it is shown by (see lineText), which may name
// another file than the line did, so the entry stands for no file at all, and line keeps its
// bytes for a list file to get back as they were.
struct ListEntry
{
    QString text;
    bool namesFile = true;
    QByteArray line = {}; // empty for an entry that names a file: its bytes are its text's

    // The entry of a line's bytes as the list keeps them: the entryUtf8 of its text where it
    // names a file, else the line as it was read.
    [[nodiscard]] static ListEntry of(QByteArrayView bytes, bool namesFile);
    // The entry's bytes in a list file: its line, or where it has none, the entryUtf8 of its text.
    [[nodiscard]] QByteArray bytes() const;
    friend bool operator==(const ListEntry &, const ListEntry &) = default;
};

QDebug operator<<(QDebug debug, const ListEntry &entry);

// Decodes UTF-8, turning each malformed sequence into one "?"; replaced, when given, tells
// whether that happened. Every U+FEFF is kept as a character.
[[nodiscard]] QString decodeUtf8Lossy(QByteArrayView bytes, bool *replaced = nullptr);

// The text an entry that names no file is shown by: its bytes decoded as decodeUtf8Lossy does,
// and when they are longer than a path can be, only their start and end around "…", so that a
// list of one huge line still shows at once.
[[nodiscard]] QString lineText(QByteArrayView line);

// The UTF-8 form in which entries are kept and handed over. A lone surrogate, which UTF-8 has no
// form for, is kept as its own three bytes (as WTF-8 does), so that every text comes back as it
// was given; written to a list file, such an entry reads back as naming no file.
void appendEntryUtf8(QByteArray &bytes, QStringView text);
[[nodiscard]] QByteArray entryUtf8(QStringView text);
// The text of bytes made by entryUtf8, or of any valid UTF-8; every U+FEFF is kept.
[[nodiscard]] QString entryText(QByteArrayView utf8);

// Whether a list file's line names a file: one that is not valid UTF-8 or too long to be a path
// does not.
[[nodiscard]] bool lineNamesFile(QByteArrayView line);

// Reads a list file. A relative entry is taken relative to the list file's own folder and comes
// back joined to it; absolute and empty entries, and lines too long to be a path, come back as
// written. Only a regular file is read, never a FIFO or a device, even through a link. Throws
// Failure (Reason::UnableToOpen), with the reason as its detail, when it cannot be read or is not
// a regular file.
[[nodiscard]] QList<ListEntry> readListFile(const QString &fileName);

// Reads a list file as above a piece at a time, handing each entry to take as it is read: its
// bytes (see ListEntry::bytes; the view lasts for that call only) and whether it names a file.
// Throws the same failures, possibly after some entries were handed over; once stop is
// requested, throws SilentCancel before the next entry.
void readListFile(const QString &fileName,
                  const std::function<void(QByteArrayView bytes, bool namesFile)> &take,
                  std::stop_token stop = {});

// Cuts a list file's bytes into entries as they come, a piece at a time, however the pieces cut
// them (see LineSplitter for the line ends). A byte-order mark at the very start is dropped; a
// U+FEFF anywhere else belongs to its entry. Each entry goes to take as readListFile above hands
// it over, a relative one with folder before it (the list file's folder and its final slash).
class ListReader
{
public:
    using Take = std::function<void(QByteArrayView bytes, bool namesFile)>;

    ListReader(QByteArray folder, Take take, std::stop_token stop = {});

    void feed(QByteArrayView piece);
    // Takes the text after the last line end, which is a last entry unless it is empty.
    void finish();

private:
    void takeLine(QByteArrayView line);

    QByteArray m_folder, m_joined;
    Take m_take;
    std::stop_token m_stop;
    LineSplitter m_lines;
    QByteArray m_start; // the first bytes, until they show whether they are a byte-order mark
    bool m_pastMark = false;
};

// Writes a list file through a temporary file beside it, so that a write that fails part-way
// leaves an earlier file whole; where the folder takes no new file but the list file may be
// written, it is written in place instead. A link keeps pointing where it did and its target
// gets the list. Only a regular file or a new name is written: a device, FIFO or socket, or a
// link to one, is left alone. An entry with a line break, which would come back as two, is
// refused before anything is written. Throws Failure (Reason::UnableToCreate) with the reason as
// its detail: the system's, or the entry that a list file cannot hold.
void writeListFile(const QString &fileName, const QStringList &entries);

// Writes a list file as above, of count entries: entryAt(i) gives the bytes of entry i (see
// ListEntry::bytes), and is asked in order, twice over; its view must last until the next call.
void writeListFile(const QString &fileName, qsizetype count,
                   const std::function<QByteArrayView(qsizetype)> &entryAt);

} // namespace kez

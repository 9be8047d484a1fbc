#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A list file holds one photo path a line, in UTF-8. It is written with CR LF after every entry
// and read with any line end (CR LF, CR or LF), so lists edited on any system load.
namespace kez {

// Cuts a list file's bytes into lines: CR LF, a lone CR and a lone LF each end a line (so LF CR
// is two line ends); text after the last line end is a last line, and a line end at the very
// end adds no empty line. Nothing is trimmed.
[[nodiscard]] QList<QByteArray> splitLines(QByteArrayView text);

// Decodes UTF-8, turning each malformed sequence into one "?".
[[nodiscard]] QString decodeUtf8Lossy(QByteArrayView bytes);

// The entries of a list file's bytes. A leading UTF-8 byte-order mark is dropped.
[[nodiscard]] QStringList parseListFile(QByteArrayView text);

// The bytes of a list file: every entry followed by CR LF; an empty list gives no bytes.
[[nodiscard]] QByteArray formatListFile(const QStringList &entries);

// Reads a list file. Throws Failure "Unable to open file "<name>"" when it cannot be read.
[[nodiscard]] QStringList readListFile(const QString &fileName);

// Writes a list file through a temporary file beside it, so that a write that fails part-way
// leaves an earlier file whole. Throws Failure "Unable to create file "<name>"".
void writeListFile(const QString &fileName, const QStringList &entries);

} // namespace kez

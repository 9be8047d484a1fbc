#pragma once

#include "listfile.h"

// A list file's text taken whole and cut by the simplest loop that keeps the rules, against which
// the tests and the fuzzer check the program's reader, which takes the text in pieces.
namespace kez::oracle {

inline constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

// The lines of the text: CR LF, a lone CR and a lone LF each end one; text after the last line
// end is a last line.
inline QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(text.sliced(start, i - start).toByteArray());
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

// The entries of a list file's bytes, as written: without the byte-order mark at the very start,
// and a line that is not UTF-8 or too long to be a path naming no file.
inline QList<ListEntry> parseListFile(QByteArrayView text)
{
    QList<ListEntry> entries;
    const QByteArrayView body = text.startsWith(byteOrderMark) ? text.sliced(byteOrderMark.size()) : text;
    for (const QByteArray &line : splitLines(body)) {
        bool replaced = false;
        const QString decoded = decodeUtf8Lossy(line, &replaced);
        if (!replaced && line.size() <= pathLengthLimit)
            entries.append({decoded});
        else
            entries.append({lineText(line), false, line});
    }
    return entries;
}

// The bytes of a list file: every entry's bytes followed by CR LF, and a byte-order mark before a
// first entry that begins with one, since reading drops one there.
inline QByteArray formatListFile(const QList<ListEntry> &entries)
{
    QByteArray text;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray bytes = entries[i].bytes();
        if (i == 0 && bytes.startsWith(byteOrderMark))
            text += byteOrderMark;
        text += bytes + "\r\n";
    }
    return text;
}

} // namespace kez::oracle

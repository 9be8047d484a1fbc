// Reads list files as the program does, in pieces of the sizes the fuzzer picks (listinput.h),
// and checks every entry against the whole text cut at once (listfileoracle.h): the same lines,
// each naming a file or not by the same rule, relative ones joined to the list's folder. Checks
// as well that decoding agrees with Qt's UTF-8 decoder, and that saved and read again the entries
// come back byte for byte.
#include "listfile.h"
#include "listfileoracle.h"
#include "listinput.h"

#include <QDir>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

using namespace kez;

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Valid UTF-8 comes back as Qt's own decoder reads it, and encodes back to the same bytes; a
// malformed sequence shows as "?", as Qt's decoder finds an error there.
void checkDecoding(QByteArrayView bytes)
{
    bool replaced = false;
    const QString text = decodeUtf8Lossy(bytes, &replaced);
    check(text.size() <= bytes.size());
    check(text == decodeUtf8Lossy(bytes));

    QStringDecoder qtDecoder(QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString qtText = qtDecoder(bytes);
    check(replaced == qtDecoder.hasError());
    if (replaced) {
        check(text.contains(u'?'));
    } else {
        check(text == qtText);
        check(text.toUtf8() == bytes);
    }
}

// The lines, each followed by its line end, spell the text again, and only the last line may
// go without an end, when it is not empty.
void checkLines(QByteArrayView text, const QList<QByteArray> &lines)
{
    qsizetype at = 0;
    for (const QByteArray &line : lines) {
        check(!line.contains('\r') && !line.contains('\n'));
        check(text.sliced(at).startsWith(line));
        at += line.size();
        if (at == text.size()) {
            check(!line.isEmpty() && &line == &lines.last());
            break;
        }
        check(text[at] == '\r' || text[at] == '\n');
        at += text.sliced(at).startsWith("\r\n") ? 2 : 1;
    }
    check(at == text.size());
}

const QByteArray folder("/lists/");

// What the program's reader hands over for one entry.
struct Read
{
    QByteArray bytes;
    bool namesFile;
};

// The entries of the file as the program reads it, in pieces of the sizes given in turn.
QList<Read> readInPieces(QByteArrayView file, const QList<qsizetype> &pieceSizes)
{
    QList<Read> read;
    ListReader reader(folder, [&read](QByteArrayView bytes, bool namesFile) {
        read.append({bytes.toByteArray(), namesFile});
    });
    if (pieceSizes.isEmpty()) {
        reader.feed(file);
    } else {
        for (qsizetype at = 0, turn = 0; at < file.size(); ++turn) {
            const qsizetype size = std::min(pieceSizes[turn % pieceSizes.size()], file.size() - at);
            reader.feed(file.sliced(at, size));
            at += size;
        }
    }
    reader.finish();
    return read;
}

// A line that could be a path and is not one from the root comes back joined to the folder.
QByteArray joined(const QByteArray &line)
{
    const bool relative = !line.isEmpty() && line.size() <= pathLengthLimit && !line.startsWith('/') &&
                          QDir::isRelativePath(entryText(line));
    return relative ? folder + line : line;
}

void checkRead(const QList<Read> &read, const QList<QByteArray> &lines, const QList<ListEntry> &entries)
{
    check(read.size() == lines.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        check(read[i].bytes == joined(lines[i]));
        check(read[i].namesFile == entries[i].namesFile);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::ListInput input = fuzz::listInput(QByteArrayView(data, qsizetype(size)));
    const QByteArrayView bytes = input.file;
    checkDecoding(bytes);

    const QByteArrayView body = bytes.startsWith(oracle::byteOrderMark) ? bytes.sliced(3) : bytes;
    const QList<QByteArray> lines = oracle::splitLines(body);
    checkLines(body, lines);

    // A line names a file when it is valid UTF-8 and no longer than a path can be; any other
    // keeps its bytes and is shown by a short text.
    const QList<ListEntry> entries = oracle::parseListFile(bytes);
    check(entries.size() == lines.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bool replaced = false;
        const QString text = decodeUtf8Lossy(lines[i], &replaced);
        if (!replaced && lines[i].size() <= pathLengthLimit) {
            check(entries[i] == ListEntry{text});
        } else {
            check(!entries[i].namesFile && entries[i].line == lines[i]);
            check(entries[i].text == lineText(lines[i]));
            // Shown whole when it could be a path, else by 128 bytes at each end around "…".
            if (lines[i].size() <= pathLengthLimit)
                check(entries[i].text == text);
            else
                check(entries[i].text.size() <= 2 * 128 + 1 && entries[i].text.contains(QChar(0x2026)));
        }
    }
    checkRead(readInPieces(bytes, input.pieceSizes), lines, entries);

    // Saved and read again, in the same pieces: the same entries, those that name no file by
    // their own bytes.
    const QByteArray saved = oracle::formatListFile(entries);
    check(oracle::parseListFile(saved) == entries);
    QList<QByteArray> savedLines;
    for (const ListEntry &entry : entries)
        savedLines.append(entry.bytes());
    checkRead(readInPieces(saved, input.pieceSizes), savedLines, entries);
    return 0;
}

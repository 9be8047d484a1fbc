// Reads list files as the program does: cut into lines, decoded from UTF-8 with "?" for what is
// malformed, and saved again, which must give back the entries that were read, byte for byte.
#include "listfile.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    checkDecoding(bytes);

    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    const QList<QByteArray> lines = splitLines(body);
    checkLines(body, lines);

    // A line names a file when it is valid UTF-8 and no longer than a path can be; any other
    // keeps its bytes and is shown by a short text.
    const QList<ListEntry> entries = parseListFile(bytes);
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

    // Saved and read again: the same entries, those that name no file by their own bytes.
    const QByteArray saved = formatListFile(entries);
    check(parseListFile(saved) == entries);
    return 0;
}

#include "listfile.h"

// The text of list entries: the UTF-8 that list files hold, decoded and encoded by hand, so that
// a lone surrogate keeps bytes of its own and a malformed sequence shows as one "?".

namespace kez {

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the front of bytes, or 0 when it is malformed;
// then skip is the length of the malformed part to replace (its maximal valid prefix, at least 1).
// With surrogates, the three-byte forms of U+D800 to U+DFFF count as well formed, as they do in
// the form entries are kept in.
qsizetype wellFormedLength(QByteArrayView bytes, qsizetype &skip, bool surrogates = false)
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
        low = lead == 0xE0 ? 0xA0 : 0x80;                 // no overlong forms
        high = lead == 0xED && !surrogates ? 0x9F : 0xBF; // surrogates only where asked for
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

bool isWellFormedUtf8(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype skip = 1;
        const qsizetype length = wellFormedLength(bytes.sliced(i), skip);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Decodes UTF-8 as decodeUtf8Lossy does; with surrogates, as entryText does.
QString decodeUtf8(QByteArrayView bytes, bool surrogates, bool *replaced)
{
    // Decoded here rather than by QString::fromUtf8, which drops a U+FEFF at the start of each
    // piece it converts.
    QString text;
    text.reserve(bytes.size());
    bool anyReplaced = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype skip = 1;
        const qsizetype length = wellFormedLength(bytes.sliced(i), skip, surrogates);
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

void appendUtf8(QByteArray &bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        bytes += char(0xC0 | (c >> 6));
        bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += char(0xE0 | (c >> 12));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    } else {
        bytes += char(0xF0 | (c >> 18));
        bytes += char(0x80 | ((c >> 12) & 0x3F));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool lineNamesFile(QByteArrayView line)
{
    return line.size() <= pathLengthLimit && isWellFormedUtf8(line);
}

QString decodeUtf8Lossy(QByteArrayView bytes, bool *replaced)
{
    return decodeUtf8(bytes, false, replaced);
}

QString lineText(QByteArrayView line)
{
    if (line.size() <= pathLengthLimit)
        return decodeUtf8Lossy(line);
    // Cut where a character begins, so that the cut makes no "?" of its own.
    constexpr qsizetype kept = 128;
    qsizetype headEnd = kept;
    while (headEnd > 0 && isContinuation(static_cast<unsigned char>(line[headEnd])))
        --headEnd;
    qsizetype tailStart = line.size() - kept;
    while (tailStart < line.size() && isContinuation(static_cast<unsigned char>(line[tailStart])))
        ++tailStart;
    return decodeUtf8Lossy(line.first(headEnd)) + QChar(0x2026) + decodeUtf8Lossy(line.sliced(tailStart));
}

void appendEntryUtf8(QByteArray &bytes, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        appendUtf8(bytes, pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode());
        if (pair)
            ++i;
    }
}

QByteArray entryUtf8(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    appendEntryUtf8(bytes, text);
    return bytes;
}

QString entryText(QByteArrayView utf8)
{
    return decodeUtf8(utf8, true, nullptr);
}

} // namespace kez

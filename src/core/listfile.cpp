#include "listfile.h"

#include "failure.h"
#include "filemessages.h"

#include <QFile>
#include <QSaveFile>

namespace kez {

QList<QByteArray> splitLines(QByteArrayView text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.sliced(start, i - start).toByteArray());
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

namespace {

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

} // namespace

QString decodeUtf8Lossy(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype skip = 1;
        const qsizetype length = wellFormedLength(bytes.sliced(i), skip);
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        text += u'?';
        i += skip;
        runStart = i;
    }
    text += QString::fromUtf8(bytes.sliced(runStart));
    return text;
}

QStringList parseListFile(QByteArrayView text)
{
    constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    if (text.startsWith(byteOrderMark))
        text = text.sliced(byteOrderMark.size());
    QStringList entries;
    for (const QByteArray &line : splitLines(text))
        entries.append(decodeUtf8Lossy(line));
    return entries;
}

QByteArray formatListFile(const QStringList &entries)
{
    QByteArray text;
    for (const QString &entry : entries) {
        text += entry.toUtf8();
        text += "\r\n";
    }
    return text;
}

QStringList readListFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(unableToOpen(fileName));
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(unableToOpen(fileName));
    return parseListFile(text);
}

void writeListFile(const QString &fileName, const QStringList &entries)
{
    QSaveFile file(fileName);
    const QByteArray text = formatListFile(entries);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: through the
    // buffer, Qt 6.4 commits a cut-off file as if all had been written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size() ||
        !file.commit())
        throw Failure(unableToCreate(fileName));
}

} // namespace kez

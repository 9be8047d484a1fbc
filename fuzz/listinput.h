#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>

// How an input of fuzz_listfile is laid out: its first byte says how many of the bytes after it
// (0 to 3) give the sizes of the pieces the list file is read in, taken in turn (1 to 256 each;
// none reads it in one piece); the rest is the file. Shared with make-seeds, which writes the
// seed corpus.
namespace kez::fuzz {

struct ListInput
{
    QList<qsizetype> pieceSizes;
    QByteArrayView file;
};

inline ListInput listInput(QByteArrayView input)
{
    if (input.isEmpty())
        return {};
    const qsizetype count = std::min<qsizetype>(static_cast<unsigned char>(input[0]) % 4, input.size() - 1);
    ListInput read{{}, input.sliced(1 + count)};
    for (const char size : input.sliced(1, count))
        read.pieceSizes.append(qsizetype(static_cast<unsigned char>(size)) + 1);
    return read;
}

// The first bytes of a seed read in pieces of one byte and of three, in turn, so that every line
// end and mark is cut somewhere.
inline const QByteArray listSeedStart("\x02\x00\x02", 3);

} // namespace kez::fuzz

#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kez {

// Cuts a list file's text into lines as it comes, a piece at a time. CR LF, a lone CR and a lone
// LF each end a line (so LF CR is two line ends); text after the last line end is a last line,
// and a line end at the very end adds no empty line. Nothing is trimmed. A line that a piece cuts
// short is held until its end comes, and a CR at the end of a piece waits to see whether an LF
// begins the next.
class LineSplitter
{
public:
    // Hands take each line that ends within the piece.
    template <typename Take> void feed(QByteArrayView piece, Take take)
    {
        qsizetype start = 0;
        if (m_afterCr && !piece.isEmpty()) {
            start = piece.front() == '\n' ? 1 : 0;
            m_afterCr = false;
        }
        for (qsizetype i = start; i < piece.size(); ++i) {
            const char c = piece[i];
            if (c != '\r' && c != '\n')
                continue;
            takeLine(piece.sliced(start, i - start), take);
            if (c == '\r' && i + 1 == piece.size())
                m_afterCr = true;
            else if (c == '\r' && piece[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        m_held.append(piece.sliced(start));
    }

    // Hands take the text after the last line end, which is a last line unless it is empty.
    template <typename Take> void finish(Take take)
    {
        if (!m_held.isEmpty())
            take(QByteArrayView(m_held));
        m_held.clear();
    }

private:
    template <typename Take> void takeLine(QByteArrayView rest, Take take)
    {
        if (m_held.isEmpty()) {
            take(rest);
            return;
        }
        m_held.append(rest);
        take(QByteArrayView(m_held));
        m_held.resize(0);
    }

    QByteArray m_held;
    bool m_afterCr = false;
};

} // namespace kez

#pragma once

#include "failure.h"

#include <QMetaEnum>
#include <QString>
#include <QTest>

#include <optional>

// Problems as the tests compare them, and as a failing check shows them.
namespace fixtures {

// The problem that reading throws, or none when it reads the picture.
template <typename Read> std::optional<kez::Problem> problemIn(Read read)
{
    try {
        (void)read();
        return std::nullopt;
    } catch (const kez::Failure &failure) {
        return failure.problem();
    }
}

// A problem that says no more than its reason, and what stands at the path for the reasons that
// tell it (NotAPhoto, NowOfKind).
inline std::optional<kez::Problem> problem(kez::Reason reason, kez::EntryKind kind = kez::EntryKind::Unknown)
{
    return kez::Problem{.reason = reason, .kind = kind};
}

} // namespace fixtures

// How a failing check shows a problem: its reason and the words it holds.
namespace kez {

inline QString described(const std::optional<Problem> &problem)
{
    if (!problem)
        return QStringLiteral("no problem");
    QString shown = QString::fromLatin1(QMetaEnum::fromType<Reason>().valueToKey(int(problem->reason)));
    for (const QString &part : {problem->file, problem->detail, problem->other, problem->holds}) {
        if (!part.isEmpty())
            shown += QStringLiteral(" \"%1\"").arg(part);
    }
    return shown;
}

inline char *toString(const Problem &problem)
{
    return QTest::toString(described(problem));
}

inline char *toString(const std::optional<Problem> &problem)
{
    return QTest::toString(described(problem));
}

} // namespace kez

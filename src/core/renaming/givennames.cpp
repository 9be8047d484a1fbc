/*
 * Keeps a list of distinct names, newest first, matches typed text against it, and steps through
 * it with an index that is clamped at each step because the list can change in between.
 */
#include "givennames.h"

namespace kez {

void GivenNames::give(const QString &name)
{
    if (name.isEmpty())
        return;
    // Compared exactly, so "Beach" and "beach" are two entries.
    m_recent.removeOne(name);
    m_recent.prepend(name);
}

void GivenNames::forget(const QString &name)
{
    m_recent.removeOne(name);
}

QStringList GivenNames::offers(const QString &typed) const
{
    if (typed.isEmpty())
        return {};
    QStringList starting;
    QStringList holding;
    for (const QString &name : m_recent) {
        if (name == typed)
            continue;
        if (name.startsWith(typed, Qt::CaseInsensitive))
            starting.append(name);
        else if (name.contains(typed, Qt::CaseInsensitive))
            holding.append(name);
    }
    return starting + holding;
}

std::optional<QString> NameRecall::back(const GivenNames &names, const QString &typed)
{
    const QStringList &recent = names.recent();
    if (recent.isEmpty())
        return std::nullopt;
    // Saved on the first step only, since later ones may pass a recalled name as typed.
    if (!walking())
        m_typed = typed;
    // Names forgotten during the walk may have shortened the list under it.
    m_step = std::min(m_step + 1, recent.size() - 1);
    return recent[m_step];
}

std::optional<QString> NameRecall::forward(const GivenNames &names)
{
    if (!walking())
        return std::nullopt;
    // With m_step 4 and two names left this gives 1, the older one; from 0 it gives -1, which ends
    // the walk.
    m_step = std::min(m_step, names.recent().size()) - 1;
    return m_step < 0 ? m_typed : names.recent()[m_step];
}

} // namespace kez

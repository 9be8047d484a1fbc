#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kez {

// The names given to photos in this run, each once, the most recently given first, for the name
// box to offer again. Kept in memory only: a run starts with none.
class GivenNames
{
public:
    // A photo was renamed with this base name (as typed, without prefix, suffix or counter): it
    // becomes the most recent. An empty name is not kept.
    void give(const QString &name);
    // The name is no longer offered nor brought back, until it is given again.
    void forget(const QString &name);

    // The names to offer while typed stands in the name box: those that start with it, then
    // those that hold it further on, each most recent first. Case is ignored, as the user types
    // "be" for "Beach"; the typed text itself is left out, since the box holds it already.
    [[nodiscard]] QStringList offers(const QString &typed) const;
    // Every name, most recent first: the order in which Up brings them back.
    [[nodiscard]] const QStringList &recent() const { return m_recent; }

private:
    QStringList m_recent;
};

// Up and Down in the name box while no offers are shown: a walk back through the names given
// from the text being typed, one name further back with each Up, one nearer with each Down, and
// past the most recent back to that text.
class NameRecall
{
public:
    // The name one further back, or the most recent when the walk starts from typed. Nothing
    // when no name is given; at the oldest, the oldest again.
    [[nodiscard]] std::optional<QString> back(const GivenNames &names, const QString &typed);
    // The name one nearer, or the text the walk started from past the most recent; nothing
    // when no walk is under way.
    [[nodiscard]] std::optional<QString> forward(const GivenNames &names);
    // Typing, or another photo's name put in the box, ends the walk.
    void stop() { m_step = -1; }
    [[nodiscard]] bool walking() const { return m_step >= 0; }

private:
    qsizetype m_step = -1; // position in GivenNames::recent(); -1: not walking
    QString m_typed;
};

} // namespace kez

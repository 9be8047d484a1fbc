#include "nameboxes.h"

#include "finalnamehint.h"
#include "namecompletion.h"
#include "pathrules.h"
#include "problem.h"
#include "renamecommands.h"
#include "renamingsession.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The hint's line when Return found another file in place of the photo shown, and showed it.
QString lookAgainLine()
{
    return NameBoxes::tr("This is another file than the one shown: look again and press Return");
}

// An entry named like a companion that stays, as the tooltip tells it: "IMG_1.CR3 stays: a FIFO".
QString stayingLine(const kez::FolderEntry &entry)
{
    return NameBoxes::tr("%1 stays: %2").arg(entry.name, kez::entryKindWords(entry.kind));
}

// What stays of the entries named like companions that a group cannot take along, short enough
// for the hint's line: one by its name, several by their number and kinds, which the tooltip then
// tells one by one.
QString stayingWords(const QList<kez::FolderEntry> &staying)
{
    if (staying.size() == 1)
        return stayingLine(staying.first());
    QStringList kinds;
    for (const kez::FolderEntry &entry : staying) {
        const QString words = kez::entryKindWords(entry.kind);
        if (!kinds.contains(words))
            kinds.append(words);
    }
    return NameBoxes::tr("%1 stay: %2").arg(staying.size()).arg(kinds.join(NameBoxes::tr(", ")));
}

// The file name Return would give, and what of the photo's companions: how many move with it and
// what cannot, or how many stay where they are.
QString finalNameLine(const kez::RenamePlan &planned)
{
    QString line = QStringLiteral("→ ") + kez::fileNamePart(planned.target());
    if (planned.moves.size() > 1)
        line += QStringLiteral(" +%1").arg(planned.moves.size() - 1);
    if (!planned.staying.isEmpty())
        return line + QStringLiteral(" · ") + stayingWords(planned.staying);
    if (planned.companionsStaying == 1)
        return line + NameBoxes::tr(" · 1 companion file stays");
    if (planned.companionsStaying > 1)
        return line + NameBoxes::tr(" · %1 companion files stay").arg(planned.companionsStaying);
    return line;
}

// Every file a group's rename moves, one a line, then each entry named like a companion that
// stays; none for a photo renamed alone with nothing of its name staying.
QString movesLines(const kez::RenamePlan &planned)
{
    if (planned.moves.size() < 2 && planned.staying.isEmpty())
        return {};
    QStringList lines;
    for (const kez::FileMove &move : planned.moves)
        lines.append(kez::fileNamePart(move.from) + QStringLiteral(" → ") + kez::fileNamePart(move.to));
    for (const kez::FolderEntry &entry : planned.staying)
        lines.append(stayingLine(entry));
    return lines.join(u'\n');
}

} // namespace

NameBoxes::NameBoxes(QLineEdit *prefix, QLineEdit *name, QLineEdit *suffix, QLineEdit *extension,
                     kez::FileOperations &files, const kez::RenamingSession &session,
                     const RenameCommands &renames, HandlerGuard guard)
    : m_prefix(prefix)
    , m_name(name)
    , m_suffix(suffix)
    , m_extension(extension)
    , m_session(session)
    , m_finalNames(files)
    , m_hint(new FinalNameHint(name))
    , m_completion(new NameCompletion(name, guard))
{
    connect(&renames, &RenameCommands::named, m_completion, &NameCompletion::give);
    const QList<QLineEdit *> boxes{prefix, name, suffix, extension};
    for (QLineEdit *box : boxes)
        connect(box, &QLineEdit::textChanged, this, [this, guard] { guard([this] { refreshFinalName(); }); });
    connect(&m_finalNames, &kez::FinalNamePlanner::answered, this,
            [this, guard](const kez::RenamePlan &planned) { guard([&] { showFinalName(planned); }); });
    // The folder may change while a name is typed: the answer follows it while a box of the name
    // has the focus. The watch ends with this object, before the window's boxes go.
    connect(qApp, &QApplication::focusChanged, this, [this, boxes, guard](QWidget *, QWidget *now) {
        guard([&] { m_finalNames.follow(boxes.contains(now)); });
    });
}

kez::NewName NameBoxes::typed() const
{
    return {m_prefix->text(), m_name->text(), m_suffix->text(), m_extension->text(), m_details};
}

void NameBoxes::fill(const QString &baseName, const QString &extension)
{
    m_completion->reset();
    m_name->setText(baseName);
    m_extension->setText(extension);
    refreshFinalName();
}

void NameBoxes::refreshFinalName()
{
    const kez::NewName name = typed();
    // An answer to an earlier question would be stale.
    m_finalNames.forget();
    const QString refused = kez::refusalHint(name);
    m_hint->showHint(m_session.lookingAgain() ? lookAgainLine() : refused);
    const QString &path = m_session.currentPath();
    if (refused.isEmpty() && !path.isEmpty() && m_session.currentNamesFile() && !name.name.isEmpty()) {
        m_finalNames.ask(path, name,
                         m_companions ? kez::CompanionFiles::Moved : kez::CompanionFiles::Counted);
    }
}

void NameBoxes::setCompanions(bool moved)
{
    m_companions = moved;
    refreshFinalName();
}

void NameBoxes::setDetails(kez::DetailWords details)
{
    m_details = details;
    refreshFinalName();
}

void NameBoxes::showFinalName(const kez::RenamePlan &planned)
{
    if (m_session.lookingAgain())
        m_hint->showHint(lookAgainLine());
    else if (planned.refused())
        m_hint->showHint(kez::problemText(*planned.refusal));
    else if (m_photoNote.isEmpty())
        m_hint->showHint(finalNameLine(planned), movesLines(planned));
    else
        m_hint->showHint(finalNameLine(planned) + QStringLiteral(" · ") + m_photoNote, movesLines(planned));
}

void NameBoxes::setPhotoNote(const QString &note)
{
    if (note == m_photoNote)
        return;
    m_photoNote = note;
    refreshFinalName();
}

#pragma once

#include "finalnameplanner.h"
#include "handlerguard.h"
#include "photorename.h"

#include <QObject>

class FinalNameHint;
class NameCompletion;
class QLineEdit;
class RenameCommands;
namespace kez {
class RenamingSession;
}

// The bottom panel's boxes of the new name (prefix, name, suffix and extension), and the hint at
// the name box's end: the file name Return would give the photo on view, why it would be
// refused, or that the photo is to be looked at again. The hint is asked again whenever a box
// changes, and follows the folder while a box of the name has the focus. The name box offers the
// names given in the renames made (see NameCompletion).
class NameBoxes : public QObject
{
    Q_OBJECT

public:
    NameBoxes(QLineEdit *prefix, QLineEdit *name, QLineEdit *suffix, QLineEdit *extension,
              kez::FileOperations &files, const kez::RenamingSession &session, const RenameCommands &renames,
              HandlerGuard guard);

    // The new name as the four boxes give it.
    [[nodiscard]] kez::NewName typed() const;
    // Puts a photo's base name and extension into their boxes, whatever was typed there, and
    // asks for the hint again, also when the texts stayed: the folder may have changed. The
    // names offered are put away.
    void fill(const QString &baseName, const QString &extension);
    // Asks again for the file name Return would give; nothing is shown until the answer comes.
    void refreshFinalName();
    // Whether Return renames the photo's companion files too, which the hint then shows; when it
    // does not, the hint tells how many stay.
    void setCompanions(bool moved);
    // A word on the photo on view after the file name Return would give, such as "largest
    // preview"; none when empty.
    void setPhotoNote(const QString &note);
    // The names given before, which the name box offers and brings back.
    [[nodiscard]] NameCompletion &completion() const { return *m_completion; }
    // Whether the prefix and suffix take the photo's details, which the hint then shows put in.
    void setDetails(kez::DetailWords details);

private:
    void showFinalName(const kez::RenamePlan &planned);

    QLineEdit *m_prefix;
    QLineEdit *m_name;
    QLineEdit *m_suffix;
    QLineEdit *m_extension;
    const kez::RenamingSession &m_session;
    bool m_companions = false;
    kez::DetailWords m_details;
    QString m_photoNote;
    kez::FinalNamePlanner m_finalNames;
    FinalNameHint *m_hint;        // owned by the name box
    NameCompletion *m_completion; // owned by the name box
};

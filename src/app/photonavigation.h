#pragma once

#include "handlerguard.h"
#include "renamingsession.h"

#include <QObject>

#include <functional>

class ListReading;
class NameBoxes;
class QLineEdit;
class RenameCommands;
class ViewPictures;

// What brings a photo on view: the list box's choice, "<<" and ">>", the list's first photo, and
// the photo to name next after a rename. The session takes each step; what the screen is then to
// show is applied here, in one place. The list box follows the list's selection by itself.
class PhotoNavigation : public QObject
{
    Q_OBJECT

public:
    using Tell = std::function<void(const kez::UserMessage &message)>;

    // name is the name box, made ready for typing; tell says why a rename was refused, and
    // reachedEnd that the list is worked through.
    PhotoNavigation(QLineEdit *name, kez::RenamingSession &session, NameBoxes &names, ViewPictures &pictures,
                    HandlerGuard guard, Tell tell, std::function<void()> reachedEnd);

    // A list read or the command line's photos, and the renames, undos and redos made, bring up
    // the photo they lead to.
    void follow(const ListReading &reading, const RenameCommands &renames);

    // Brings up the selected photo (see TfrmKezRenomeia::listaClick).
    void showSelected();
    // Selects the list's first photo and shows it.
    void showFirst();
    // A list loaded has replaced the list: its first photo comes on view.
    void showLoadedList();
    // Moves the selection by step and shows that photo (see TfrmKezRenomeia::VaiPraFoto).
    void moveBy(int step, bool focusName);
    // Selects the name box's text and gives it the focus, so that typing replaces the name.
    void prepareNameBox();
    // Clears the view and the name boxes and forgets the current photo.
    void clear();

private:
    // Shows what the session says the screen is to show: the hint asked again when it is stale;
    // a refusal told, and nothing more; else the names put into the boxes, the view given what it
    // holds, "Done:)" told (and the step past the end taken once it is closed), and the name box
    // made ready.
    void apply(const kez::ScreenUpdate &update);

    QLineEdit *m_name;
    kez::RenamingSession &m_session;
    NameBoxes &m_names;
    ViewPictures &m_pictures;
    HandlerGuard m_guard;
    Tell m_tell;
    std::function<void()> m_reachedEnd;
};

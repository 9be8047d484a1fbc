#pragma once

#include "handlerguard.h"
#include "renamingsession.h"

#include <QObject>

#include <functional>
#include <optional>

class ImageView;
class ListReading;
class NameBoxes;
class PhotoListView;
class QLineEdit;
class RenameCommands;
class ViewPictures;

// What brings a photo on view: the list box's choice, "<<" and ">>", the list's first photo, and
// the photo to name next after a rename. Each puts the photo's names into the boxes and what the
// view is to hold into the view, and keeps the list box's selection with the session's.
class PhotoNavigation : public QObject
{
    Q_OBJECT

public:
    using Tell = std::function<void(const kez::UserMessage &message)>;

    // name is the name box, made ready for typing; tell says why a rename was refused, and
    // reachedEnd that the list is worked through.
    PhotoNavigation(PhotoListView *box, QLineEdit *name, ImageView *view, kez::RenamingSession &session,
                    NameBoxes &names, ViewPictures &pictures, HandlerGuard guard, Tell tell,
                    std::function<void()> reachedEnd);

    // A list read or the command line's photos, and the renames, undos and redos made, bring up
    // the photo they lead to; a photo found replaced at Return is shown again.
    void follow(const ListReading &reading, const RenameCommands &renames);

    // Selects an entry, none for a position outside the list, without showing it.
    void select(qsizetype position);
    // Brings up the selected photo (see TfrmKezRenomeia::listaClick).
    void showSelected();
    // Selects the list's first photo and shows it.
    void showFirst();
    // A list loaded has replaced the list: its first photo comes on view.
    void showLoadedList();
    // Moves the selection by step and shows that photo (see TfrmKezRenomeia::VaiPraFoto); with
    // tellFailure off, a photo that will not show stops it without a word.
    void moveBy(int step, bool focusName, bool tellFailure);
    // Tells a rename, an undo or a redo refused, or brings up the photo to name next, its name
    // ready to be typed over.
    void moveOnAfter(const kez::RenameOutcome &outcome);
    // Selects the name box's text and gives it the focus, so that typing replaces the name.
    void prepareNameBox();
    // Clears the view and the name boxes and forgets the current photo.
    void clear();

private:
    // Puts a photo brought up into the boxes and the view; none changes nothing.
    void show(const std::optional<kez::PhotoOnView> &photo);

    PhotoListView *m_box;
    QLineEdit *m_name;
    ImageView *m_view;
    kez::RenamingSession &m_session;
    NameBoxes &m_names;
    ViewPictures &m_pictures;
    HandlerGuard m_guard;
    Tell m_tell;
    std::function<void()> m_reachedEnd;
};

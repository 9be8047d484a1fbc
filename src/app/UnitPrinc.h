#pragma once

#include "closerlook.h"
#include "dialogs.h"
#include "fileoperations.h"
#include "listreading.h"
#include "listsaver.h"
#include "optionitems.h"
#include "picturepreloader.h"
#include "renamecommands.h"
#include "renamingsession.h"
#include "windowfiledialogs.h"

#include <QMainWindow>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmKezRenomeia;
}
class TFormSobre;
class NameBoxes;
class PhotoNavigation;
class ViewPictures;

// The main window: the photo drawn large on the left, the photo list on the right, and below
// them the boxes where the user types the photo's new name.
class TfrmKezRenomeia : public QMainWindow
{
    Q_OBJECT

public:
    // Photos are read with readPhoto (in tests, a stand-in that takes its time).
    TfrmKezRenomeia(Dialogs &dialogs, kez::FileOperations &files, QWidget *parent = nullptr,
                    kez::PicturePreloader::Reader readPhoto = kez::readPicture);
    ~TfrmKezRenomeia() override;

    [[nodiscard]] const RunOptions &options() const { return m_options; }
    // The photo list: its entries and the selected one, which the list box shows.
    [[nodiscard]] const kez::PhotoList &photos() const { return m_session.list(); }
    // -1 when no entry is selected.
    [[nodiscard]] qsizetype selectionIndex() const { return m_session.list().selection(); }
    // Selects an entry, none for a position outside the list, without showing it.
    void setSelectionIndex(qsizetype position);
    // The photo whose names stand in the name and extension boxes; empty when none.
    [[nodiscard]] const QString &currentPhotoPath() const { return m_session.currentPath(); }
    // True while the view waits for a worker to decode the current photo.
    [[nodiscard]] bool pictureAwaited() const { return m_session.photoOnView().awaited(); }
    // True while a worker reads a list file that is to replace the list.
    [[nodiscard]] bool listLoading() const { return m_reading->loading(); }
    // True while a worker writes a list saved.
    [[nodiscard]] bool savingList() const { return m_saver.saving(); }
    // True while a worker moves the files of a rename, a trash, an undo or a redo.
    [[nodiscard]] bool renaming() const { return m_renames->busy(); }

    // The handlers, public so that tests drive the window as its controls do.
    void MenuItem13Click(); // "Add images..."
    // "Save list...": a worker writes the list as it stands when the file is chosen, while the
    // window answers and the list may change. A second save is written after the first.
    void MenuItem17Click();
    void MenuItem16Click(); // "Load list..."
    // What "Add images..." does with the files chosen.
    void addImages(const QStringList &chosen);
    // What "Load list..." does with the file chosen: a worker reads it, and its entries come as
    // they are read, in batches: the first replaces the list, its first photo on view, and the
    // others are appended; the list box tells how many have come. Then runs after the last, or
    // after the failure went to the error box (a failure part-way leaves the entries read).
    // Meanwhile the window works on the list on view (the photos can be looked at, renamed and
    // the renames undone), but what would add to it or save it waits, since the list read
    // replaces it: "Add images...", drops and "Save list..." are off. "Load list..." again
    // starts over with the new file, and "Clear list" stops the load; a load so abandoned never
    // touches the list again, nor runs then.
    void loadList(const QString &fileName, const std::function<void()> &then = {});
    // Opens what the command line names, in the system's bytes: the list file, then the photos,
    // which a worker looks at and whose folders it reads, the first on view with its name ready
    // to be typed over as soon as it is found. Meanwhile the window waits as for a list loaded.
    // The paths that could not be opened are told in one box at the end, and on standard error.
    void openFromCommandLine(const QByteArray &listFile, const QList<QByteArray> &paths);
    void MenuItem8Click(); // "Clear list"
    void FormDropFiles(const QStringList &fileNames);
    void menuManterProporcaoClick();
    void menuAjustarImagemClick();
    void menuExcluirDaListaAsProntasClick() { m_optionItems->toggle(&RunOptions::dropRenamed); }
    void menuTrocarEspacoPorSubClick();
    void menuRenomearCompanheirosClick(); // "Rename companion files too"
    void menuDetalhesDaFotoClick();       // "Photo details in prefix and suffix"
    void FormResize();
    void menuUndoRenameClick(); // "Undo rename": the last rename not undone yet
    void menuRedoRenameClick(); // "Redo rename": the last rename undone
    void menuSobreClick();      // "About"
    void MenuItem3Click();      // "How to use...": the help page
    void MenuItem10Click();     // "Via Kez": the maker's home page
    void MenuItem11Click();     // the maker's second site

    void btPrevClick(); // "<<"
    void btNextClick(); // ">>"
    // "Go!": renames the photo on view to prefix + name + suffix + extension in its own folder,
    // numbering the name when it is taken, and brings up the next photo. A worker moves the
    // files, the window answering meanwhile; Return, undo and redo do nothing until it is done,
    // since a second Return would give the next photo the name typed for this one.
    void btVaiClick();
    // Return, also the keypad's Enter and with any modifier held, clicks "Go!".
    void nomeKeyDown(int key);
    // The character the name box receives for a typed one.
    [[nodiscard]] QChar nomeKeyPress(QChar key) const;

    // Moves the selection by step, wrapping around at both ends, and shows that photo; with
    // focusName the name box is then focused with its text selected, ready to be typed over,
    // unless the photo cannot be shown, which the error box tells instead.
    void VaiPraFoto(int step, bool focusName);
    // The notice that the end of the list has been reached.
    void PerguntaSeQuerAbrirPasta();

    // Puts the selected photo's base name and extension into the boxes and shows its picture: at
    // once when it is decoded already, else the moment a worker has decoded it, while the user
    // types. When the picture cannot be shown the boxes are filled all the same, and the error
    // box tells why.
    void listaClick();
    // Clears the view and the name boxes and forgets the current photo.
    void LimpaTudo();

    // The application-wide error box for failures that escape a handler.
    void ApplicationProperties1Exception(const QString &message, const QString &details = {});

    // Runs a handler so that whatever escapes it ends up in the error box.
    void guard(const std::function<void()> &handler);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void wire();
    // A member handler run through guard.
    template <typename Handler> auto guarded(Handler handler)
    {
        return [this, handler] { guard([this, handler] { (this->*handler)(); }); };
    }

    // An error box with the message's caption, text and details.
    void tell(const kez::UserMessage &message);
    // Turns off what waits for a read of the list (see loadList), or back on.
    void enableListCommands(bool enabled);

    std::unique_ptr<Ui::TfrmKezRenomeia> ui;
    Dialogs &m_dialogs;
    TFormSobre *FormSobre = nullptr; // the About window, owned as a child

    WindowFileDialogs m_fileDialogs;

    RunOptions m_options;
    std::unique_ptr<OptionItems> m_optionItems;
    // A child, for tests to find; before the session, which takes decoded pictures from it.
    kez::PicturePreloader m_preloader;
    kez::RenamingSession m_session;
    QSize m_minimumSize;

    std::unique_ptr<ViewPictures> m_pictures;

    std::unique_ptr<NameBoxes> m_names;
    std::unique_ptr<PhotoNavigation> m_navigation;
    // After the session, so that it goes first: a read under way stops before the list goes.
    std::unique_ptr<ListReading> m_reading;
    // After the session too: a job under way is waited for before the session goes.
    std::unique_ptr<RenameCommands> m_renames;
    kez::ListSaver m_saver;
    // Last, so that it goes first: its decode under way shares the budget of m_preloader.
    std::unique_ptr<CloserLook> m_closer;
};

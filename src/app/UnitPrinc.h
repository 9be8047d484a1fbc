#pragma once

#include "dialogs.h"
#include "drawingrect.h"
#include "fileoperations.h"
#include "filestamp.h"
#include "picturepreloader.h"

#include <QMainWindow>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfrmKezRenomeia;
}
class TFormSobre;

// The main window: the photo drawn large on the left, the photo list on the right, and below
// them the boxes where the user types the photo's new name.
class TfrmKezRenomeia : public QMainWindow
{
    Q_OBJECT

public:
    // Options of the run: all on at start, changed only from the Settings menu, never saved.
    struct Options
    {
        bool keepAspect = true;  // "Maintain aspect ratio"
        bool fitToView = true;   // scale every photo to the view (its menu item is hidden)
        bool dropRenamed = true; // take renamed photos off the list (its menu item is hidden)
        bool underscore = true;  // "Replace space with underscore (_)"
    };

    TfrmKezRenomeia(Dialogs &dialogs, kez::FileOperations &files, QWidget *parent = nullptr);
    ~TfrmKezRenomeia() override;

    [[nodiscard]] const Options &options() const { return m_options; }
    // The photo whose names stand in the name and extension boxes; empty when none.
    [[nodiscard]] const QString &currentPhotoPath() const { return m_currentPhotoPath; }

    // The handlers, public so that tests drive the window as its controls do.
    void MenuItem13Click(); // "Add images..."
    void MenuItem17Click(); // "Save list..."
    void MenuItem16Click(); // "Load list..."
    void MenuItem8Click();  // "Clear list"
    void FormDropFiles(const QStringList &fileNames);
    void menuManterProporcaoClick();
    void menuAjustarImagemClick();
    void menuExcluirDaListaAsProntasClick();
    void menuTrocarEspacoPorSubClick();
    void FormResize();
    void menuSobreClick();  // "About"
    void MenuItem3Click();  // "How to use...": the help page
    void MenuItem10Click(); // "Via Kez": the maker's home page
    void MenuItem11Click(); // the maker's second site

    void btPrevClick(); // "<<"
    void btNextClick(); // ">>"
    // "Go!": renames the photo on view to prefix + name + suffix + extension in its own folder,
    // numbering the name when it is taken, and brings up the next photo.
    void btVaiClick();
    // Return, also the keypad's Enter and with any modifier held, clicks "Go!".
    void nomeKeyDown(int key);
    // The character the name box receives for a typed one.
    [[nodiscard]] QChar nomeKeyPress(QChar key) const;

    // Moves the selection by step, wrapping around at both ends, and shows that photo; with
    // focusName the name box is then focused with its text selected, ready to be typed over.
    void VaiPraFoto(int step, bool focusName);
    // The notice that the end of the list has been reached.
    void PerguntaSeQuerAbrirPasta();

    // Shows the selected photo and puts its base name and extension into the boxes. When the
    // picture cannot be read the boxes are filled all the same, and then the failure goes on.
    void listaClick();
    // Clears the view and the name boxes and forgets the current photo.
    void LimpaTudo();

    // The application-wide error box for failures that escape a handler.
    void ApplicationProperties1Exception(const QString &message);

    // Runs a handler so that whatever escapes it ends up in the error box.
    void guard(const std::function<void()> &handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate();
    void wire();
    template <typename Handler> auto guarded(Handler handler);

    // What pictures are decoded for: this window's screen and the drawing options.
    [[nodiscard]] kez::DecodeTarget decodeTarget() const;
    // Keeps the photo on view decoded together with those that ">>", Return and "<<" show next,
    // and lets every other preload go.
    void preloadNeighbours();
    // Once the photo on view is decoded for the screen (it may have been decoded just for the
    // view, or for another screen or other options), that takes the place of the picture shown,
    // provided that it comes from the same file as it was then.
    void pictureDecoded(const QString &path);

    std::unique_ptr<Ui::TfrmKezRenomeia> ui;
    Dialogs &m_dialogs;
    kez::FileOperations &m_files;
    TFormSobre *FormSobre = nullptr; // the About window, owned as a child

    // The window's three file dialogs.
    FileDialogOptions abreMulti;
    FileDialogOptions abre;
    FileDialogOptions salva;

    Options m_options;
    QString m_currentPhotoPath;
    QSize m_minimumSize;

    kez::PicturePreloader m_pictures;
    // The photo the view shows and the file it was read from.
    struct Shown
    {
        QString path;
        kez::FileStamp stamp;
    };
    std::optional<Shown> m_shown;
    QMetaObject::Connection m_screenWatch;
};

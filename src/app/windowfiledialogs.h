#pragma once

#include "dialogs.h"

// The main window's three file dialogs, "Add images..." (abreMulti), "Load list..." (abre) and
// "Save list..." (salva), and the folders they open in: the images' at the photo on view, else
// at the list file last chosen; the lists' the other way round.
class WindowFileDialogs
{
public:
    WindowFileDialogs(Dialogs &dialogs, QWidget *window);

    // The chosen files or folders; none when the user cancels.
    [[nodiscard]] QStringList images(const QString &photoOnView);
    // The chosen list file; empty when the user cancels.
    [[nodiscard]] QString listToLoad(const QString &photoOnView);
    [[nodiscard]] QString listToSave(const QString &photoOnView);

private:
    [[nodiscard]] QString chooseList(FileDialogOptions &dialog, const QString &photoOnView);

    Dialogs &m_dialogs;
    QWidget *m_window;
    FileDialogOptions abreMulti;
    FileDialogOptions abre;
    FileDialogOptions salva;
    // The folder of the list file last loaded or saved.
    QString m_listFolder;
};

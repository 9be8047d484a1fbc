/*
 * Opens the window's file dialogs through Dialogs, choosing the starting folder afresh before each
 * one. Loading and saving a list share chooseList, which remembers the chosen file's folder for
 * all three dialogs.
 */
#include "windowfiledialogs.h"

#include "filedialogfilter.h"
#include "pathrules.h"

#include <QCoreApplication>

namespace {

QString listFilter()
{
    return QCoreApplication::translate("WindowFileDialogs", "Text files (*.txt)|*.txt|All files (*)|*");
}

// Where a file dialog opens: the first folder known, else where the run's last one was left.
QString dialogFolder(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first;
}

} // namespace

WindowFileDialogs::WindowFileDialogs(Dialogs &dialogs, QWidget *window)
    : m_dialogs(dialogs)
    , m_window(window)
    , abreMulti{FileDialogOptions::Mode::OpenMany, {}, {}, {}}
    , abre{FileDialogOptions::Mode::OpenOne, listFilter(), {}, {}}
    , salva{FileDialogOptions::Mode::Save, listFilter(), QStringLiteral("txt"), {}}
{
}

QStringList WindowFileDialogs::images(const QString &photoOnView)
{
    abreMulti.filter = kez::imageFilter();
    // With no photo on view, images are looked for where the last list file was.
    abreMulti.folder = dialogFolder(kez::folderPart(photoOnView), m_listFolder);
    return m_dialogs.chooseFiles(m_window, abreMulti);
}

QString WindowFileDialogs::listToLoad(const QString &photoOnView)
{
    return chooseList(abre, photoOnView);
}

QString WindowFileDialogs::listToSave(const QString &photoOnView)
{
    return chooseList(salva, photoOnView);
}

QString WindowFileDialogs::chooseList(FileDialogOptions &dialog, const QString &photoOnView)
{
    // The remembered folder wins: after a list is saved in /lists, the next list dialog opens
    // there even with a photo from /photos on view.
    dialog.folder = dialogFolder(m_listFolder, kez::folderPart(photoOnView));
    const QStringList chosen = m_dialogs.chooseFiles(m_window, dialog);
    // Cancelling returns before m_listFolder is set, so the folder remembered earlier stays.
    if (chosen.isEmpty())
        return {};
    m_listFolder = kez::folderPart(chosen.first());
    return chosen.first();
}

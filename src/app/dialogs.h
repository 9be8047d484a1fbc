#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

// Message box flags, with the values of the Windows message box API the program's texts were
// written for.
enum MessageFlags : int {
    MB_OK = 0,
    MB_ICONERROR = 16,
};

// A file dialog as the window describes it; the filter is "description|patterns|...".
struct FileDialogOptions
{
    enum class Mode { OpenMany, OpenOne, Save };

    Mode mode = Mode::OpenOne;
    QString filter;
    QString defaultSuffix; // added by the save dialog when the user types none, without its dot
    QString folder;        // where it opens; empty for where the last one of the run was left
};

// Everything that waits on the user in a modal loop or leaves the program, behind one interface
// so that tests can answer in place of the user.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Shows a modal message box; flags combine MessageFlags. The details, when there are any,
    // stand below the text as the box's secondary text.
    virtual void messageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                            const QString &details = {}) = 0;

    // Runs a modal file dialog; the chosen files as full paths, none when the user cancels.
    virtual QStringList chooseFiles(QWidget *parent, const FileDialogOptions &options) = 0;

    // Asks the desktop to open a web address; false when it could not.
    virtual bool openUrl(const QUrl &url) = 0;

    // Shows one of the program's own windows modally, until the user closes it.
    virtual void showModal(QDialog &dialog) = 0;
};

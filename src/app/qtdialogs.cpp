#include "qtdialogs.h"

#include "filedialogfilter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                           const QString &details)
{
    const QMessageBox::Icon icon = (flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(details);
    box.exec();
}

QStringList QtDialogs::chooseFiles(QWidget *parent, const FileDialogOptions &options)
{
    QFileDialog dialog(parent);
    dialog.setViewMode(QFileDialog::Detail);
    // The descriptions already name their patterns, so the patterns are not shown twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(kez::qtNameFilters(options.filter));
    switch (options.mode) {
    case FileDialogOptions::Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogOptions::Mode::OpenOne:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogOptions::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(options.defaultSuffix);
        break;
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void QtDialogs::showModal(QDialog &dialog)
{
    dialog.exec();
}

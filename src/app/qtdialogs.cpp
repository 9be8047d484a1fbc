#include "qtdialogs.h"

#include "filedialogfilter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

void QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &caption, int flags)
{
    const QMessageBox::Icon icon = (flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QStringList QtDialogs::chooseFiles(QWidget *parent, const FileDialogSpec &spec)
{
    QFileDialog dialog(parent);
    dialog.setViewMode(QFileDialog::Detail);
    // The descriptions already name their patterns, so the patterns are not shown twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(kez::qtNameFilters(spec.filter));
    switch (spec.mode) {
    case FileDialogSpec::Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogSpec::Mode::OpenOne:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogSpec::Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(spec.defaultSuffix);
        break;
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

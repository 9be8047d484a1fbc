#include "qtdialogs.h"

#include "filedialogfilter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTreeView>

#include <algorithm>

namespace {

// Wide enough for the detail view's name, size, type and date columns side by side.
constexpr QSize usefulSize(960, 600);

// A file dialog whose multiple choice takes names that do not exist yet: a list of photos may
// name files still to come. A folder chosen or typed, alone or among other names, is opened, as
// in any file dialog, and never chosen as a photo.
class PhotoFileDialog final : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (fileMode() != ExistingFiles || chosen.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const auto folder =
            std::ranges::find_if(chosen, [](const QString &path) { return QFileInfo(path).isDir(); });
        if (folder == chosen.end()) {
            QDialog::accept();
            return;
        }
        setDirectory(*folder);
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->clear();
    }
};

// Qt's detail view starts with columns too narrow for what they hold ("1,0...tes",
// "15 Dec...:40:44"): each is made wide enough for its longest usual text, and the name takes
// the rest.
void widenColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QFontMetrics metrics(view->font());
    const int padding = 4 * metrics.averageCharWidth();
    const QDateTime longDate(QDate(2026, 12, 28), QTime(23, 58, 58));
    const QStringList longest{QStringLiteral("1,023.9 MiB"), QStringLiteral("JPEG image"),
                              QLocale::system().toString(longDate, QLocale::ShortFormat)};
    QHeaderView *header = view->header();
    // Less what the side bar and the frame take.
    int rest = dialog.width() - 180;
    for (int column = 1; column <= longest.size(); ++column) {
        const int width = metrics.horizontalAdvance(longest[column - 1]) + padding;
        header->resizeSection(column, width);
        rest -= width;
    }
    header->resizeSection(0, std::max(rest, header->sectionSize(0)));
}

// Qt's dialog looks at the typed path on the window's thread for every character typed: to select
// it in the view and to judge its OK button (a look at the dialog's folder joined to the text, and
// at each folder of the path it does not know yet), and its file model adds every folder it lists
// to a watcher, which looks at it on the window's thread too. On a share that stalls a second a
// look, typing a path there froze the window for a minute. The view and the completion go on
// (the model lists folders on Qt's own worker, no longer watching them change while the dialog
// is up), the OK button goes by the text alone, and the names typed are looked at once, when they
// are chosen: Qt's accept() then says that a list file is not there, or asks before a list saved
// replaces a file, and "Add images..." takes names that do not exist.
void typeWithoutLooking(QFileDialog &dialog)
{
    // Before the dialog lists its first folder, so that no folder is watched.
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        model->setOption(QFileSystemModel::DontWatchForChanges);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!name || !buttons)
        return;
    // The two slots Qt connects by name; should a later Qt rename them, disconnecting only warns,
    // and tst_qtdialogs counts the looks again.
    QObject::disconnect(name, SIGNAL(textChanged(QString)), &dialog, SLOT(_q_autoCompleteFileName(QString)));
    QObject::disconnect(name, SIGNAL(textChanged(QString)), &dialog, SLOT(_q_updateOkButton()));
    // Looked for at each change: the dialog makes its button anew when its mode is set.
    QObject::connect(name, &QLineEdit::textChanged, &dialog, [&dialog, buttons](const QString &text) {
        const bool saving = dialog.acceptMode() == QFileDialog::AcceptSave;
        if (QPushButton *ok = buttons->button(saving ? QDialogButtonBox::Save : QDialogButtonBox::Open))
            ok->setEnabled(!text.trimmed().isEmpty());
    });
}

} // namespace

QtDialogs::QtDialogs()
{
    // Qt's file dialogs read and write their history in the user's "QtProject" settings; a
    // folder that can never be created keeps them from reading or writing anything there.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/kez-photo-voreruz"));
}

void QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                           const QString &details)
{
    const QMessageBox::Icon icon = (flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(details);
    box.exec();
}

std::unique_ptr<QFileDialog> QtDialogs::fileDialog(QWidget *parent, const FileDialogOptions &options) const
{
    auto dialog = std::make_unique<PhotoFileDialog>(parent);
    // Qt's own dialog, whose state can be kept for the run, and which the desktop's native one
    // would not let take names that do not exist.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    typeWithoutLooking(*dialog);
    if (!m_state.isEmpty())
        dialog->restoreState(m_state);
    dialog->setViewMode(QFileDialog::Detail);
    // The descriptions already name their patterns, so the patterns are not shown twice.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(kez::qtNameFilters(options.filter));
    if (!options.folder.isEmpty())
        dialog->setDirectory(options.folder);
    switch (options.mode) {
    case FileDialogOptions::Mode::OpenMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogOptions::Mode::OpenOne:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogOptions::Mode::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(options.defaultSuffix);
        break;
    }
    QSize size = m_size.isValid() ? m_size : usefulSize;
    if (const QScreen *screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableSize());
    dialog->resize(size);
    if (m_state.isEmpty())
        widenColumns(*dialog);
    return dialog;
}

void QtDialogs::remember(const QFileDialog &dialog)
{
    m_state = dialog.saveState();
    m_size = dialog.size();
}

QStringList QtDialogs::chooseFiles(QWidget *parent, const FileDialogOptions &options)
{
    const std::unique_ptr<QFileDialog> dialog = fileDialog(parent, options);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    remember(*dialog);
    return accepted ? dialog->selectedFiles() : QStringList();
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void QtDialogs::showModal(QDialog &dialog)
{
    dialog.exec();
}

#include "UnitPrinc.h"

#include "UnitSobre.h"
#include "failure.h"
#include "handlerguard.h"
#include "listfile.h"
#include "pathrules.h"
#include "picturereader.h"
#include "programinfo.h"
#include "ui_UnitPrinc.h"
#include "weblinks.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>

#include <exception>

namespace {

const QString listFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*)|*");
const QString imageFilter =
    QStringLiteral("Image files (JPEG, BMP ou PNG)|*.jpg;*.jpeg;*.bmp;*.png|All files (warning!)|*");

// Flips an option and its check mark together; gives the option's new value.
bool toggleOption(bool &option, QAction *item)
{
    option = !option;
    item->setChecked(option);
    return option;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

TfrmKezRenomeia::TfrmKezRenomeia(Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TfrmKezRenomeia>())
    , m_dialogs(dialogs)
    , abreMulti{FileDialogOptions::Mode::OpenMany, {}, {}}
    , abre{FileDialogOptions::Mode::OpenOne, listFilter, {}}
    , salva{FileDialogOptions::Mode::Save, listFilter, QStringLiteral("txt")}
{
    ui->setupUi(this);
    // The list keeps its width when the window grows; the picture takes the extra room.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    ui->Splitter1->setSizes({ui->img->width(), ui->lista->width()});
    move(screen()->availableGeometry().center() - rect().center());
    wire();
    FormCreate();
    FormSobre = new TFormSobre(m_dialogs, this);
    // The item for the second site is captioned with that site's domain name.
    ui->MenuItem11->setText(weblinks::secondSite.host());
}

TfrmKezRenomeia::~TfrmKezRenomeia() = default;

template <typename Handler> auto TfrmKezRenomeia::guarded(Handler handler)
{
    return [this, handler] { guard([this, handler] { (this->*handler)(); }); };
}

void TfrmKezRenomeia::wire()
{
    connect(ui->MenuItem13, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem13Click));
    connect(ui->btVai1, &QPushButton::clicked, this, guarded(&TfrmKezRenomeia::MenuItem13Click));
    connect(ui->MenuItem17, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem17Click));
    connect(ui->MenuItem16, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem16Click));
    connect(ui->MenuItem8, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem8Click));
    connect(ui->menuManterProporcao, &QAction::triggered, this,
            guarded(&TfrmKezRenomeia::menuManterProporcaoClick));
    connect(ui->menuAjustarImagem, &QAction::triggered, this,
            guarded(&TfrmKezRenomeia::menuAjustarImagemClick));
    connect(ui->menuExcluirDaListaAsProntas, &QAction::triggered, this,
            guarded(&TfrmKezRenomeia::menuExcluirDaListaAsProntasClick));
    connect(ui->menuTrocarEspacoPorSub, &QAction::triggered, this,
            guarded(&TfrmKezRenomeia::menuTrocarEspacoPorSubClick));
    // Only the user's moves reach this: the list's own operations keep it quiet.
    connect(ui->lista, &QListWidget::currentRowChanged, this, guarded(&TfrmKezRenomeia::listaClick));
    connect(ui->menuSobre, &QAction::triggered, this, guarded(&TfrmKezRenomeia::menuSobreClick));
    connect(ui->MenuItem3, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem3Click));
    connect(ui->MenuItem10, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem10Click));
    connect(ui->MenuItem11, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem11Click));
}

void TfrmKezRenomeia::FormCreate()
{
    setWindowTitle(applicationTitle);
    // Recorded before anything has had a chance to resize the window.
    m_minimumSize = size();
    // Qt paints every window through a backing store, so painting is double-buffered already.
    ui->menuManterProporcao->setChecked(m_options.keepAspect);
    ui->menuExcluirDaListaAsProntas->setChecked(m_options.dropRenamed);
    ui->menuTrocarEspacoPorSub->setChecked(m_options.underscore);
    ui->menuAjustarImagem->setChecked(m_options.fitToView);
}

void TfrmKezRenomeia::guard(const std::function<void()> &handler)
{
    runGuarded(handler, [this](const QString &message) { ApplicationProperties1Exception(message); });
}

void TfrmKezRenomeia::ApplicationProperties1Exception(const QString &message)
{
    m_dialogs.messageBox(this, message, QStringLiteral("Ops..."), MB_ICONERROR | MB_OK);
}

void TfrmKezRenomeia::MenuItem13Click()
{
    abreMulti.filter = imageFilter;
    const QStringList chosen = m_dialogs.chooseFiles(this, abreMulti);
    if (chosen.isEmpty())
        return;
    for (const QString &path : chosen) {
        if (!ListaContem(*ui->lista, path))
            ui->lista->append(path);
    }
    // Back to the first photo of the whole list, even when nothing new was added.
    ui->lista->setSelectionIndex(0);
    listaClick();
}

void TfrmKezRenomeia::FormDropFiles(const QStringList &fileNames)
{
    if (!fileNames.isEmpty())
        ui->lista->append(fileNames.first());
}

void TfrmKezRenomeia::MenuItem8Click()
{
    ui->lista->removeAll();
    LimpaTudo();
}

void TfrmKezRenomeia::MenuItem17Click()
{
    const QStringList chosen = m_dialogs.chooseFiles(this, salva);
    if (chosen.isEmpty())
        return;
    kez::writeListFile(chosen.first(), ui->lista->entries());
}

void TfrmKezRenomeia::MenuItem16Click()
{
    const QStringList chosen = m_dialogs.chooseFiles(this, abre);
    if (chosen.isEmpty())
        return;
    const QString &fileName = chosen.first();
    QStringList entries;
    try {
        entries = kez::readListFile(fileName);
    } catch (const kez::Failure &) {
        // A second try, for a file that another program held for a moment. Qt already hands
        // the name to the system in the system's own encoding, so there is no other name to try.
        entries = kez::readListFile(fileName);
    }
    ui->lista->replaceAll(entries);
    if (ui->lista->count() > 0) {
        ui->lista->setSelectionIndex(0);
        listaClick();
    }
}

void TfrmKezRenomeia::listaClick()
{
    const int selected = ui->lista->selectionIndex();
    if (selected < 0)
        return;
    const QString path = ui->lista->entryAt(selected);
    std::exception_ptr failure;
    try {
        ui->img->setPicture(kez::readPicture(path));
    } catch (...) {
        failure = std::current_exception();
    }
    // The boxes name the selected photo even when it cannot be shown, so it can still be renamed.
    m_currentPhotoPath = path;
    ui->nome->setText(kez::baseName(path));
    ui->extensao->setText(kez::extension(path));
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmKezRenomeia::LimpaTudo()
{
    ui->img->clearPicture();
    ui->nome->clear();
    ui->extensao->clear();
    m_currentPhotoPath.clear();
}

void TfrmKezRenomeia::menuManterProporcaoClick()
{
    ui->img->setProportional(toggleOption(m_options.keepAspect, ui->menuManterProporcao));
}

void TfrmKezRenomeia::menuAjustarImagemClick()
{
    ui->img->setStretch(toggleOption(m_options.fitToView, ui->menuAjustarImagem));
}

void TfrmKezRenomeia::menuExcluirDaListaAsProntasClick()
{
    toggleOption(m_options.dropRenamed, ui->menuExcluirDaListaAsProntas);
}

void TfrmKezRenomeia::menuTrocarEspacoPorSubClick()
{
    toggleOption(m_options.underscore, ui->menuTrocarEspacoPorSub);
}

void TfrmKezRenomeia::FormResize()
{
    // The window is set back after it has become smaller, one dimension at a time; declaring
    // a minimum to the window manager instead would stop the drag before it happens.
    if (height() < m_minimumSize.height())
        resize(width(), m_minimumSize.height());
    if (width() < m_minimumSize.width())
        resize(m_minimumSize.width(), height());
}

void TfrmKezRenomeia::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    guard([this] { FormResize(); });
}

void TfrmKezRenomeia::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmKezRenomeia::dropEvent(QDropEvent *event)
{
    const QStringList files = localFiles(event->mimeData());
    guard([this, &files] { FormDropFiles(files); });
    event->acceptProposedAction();
}

void TfrmKezRenomeia::menuSobreClick()
{
    FormSobre->setWindowTitle(windowTitle());
    FormSobre->setNameAndVersion(applicationTitle + u' ' + versionLabel);
    m_dialogs.showModal(*FormSobre);
}

// The web links only hand their address to the desktop: with no browser, nothing happens.
void TfrmKezRenomeia::MenuItem3Click()
{
    m_dialogs.openUrl(weblinks::helpPage);
}

void TfrmKezRenomeia::MenuItem10Click()
{
    m_dialogs.openUrl(weblinks::homePage);
}

void TfrmKezRenomeia::MenuItem11Click()
{
    m_dialogs.openUrl(weblinks::secondSite);
}

#include "UnitPrinc.h"

#include "UnitSobre.h"
#include "datesortcommand.h"
#include "droppedfiles.h"
#include "foreseenview.h"
#include "handlerguard.h"
#include "nameboxes.h"
#include "nameboxkeys.h"
#include "photolistview.h"
#include "photonavigation.h"
#include "programinfo.h"
#include "renamecommands.h"
#include "sessionmessages.h"
#include "trashcommand.h"
#include "ui_UnitPrinc.h"
#include "viewpictures.h"
#include "weblinks.h"

#include <QScreen>

#include <functional>
#include <utility>

TfrmKezRenomeia::TfrmKezRenomeia(Dialogs &dialogs, kez::FileOperations &files, QWidget *parent,
                                 kez::PicturePreloader::Reader readPhoto)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TfrmKezRenomeia>())
    , m_dialogs(dialogs)
    , m_fileDialogs(dialogs, this)
    , m_preloader(this, std::move(readPhoto))
    , m_session(files, &m_preloader)
{
    ui->setupUi(this);
    // The instructions, shown until the first photo replaces them, take longer to decode than
    // the rest of the window to build.
    ui->img->setPictureSoon(QStringLiteral(":/images/instructions.png"), foreseenDecodeTarget());
    ui->lista->follow(m_session.photos());
    // The list keeps its width when the window grows; the picture takes the extra room.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    ui->Splitter1->setSizes({ui->img->width(), ui->lista->width()});
    move(screen()->availableGeometry().center() - rect().center());
    // The first control of the tab order, ready for the first name.
    ui->nome->setFocus();
    const HandlerGuard guardHandler = [this](const std::function<void()> &handler) { guard(handler); };
    const auto tellUser = [this](const kez::UserMessage &message) { tell(message); };
    m_renames = std::make_unique<RenameCommands>(m_session, files, this, ui->menuUndoRename,
                                                 ui->menuRedoRename, guardHandler);
    new TrashCommand(ui->menuMoveToTrash, ui->lista, *m_renames, m_options, guardHandler);
    m_names = std::make_unique<NameBoxes>(ui->txtPrefixo, ui->nome, ui->txtSufixo, ui->extensao, files,
                                          m_session, *m_renames, guardHandler);
    m_pictures = std::make_unique<ViewPictures>(ui->img, m_session, m_preloader, guardHandler, tellUser);
    m_navigation = std::make_unique<PhotoNavigation>(ui->nome, m_session, *m_names, *m_pictures, guardHandler,
                                                     tellUser, [this] { PerguntaSeQuerAbrirPasta(); });
    m_reading = std::make_unique<ListReading>(ui->lista, m_session, guardHandler, tellUser);
    new DateSortCommand(ui->menuSortByDate, this, m_session, *m_reading, files, guardHandler);
    new FileDrops(
        this, {ui->nome, ui->extensao, ui->txtPrefixo, ui->txtSufixo},
        [this](const QStringList &files) { FormDropFiles(files); }, guardHandler, tellUser);
    wire();
    FormCreate();
    FormSobre = new TFormSobre(m_dialogs, guardHandler, this);
    // The item for the second site is captioned with that site's domain name.
    ui->MenuItem11->setText(weblinks::secondSite.host());
}

TfrmKezRenomeia::~TfrmKezRenomeia() = default;

void TfrmKezRenomeia::wire()
{
    using Handler = void (TfrmKezRenomeia::*)();
    const std::pair<QAction *, Handler> items[] = {
        {ui->MenuItem13, &TfrmKezRenomeia::MenuItem13Click},
        {ui->MenuItem17, &TfrmKezRenomeia::MenuItem17Click},
        {ui->MenuItem16, &TfrmKezRenomeia::MenuItem16Click},
        {ui->MenuItem8, &TfrmKezRenomeia::MenuItem8Click},
        {ui->menuManterProporcao, &TfrmKezRenomeia::menuManterProporcaoClick},
        {ui->menuAjustarImagem, &TfrmKezRenomeia::menuAjustarImagemClick},
        {ui->menuExcluirDaListaAsProntas, &TfrmKezRenomeia::menuExcluirDaListaAsProntasClick},
        {ui->menuTrocarEspacoPorSub, &TfrmKezRenomeia::menuTrocarEspacoPorSubClick},
        {ui->menuRenomearCompanheiros, &TfrmKezRenomeia::menuRenomearCompanheirosClick},
        {ui->menuDetalhesDaFoto, &TfrmKezRenomeia::menuDetalhesDaFotoClick},
        {ui->menuUndoRename, &TfrmKezRenomeia::menuUndoRenameClick},
        {ui->menuRedoRename, &TfrmKezRenomeia::menuRedoRenameClick},
        {ui->menuSobre, &TfrmKezRenomeia::menuSobreClick},
        {ui->MenuItem3, &TfrmKezRenomeia::MenuItem3Click},
        {ui->MenuItem10, &TfrmKezRenomeia::MenuItem10Click},
        {ui->MenuItem11, &TfrmKezRenomeia::MenuItem11Click},
    };
    for (const auto &[item, handler] : items)
        connect(item, &QAction::triggered, this, guarded(handler));
    const std::pair<QPushButton *, Handler> buttons[] = {
        {ui->btVai1, &TfrmKezRenomeia::MenuItem13Click},
        {ui->btVai, &TfrmKezRenomeia::btVaiClick},
        {ui->btPrev, &TfrmKezRenomeia::btPrevClick},
        {ui->btNext, &TfrmKezRenomeia::btNextClick},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, guarded(handler));
    m_navigation->follow(*m_reading, *m_renames);
    connect(m_reading.get(), &ListReading::listCommandsEnabled, this, &TfrmKezRenomeia::enableListCommands);
    const auto *keys = new NameBoxKeys(
        ui->nome, ui->menuUndoRename, ui->menuRedoRename, m_names->completion(),
        [this](int key) { guard([&] { nomeKeyDown(key); }); },
        [this](QChar typed) { return nomeKeyPress(typed); });
    m_closer = std::make_unique<CloserLook>(ui->img, keys, *m_names, m_session, m_preloader);
    // Only the user's choices reach this: the list's own operations keep it quiet.
    connect(ui->lista, &PhotoListView::chosen, this, [this] {
        guard([this] {
            m_session.select(ui->lista->selectedRow());
            listaClick();
        });
    });
}

void TfrmKezRenomeia::FormCreate()
{
    setWindowTitle(applicationTitle);
    // Recorded before anything has had a chance to resize the window.
    m_minimumSize = size();
    // Qt paints every window through a backing store, so painting is double-buffered already.
    m_optionItems = std::make_unique<OptionItems>(
        m_options, std::initializer_list<OptionItems::Item>{
                       {&RunOptions::keepAspect, ui->menuManterProporcao},
                       {&RunOptions::fitToView, ui->menuAjustarImagem},
                       {&RunOptions::dropRenamed, ui->menuExcluirDaListaAsProntas},
                       {&RunOptions::underscore, ui->menuTrocarEspacoPorSub},
                       {&RunOptions::companions, ui->menuRenomearCompanheiros},
                       {&RunOptions::details, ui->menuDetalhesDaFoto},
                   });
}

void TfrmKezRenomeia::guard(const std::function<void()> &handler)
{
    runGuarded(handler, std::bind_front(&TfrmKezRenomeia::ApplicationProperties1Exception, this));
}

void TfrmKezRenomeia::ApplicationProperties1Exception(const QString &message, const QString &details)
{
    tell({kez::problemCaption({.reason = kez::Reason::Unexpected}), message, details});
}

void TfrmKezRenomeia::MenuItem13Click()
{
    const QStringList chosen = m_fileDialogs.images(currentPhotoPath());
    if (!chosen.isEmpty())
        addImages(chosen);
}

void TfrmKezRenomeia::addImages(const QStringList &chosen)
{
    m_session.add(chosen);
    // Back to the first photo of the whole list, even when nothing new was added.
    m_navigation->showFirst();
}

void TfrmKezRenomeia::FormDropFiles(const QStringList &fileNames)
{
    if (!fileNames.isEmpty())
        m_session.drop(fileNames.first());
}

void TfrmKezRenomeia::MenuItem8Click()
{
    m_reading->stop();
    m_session.clear();
    LimpaTudo();
}

void TfrmKezRenomeia::MenuItem17Click()
{
    const QString chosen = m_fileDialogs.listToSave(currentPhotoPath());
    // Written on a worker as the list stands now; a failure is told when it comes.
    if (!chosen.isEmpty())
        m_saver.save(chosen, m_session.list().snapshot(), [this](const std::optional<kez::Problem> &problem) {
            if (problem)
                guard([&] { tell(kez::messageFor(*problem)); });
        });
}

void TfrmKezRenomeia::MenuItem16Click()
{
    const QString chosen = m_fileDialogs.listToLoad(currentPhotoPath());
    if (!chosen.isEmpty())
        loadList(chosen);
}

void TfrmKezRenomeia::loadList(const QString &fileName, const std::function<void()> &then)
{
    m_reading->loadList(fileName, then);
}

void TfrmKezRenomeia::enableListCommands(bool enabled)
{
    for (QAction *item : {ui->MenuItem13, ui->MenuItem17})
        item->setEnabled(enabled);
    ui->btVai1->setEnabled(enabled);
    setAcceptDrops(enabled);
}

void TfrmKezRenomeia::listaClick()
{
    m_navigation->showSelected();
}

void TfrmKezRenomeia::tell(const kez::UserMessage &message)
{
    m_dialogs.messageBox(this, message.text, message.caption, MB_ICONERROR | MB_OK, message.details);
}

void TfrmKezRenomeia::btPrevClick()
{
    VaiPraFoto(-1, false);
}

void TfrmKezRenomeia::btNextClick()
{
    VaiPraFoto(1, false);
}

void TfrmKezRenomeia::VaiPraFoto(int step, bool focusName)
{
    m_navigation->moveBy(step, focusName);
}

void TfrmKezRenomeia::openFromCommandLine(const QByteArray &listFile, const QList<QByteArray> &paths)
{
    m_reading->openFromCommandLine(listFile, paths);
}

void TfrmKezRenomeia::PerguntaSeQuerAbrirPasta()
{
    m_dialogs.messageBox(this, tr("Done:)"), windowTitle(), MB_OK);
}

void TfrmKezRenomeia::btVaiClick()
{
    m_renames->rename(m_names->typed(), m_options.dropRenamed, m_options.companionFiles());
}

void TfrmKezRenomeia::menuUndoRenameClick()
{
    m_renames->undo();
}

void TfrmKezRenomeia::menuRedoRenameClick()
{
    m_renames->redo(m_options.dropRenamed);
}

void TfrmKezRenomeia::setSelectionIndex(qsizetype position)
{
    m_session.select(position);
}

void TfrmKezRenomeia::nomeKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ui->btVai->click();
}

QChar TfrmKezRenomeia::nomeKeyPress(QChar key) const
{
    return m_options.underscore && key == u' ' ? QChar(u'_') : key;
}

void TfrmKezRenomeia::LimpaTudo()
{
    m_navigation->clear();
}

// The view is redrawn at once by the new rule. The pictures are then decoded again for it on
// the side, and the one on view is replaced when that is done.
void TfrmKezRenomeia::menuManterProporcaoClick()
{
    ui->img->setProportional(m_optionItems->toggle(&RunOptions::keepAspect));
    m_pictures->preloadNeighbours();
}

void TfrmKezRenomeia::menuAjustarImagemClick()
{
    ui->img->setStretch(m_optionItems->toggle(&RunOptions::fitToView));
    m_pictures->preloadNeighbours();
}

// The photo's details put in the prefix and suffix are spelled with underscores as typed spaces are.
void TfrmKezRenomeia::menuTrocarEspacoPorSubClick()
{
    m_optionItems->toggle(&RunOptions::underscore);
    m_names->setDetails(detailWords(m_options));
}

void TfrmKezRenomeia::menuRenomearCompanheirosClick()
{
    m_names->setCompanions(m_optionItems->toggle(&RunOptions::companions));
}

void TfrmKezRenomeia::menuDetalhesDaFotoClick()
{
    m_optionItems->toggle(&RunOptions::details);
    m_names->setDetails(detailWords(m_options));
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

void TfrmKezRenomeia::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_pictures->followScreen(windowHandle());
}

void TfrmKezRenomeia::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    guard([this] { FormResize(); });
}

void TfrmKezRenomeia::menuSobreClick()
{
    FormSobre->showCentred(windowTitle(), applicationTitle + u' ' + versionLabel());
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

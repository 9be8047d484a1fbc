#include "UnitPrinc.h"

#include "UnitSobre.h"
#include "failure.h"
#include "filedialogfilter.h"
#include "finalnamehint.h"
#include "filemessages.h"
#include "handlerguard.h"
#include "listfile.h"
#include "photolistview.h"
#include "pathrules.h"
#include "photorename.h"
#include "picturereader.h"
#include "programinfo.h"
#include "ui_UnitPrinc.h"
#include "weblinks.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStringDecoder>
#include <QWindow>

#include <algorithm>

namespace {

const QString listFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*)|*");
const QString renameFailedMessage = QStringLiteral(
    "Não foi possível renomear! Verifique se você não digitou um nome de arquivo inválido (não pode "
    "usar barra nem dois pontos). Em alguns casos pode ser problema com caracteres em Unicode no "
    "caminho do arquivo.");
// The hint's line when Return found another file in place of the photo shown, and showed it.
const QString lookAgainLine =
    QStringLiteral("This is another file than the one shown: look again and press Return");

// The file name part of a path, as the user knows the photo.
QString fileNameOf(const QString &path)
{
    return path.sliced(kez::folderPart(path).size());
}

// A picture that cannot be shown, and which file that is when the message does not say.
kez::Failure pictureFailure(const QString &path, const QString &message)
{
    return kez::Failure(message, message.contains(path) ? QString() : path);
}

// Flips an option and its check mark together; gives the option's new value.
bool toggleOption(bool &option, QAction *item)
{
    option = !option;
    item->setChecked(option);
    return option;
}

// The local files among the dropped addresses. A file name that is not valid UTF-8 reaches Qt
// with U+FFFD in place of its bad bytes, a text that could name another file: such a file is
// refused rather than added.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString path = utf8.decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (utf8.hasError())
            throw kez::Failure(QStringLiteral("Unable to add \"%1\": its name is not valid UTF-8").arg(path));
        files.append(url.toLocalFile());
    }
    return files;
}

// Where a file dialog opens: the first folder known, else where the run's last one was left.
QString dialogFolder(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first;
}

bool hasLocalFiles(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return std::ranges::any_of(urls, &QUrl::isLocalFile);
}

} // namespace

TfrmKezRenomeia::TfrmKezRenomeia(Dialogs &dialogs, kez::FileOperations &files, QWidget *parent,
                                 kez::PicturePreloader::Reader readPhoto)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TfrmKezRenomeia>())
    , m_dialogs(dialogs)
    , m_files(files)
    , abreMulti{FileDialogOptions::Mode::OpenMany, {}, {}, {}}
    , abre{FileDialogOptions::Mode::OpenOne, listFilter, {}, {}}
    , salva{FileDialogOptions::Mode::Save, listFilter, QStringLiteral("txt"), {}}
    , m_pictures(this, std::move(readPhoto))
    , m_finalNames(files)
{
    ui->setupUi(this);
    ui->lista->setModel(&m_photos);
    // Ctrl+Shift+Z redoes as in most programs, Ctrl+Y as on Windows.
    ui->menuRedoRename->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    updateUndoItems();
    // The list keeps its width when the window grows; the picture takes the extra room.
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    ui->Splitter1->setSizes({ui->img->width(), ui->lista->width()});
    move(screen()->availableGeometry().center() - rect().center());
    // A file dropped on an edit box goes to the photo list, as anywhere on the window, instead
    // of putting its path text into the box.
    for (QLineEdit *box : {ui->nome, ui->extensao, ui->txtPrefixo, ui->txtSufixo})
        box->setAcceptDrops(false);
    // The first control of the tab order, ready for the first name.
    ui->nome->setFocus();
    m_finalNameHint = new FinalNameHint(ui->nome);
    wire();
    FormCreate();
    FormSobre = new TFormSobre(
        m_dialogs, [this](const std::function<void()> &handler) { guard(handler); }, this);
    // The item for the second site is captioned with that site's domain name.
    ui->MenuItem11->setText(weblinks::secondSite.host());
}

TfrmKezRenomeia::~TfrmKezRenomeia()
{
    // The focus leaves the window's boxes while QWidget's destructor closes it, after this
    // window's own part, which the watch would reach, is gone.
    disconnect(m_focusWatch);
}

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
    connect(ui->btVai, &QPushButton::clicked, this, guarded(&TfrmKezRenomeia::btVaiClick));
    connect(ui->btPrev, &QPushButton::clicked, this, guarded(&TfrmKezRenomeia::btPrevClick));
    connect(ui->btNext, &QPushButton::clicked, this, guarded(&TfrmKezRenomeia::btNextClick));
    ui->nome->installEventFilter(this);
    // Only the user's choices reach this: the list's own operations keep it quiet.
    connect(ui->lista, &PhotoListView::chosen, this, [this] {
        guard([this] {
            m_photos.select(ui->lista->selectedRow());
            listaClick();
        });
    });
    connect(ui->menuUndoRename, &QAction::triggered, this, guarded(&TfrmKezRenomeia::menuUndoRenameClick));
    connect(ui->menuRedoRename, &QAction::triggered, this, guarded(&TfrmKezRenomeia::menuRedoRenameClick));
    connect(ui->menuSobre, &QAction::triggered, this, guarded(&TfrmKezRenomeia::menuSobreClick));
    connect(ui->MenuItem3, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem3Click));
    connect(ui->MenuItem10, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem10Click));
    connect(ui->MenuItem11, &QAction::triggered, this, guarded(&TfrmKezRenomeia::MenuItem11Click));
    connect(&m_pictures, &kez::PicturePreloader::decoded, this,
            [this](const QString &path, const kez::Decoded &decoded) {
                guard([&] { pictureDecoded(path, decoded); });
            });
    for (QLineEdit *box : {ui->nome, ui->extensao, ui->txtPrefixo, ui->txtSufixo})
        connect(box, &QLineEdit::textChanged, this, guarded(&TfrmKezRenomeia::refreshFinalName));
    connect(&m_finalNames, &kez::FinalNamePreview::answered, this,
            [this](const kez::RenameResult &planned) { guard([&] { showFinalName(planned); }); });
    // The folder may change while a name is typed: the answer follows it while a box of the name
    // has the focus.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        guard([&] {
            const QList<QWidget *> nameBoxes{ui->nome, ui->extensao, ui->txtPrefixo, ui->txtSufixo};
            m_finalNames.follow(nameBoxes.contains(now));
        });
    });
    // A new size of the view has the pictures decoded for it once the user stops resizing;
    // meanwhile the view scales the picture it has.
    m_resizeSettles.setSingleShot(true);
    m_resizeSettles.setInterval(150);
    connect(&m_resizeSettles, &QTimer::timeout, this, guarded(&TfrmKezRenomeia::preloadNeighbours));
    connect(ui->img, &ImageView::resized, &m_resizeSettles, qOverload<>(&QTimer::start));
    // The window's screen is watched from its first showing on, when the window system has it.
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
    runGuarded(handler, [this](const QString &message, const QString &details) {
        ApplicationProperties1Exception(message, details);
    });
}

void TfrmKezRenomeia::ApplicationProperties1Exception(const QString &message, const QString &details)
{
    m_dialogs.messageBox(this, message, QStringLiteral("Ops..."), MB_ICONERROR | MB_OK, details);
}

void TfrmKezRenomeia::MenuItem13Click()
{
    abreMulti.filter = kez::imageFilter();
    abreMulti.folder = dialogFolder(kez::folderPart(m_currentPhotoPath), m_listFolder);
    const QStringList chosen = m_dialogs.chooseFiles(this, abreMulti);
    if (!chosen.isEmpty())
        addImages(chosen);
}

void TfrmKezRenomeia::addImages(const QStringList &chosen)
{
    m_photos.appendNotListed(chosen);
    // Back to the first photo of the whole list, even when nothing new was added.
    setSelectionIndex(0);
    listaClick();
}

void TfrmKezRenomeia::FormDropFiles(const QStringList &fileNames)
{
    if (!fileNames.isEmpty())
        m_photos.append({fileNames.first()});
}

void TfrmKezRenomeia::MenuItem8Click()
{
    stopLoadingList();
    m_photos.clear();
    LimpaTudo();
}

void TfrmKezRenomeia::MenuItem17Click()
{
    salva.folder = dialogFolder(m_listFolder, kez::folderPart(m_currentPhotoPath));
    const QStringList chosen = m_dialogs.chooseFiles(this, salva);
    if (chosen.isEmpty())
        return;
    m_listFolder = kez::folderPart(chosen.first());
    m_photos.list().saveListFile(chosen.first());
}

void TfrmKezRenomeia::MenuItem16Click()
{
    abre.folder = dialogFolder(m_listFolder, kez::folderPart(m_currentPhotoPath));
    const QStringList chosen = m_dialogs.chooseFiles(this, abre);
    if (chosen.isEmpty())
        return;
    m_listFolder = kez::folderPart(chosen.first());
    loadList(chosen.first());
}

void TfrmKezRenomeia::loadList(const QString &fileName, const std::function<void()> &then)
{
    enableListCommands(false);
    m_lists.load(fileName, [this, then](kez::ListLoader::Outcome outcome) {
        enableListCommands(true);
        guard([&] { takeLoadedList(std::move(outcome)); });
        if (then)
            guard(then);
    });
}

void TfrmKezRenomeia::takeLoadedList(kez::ListLoader::Outcome outcome)
{
    if (const auto *failure = std::get_if<kez::Failure>(&outcome))
        throw *failure;
    m_photos.replace(std::get<kez::PhotoList>(std::move(outcome)));
    if (m_photos.list().isEmpty()) {
        preloadNeighbours();
        return;
    }
    setSelectionIndex(0);
    listaClick();
}

void TfrmKezRenomeia::enableListCommands(bool enabled)
{
    for (QAction *item : {ui->MenuItem13, ui->MenuItem17})
        item->setEnabled(enabled);
    ui->btVai1->setEnabled(enabled);
    setAcceptDrops(enabled);
    // The list box says that another list is on its way; its own entries stay at hand.
    if (enabled)
        ui->lista->viewport()->unsetCursor();
    else
        ui->lista->viewport()->setCursor(Qt::BusyCursor);
}

void TfrmKezRenomeia::stopLoadingList()
{
    m_lists.abandon();
    enableListCommands(true);
}

void TfrmKezRenomeia::listaClick()
{
    const qsizetype selected = selectionIndex();
    if (selected < 0)
        return;
    // The boxes name the selected photo even when it cannot be shown, so it can still be renamed.
    m_currentPhotoPath = m_photos.list().text(selected);
    m_currentNamesFile = m_photos.list().namesFile(selected);
    ui->nome->setText(kez::baseName(m_currentPhotoPath));
    ui->extensao->setText(kez::extension(m_currentPhotoPath));
    // Also when the boxes kept their texts: the folder may have changed.
    refreshFinalName();
    showCurrentPicture();
}

void TfrmKezRenomeia::showCurrentPicture()
{
    const std::optional<QString> failure = putUpCurrentPicture();
    preloadNeighbours();
    if (failure)
        throw pictureFailure(m_currentPhotoPath, *failure);
}

std::optional<QString> TfrmKezRenomeia::putUpCurrentPicture()
{
    m_awaited.reset();
    if (!m_currentNamesFile) {
        // Whatever file bears the entry's text, it is not the one its list line named.
        present(m_currentPhotoPath, {{}, std::nullopt, {}, kez::unableToOpen(m_currentPhotoPath)});
        return kez::unableToOpen(m_currentPhotoPath);
    }
    const std::optional<kez::Decoded> ready = m_pictures.ready(m_currentPhotoPath);
    if (!ready) {
        m_shown.reset();
        ui->img->awaitPicture();
        m_awaited = Awaited{m_currentPhotoPath, m_reportDisplayFailures};
        m_pictures.request(m_currentPhotoPath, decodeTarget());
        return std::nullopt;
    }
    present(m_currentPhotoPath, *ready);
    return ready->shows() ? std::nullopt : std::optional(ready->failure);
}

void TfrmKezRenomeia::present(const QString &path, const kez::Decoded &decoded)
{
    m_shown = Shown{path, decoded.stamp};
    if (decoded.shows())
        ui->img->setPicture(decoded.picture);
    else
        ui->img->showNotice(QStringLiteral("This photo cannot be shown"));
}

kez::NewName TfrmKezRenomeia::typedName() const
{
    return {ui->txtPrefixo->text(), ui->nome->text(), ui->txtSufixo->text(), ui->extensao->text()};
}

void TfrmKezRenomeia::refreshFinalName()
{
    const kez::NewName name = typedName();
    // An answer to an earlier question would be stale: nothing is shown until this one's comes.
    m_finalNames.forget();
    if (m_lookAgainAt != m_currentPhotoPath)
        m_lookAgainAt.clear();
    const QString refused = kez::refusalHint(name);
    m_finalNameHint->showHint(m_lookAgainAt.isEmpty() ? refused : lookAgainLine);
    if (refused.isEmpty() && !m_currentPhotoPath.isEmpty() && m_currentNamesFile && !name.name.isEmpty())
        m_finalNames.ask(m_currentPhotoPath, name);
}

void TfrmKezRenomeia::showFinalName(const kez::RenameResult &planned)
{
    if (!m_lookAgainAt.isEmpty())
        m_finalNameHint->showHint(lookAgainLine);
    else if (planned.renamed())
        m_finalNameHint->showHint(QStringLiteral("→ ") + fileNameOf(planned.newPath));
    else
        m_finalNameHint->showHint(planned.reason);
}

bool TfrmKezRenomeia::replacedSinceShown() const
{
    if (!m_shown || m_shown->path != m_currentPhotoPath || !m_shown->stamp)
        return false;
    // Another file, not the same one touched, edited or linked: that the picture shown is stale
    // matters to the view, not to which file the name was typed for.
    const std::optional<kez::FileIdentity> now = kez::fileIdentity(m_currentPhotoPath);
    return now && *now != m_shown->stamp->identity();
}

kez::DecodeTarget TfrmKezRenomeia::decodeTarget() const
{
    // Until the window is shown its view has no size; no view it gets is larger than the screen.
    const QScreen *on = screen();
    const kez::ViewSize view = ui->img->isVisible() ? ui->img->viewSize()
                                                    : kez::ViewSize{on->size(), on->devicePixelRatio()};
    return {view, {m_options.fitToView, m_options.keepAspect}};
}

void TfrmKezRenomeia::preloadNeighbours()
{
    m_pictures.keepOnly(m_photos.list().neighbours(), decodeTarget());
}

void TfrmKezRenomeia::pictureDecoded(const QString &path, const kez::Decoded &decoded)
{
    if (m_awaited && m_awaited->path == path) {
        // Read before the file changed, was replaced or went: the view waits for it as it is now.
        if (decoded.stamp != kez::fileStamp(path)) {
            m_pictures.request(path, decodeTarget());
            return;
        }
        const bool report = m_awaited->reportFailure;
        m_awaited.reset();
        present(path, decoded);
        // Its neighbours are decoded next, and the photo itself again if the view changed meanwhile.
        preloadNeighbours();
        if (report && !decoded.shows())
            throw pictureFailure(path, decoded.failure);
        return;
    }
    // Decoded again for the view's new size, screen or options, the photo on view is shown
    // sharper, provided that it comes from the same file as the picture shown.
    if (m_shown && m_shown->path == path && ui->img->hasPicture() && decoded.shows() &&
        decoded.stamp == m_shown->stamp && decoded.target == decodeTarget())
        ui->img->setPicture(decoded.picture);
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
    const std::optional<kez::PhotoList::Move> move = m_photos.list().move(step);
    if (!move)
        return;
    if (move->reachedEnd)
        PerguntaSeQuerAbrirPasta();
    setSelectionIndex(move->position);
    // Shown again even when the selection stayed, so the photo is read afresh.
    listaClick();
    if (focusName)
        prepareNameBox();
}

void TfrmKezRenomeia::prepareNameBox()
{
    ui->nome->selectAll();
    ui->nome->setFocus();
}

void TfrmKezRenomeia::openFromCommandLine(const QString &listFile, const QStringList &photos,
                                          const QStringList &problems)
{
    const auto openPhotos = [this, photos, problems] {
        guard([&] {
            if (!photos.isEmpty())
                addImages(photos);
            prepareNameBox();
        });
        if (!problems.isEmpty()) {
            ApplicationProperties1Exception(QStringLiteral("Some of the files given could not be opened"),
                                            problems.join(u'\n'));
        }
    };
    if (listFile.isEmpty())
        openPhotos();
    else
        loadList(listFile, openPhotos);
}

void TfrmKezRenomeia::PerguntaSeQuerAbrirPasta()
{
    m_dialogs.messageBox(this, QStringLiteral("Done:)"), windowTitle(), MB_OK);
}

void TfrmKezRenomeia::btVaiClick()
{
    if (selectionIndex() < 0 || ui->nome->text().isEmpty())
        return;
    if (!m_lookAgainAt.isEmpty()) {
        m_lookAgainAt.clear();
        refreshFinalName();
    }
    if (replacedSinceShown()) {
        // The name was typed for the picture on view, not for the file that has taken its place:
        // that is shown instead, the hint says why, the boxes keep what was typed, and Return
        // renames it.
        m_lookAgainAt = m_currentPhotoPath;
        m_finalNameHint->showHint(lookAgainLine);
        showCurrentPicture();
        return;
    }
    const kez::RenameResult renamed =
        m_currentNamesFile ? kez::renamePhoto(m_files, m_currentPhotoPath, typedName())
                           : kez::RenameResult{{},
                                               QStringLiteral("Its list line names no file: it is not UTF-8, "
                                                              "or too long to be a path")};
    if (!renamed.renamed()) {
        m_dialogs.messageBox(this, renameFailedMessage, QStringLiteral("Erro"), MB_ICONERROR | MB_OK,
                             renamed.reason);
        return;
    }
    kez::RenameRecord record{m_currentPhotoPath, renamed.newPath, kez::fileIdentity(renamed.newPath),
                             std::nullopt};
    const std::optional<kez::PhotoList::AfterRename> after = takeOutRenamed(record.formerPath);
    record.removed = after ? after->removed : std::nullopt;
    m_history.push(std::move(record));
    updateUndoItems();
    moveOnAfterRename(after);
}

std::optional<kez::PhotoList::AfterRename> TfrmKezRenomeia::takeOutRenamed(const QString &formerPath)
{
    if (!m_options.dropRenamed)
        return std::nullopt;
    return m_photos.removeRenamed(formerPath);
}

void TfrmKezRenomeia::moveOnAfterRename(const std::optional<kez::PhotoList::AfterRename> &after)
{
    if (!after) {
        VaiPraFoto(1, true);
        return;
    }
    if (after->emptied) {
        LimpaTudo();
        PerguntaSeQuerAbrirPasta();
        return;
    }
    // The photo is renamed; what follows only moves the list on, so a photo that will not show
    // must not make it look as if the rename had failed.
    const QScopedValueRollback quiet(m_reportDisplayFailures, false);
    ui->lista->selectRow(int(selectionIndex()));
    try {
        VaiPraFoto(after->step, true);
    } catch (const kez::Failure &) {
    }
}

void TfrmKezRenomeia::menuUndoRenameClick()
{
    const kez::RenameRecord *last = m_history.toUndo();
    if (!last)
        return;
    kez::RenameRecord record = *last;
    const kez::RenameResult back =
        kez::renameExactly(m_files, record.newPath, record.formerPath, record.identity);
    if (!back.renamed()) {
        m_dialogs.messageBox(this, QStringLiteral("The rename of %1 cannot be undone").arg(fileNameOf(record.newPath)),
                             QStringLiteral("Ops..."), MB_ICONERROR | MB_OK, back.reason);
        return;
    }
    record.identity = kez::fileIdentity(record.formerPath);
    // Its entry goes back where it was; one that stayed in the list names the photo again.
    std::optional<qsizetype> position = record.removed ? m_photos.restore(*record.removed) : std::nullopt;
    if (!position)
        position = m_photos.list().findFirst(record.formerPath);
    if (*position < 0) {
        m_photos.append({record.formerPath});
        position = m_photos.list().count() - 1;
    }
    record.removed.reset();
    m_history.undone(std::move(record));
    updateUndoItems();
    setSelectionIndex(*position);
    VaiPraFoto(0, true);
}

void TfrmKezRenomeia::menuRedoRenameClick()
{
    const kez::RenameRecord *last = m_history.toRedo();
    if (!last)
        return;
    kez::RenameRecord record = *last;
    const kez::RenameResult again =
        kez::renameExactly(m_files, record.formerPath, record.newPath, record.identity);
    if (!again.renamed()) {
        m_dialogs.messageBox(this,
                             QStringLiteral("The rename of %1 cannot be made again").arg(fileNameOf(record.formerPath)),
                             QStringLiteral("Ops..."), MB_ICONERROR | MB_OK, again.reason);
        return;
    }
    record.identity = kez::fileIdentity(record.newPath);
    const std::optional<kez::PhotoList::AfterRename> after = takeOutRenamed(record.formerPath);
    record.removed = after ? after->removed : std::nullopt;
    m_history.redone(std::move(record));
    updateUndoItems();
    moveOnAfterRename(after);
}

void TfrmKezRenomeia::updateUndoItems()
{
    const kez::RenameRecord *undo = m_history.toUndo();
    ui->menuUndoRename->setEnabled(undo);
    ui->menuUndoRename->setText(undo ? QStringLiteral("Undo rename of %1").arg(fileNameOf(undo->newPath))
                                     : QStringLiteral("Undo rename"));
    const kez::RenameRecord *redo = m_history.toRedo();
    ui->menuRedoRename->setEnabled(redo);
    ui->menuRedoRename->setText(redo ? QStringLiteral("Redo rename of %1").arg(fileNameOf(redo->formerPath))
                                     : QStringLiteral("Redo rename"));
}

qsizetype TfrmKezRenomeia::selectionIndex() const
{
    return m_photos.list().selection();
}

void TfrmKezRenomeia::setSelectionIndex(qsizetype position)
{
    m_photos.select(position);
    ui->lista->selectRow(int(selectionIndex()));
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

bool TfrmKezRenomeia::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->nome || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl+Z undoes the typing first, as in any edit box, and the last rename once there is no
    // typing left to undo (as right after Return, which filled the box afresh).
    const QKeySequence pressed(key->keyCombination());
    if (ui->menuUndoRename->shortcuts().contains(pressed) && !ui->nome->isUndoAvailable()) {
        ui->menuUndoRename->trigger();
        return true;
    }
    if (ui->menuRedoRename->shortcuts().contains(pressed) && !ui->nome->isRedoAvailable()) {
        ui->menuRedoRename->trigger();
        return true;
    }
    guard([this, key] { nomeKeyDown(key->key()); });
    // Only a single typed character can become another; pasted text never passes here.
    if (key->text().size() != 1)
        return false;
    const QChar typed = key->text().front();
    const QChar received = nomeKeyPress(typed);
    if (received == typed)
        return false;
    QKeyEvent replaced(QEvent::KeyPress, received.toUpper().unicode(), key->modifiers(), QString(received),
                       key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(ui->nome, &replaced);
    return true;
}

void TfrmKezRenomeia::LimpaTudo()
{
    ui->img->clearPicture();
    ui->nome->clear();
    ui->extensao->clear();
    m_currentPhotoPath.clear();
    m_currentNamesFile = true;
    refreshFinalName();
    m_shown.reset();
    m_awaited.reset();
    preloadNeighbours();
}

// The view is redrawn at once by the new rule. The pictures are then decoded again for it on
// the side, and the one on view is replaced when that is done.
void TfrmKezRenomeia::menuManterProporcaoClick()
{
    ui->img->setProportional(toggleOption(m_options.keepAspect, ui->menuManterProporcao));
    preloadNeighbours();
}

void TfrmKezRenomeia::menuAjustarImagemClick()
{
    ui->img->setStretch(toggleOption(m_options.fitToView, ui->menuAjustarImagem));
    preloadNeighbours();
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

void TfrmKezRenomeia::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window moved to another screen decodes its pictures for that screen.
    if (!m_screenWatch) {
        m_screenWatch = connect(windowHandle(), &QWindow::screenChanged, this,
                                guarded(&TfrmKezRenomeia::preloadNeighbours));
    }
}

void TfrmKezRenomeia::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    guard([this] { FormResize(); });
}

void TfrmKezRenomeia::dragEnterEvent(QDragEnterEvent *event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TfrmKezRenomeia::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    guard([this, event] { FormDropFiles(localFiles(event->mimeData())); });
}

void TfrmKezRenomeia::menuSobreClick()
{
    FormSobre->setWindowTitle(windowTitle());
    FormSobre->setNameAndVersion(applicationTitle + u' ' + versionLabel);
    // Centred on the screen, not over the main window, where a dialog goes by default.
    FormSobre->move(screen()->availableGeometry().center() - FormSobre->rect().center());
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

#include "UnitPrinc.h"

#include "UnitSobre.h"
#include "commandlinephotos.h"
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
#include <QScreen>
#include <QStringDecoder>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

const QString listFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*)|*");
// The hint's line when Return found another file in place of the photo shown, and showed it.
const QString lookAgainLine =
    QStringLiteral("This is another file than the one shown: look again and press Return");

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
    , abreMulti{FileDialogOptions::Mode::OpenMany, {}, {}, {}}
    , abre{FileDialogOptions::Mode::OpenOne, listFilter, {}, {}}
    , salva{FileDialogOptions::Mode::Save, listFilter, QStringLiteral("txt"), {}}
    , m_session(files)
    , m_pictures(this, std::move(readPhoto))
    , m_finalNames(files)
{
    ui->setupUi(this);
    ui->lista->setModel(&m_session.photos());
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
            m_session.select(ui->lista->selectedRow());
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
                guard([&] { redecodedOnView(path, decoded); });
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
    abreMulti.folder = dialogFolder(kez::folderPart(currentPhotoPath()), m_listFolder);
    const QStringList chosen = m_dialogs.chooseFiles(this, abreMulti);
    if (!chosen.isEmpty())
        addImages(chosen);
}

void TfrmKezRenomeia::addImages(const QStringList &chosen)
{
    m_session.add(chosen);
    // Back to the first photo of the whole list, even when nothing new was added.
    setSelectionIndex(0);
    listaClick();
}

void TfrmKezRenomeia::FormDropFiles(const QStringList &fileNames)
{
    if (!fileNames.isEmpty())
        m_session.drop(fileNames.first());
}

void TfrmKezRenomeia::MenuItem8Click()
{
    stopLoadingList();
    m_session.clear();
    LimpaTudo();
}

void TfrmKezRenomeia::MenuItem17Click()
{
    salva.folder = dialogFolder(m_listFolder, kez::folderPart(currentPhotoPath()));
    const QStringList chosen = m_dialogs.chooseFiles(this, salva);
    if (chosen.isEmpty())
        return;
    m_listFolder = kez::folderPart(chosen.first());
    m_session.list().saveListFile(chosen.first());
}

void TfrmKezRenomeia::MenuItem16Click()
{
    abre.folder = dialogFolder(m_listFolder, kez::folderPart(currentPhotoPath()));
    const QStringList chosen = m_dialogs.chooseFiles(this, abre);
    if (chosen.isEmpty())
        return;
    m_listFolder = kez::folderPart(chosen.first());
    loadList(chosen.first());
}

void TfrmKezRenomeia::loadList(const QString &fileName, const std::function<void()> &then)
{
    beginLoading(QStringLiteral("Reading list…"));
    m_lists.load(
        fileName,
        [this](kez::PhotoList batch, bool first) { guard([&] { takeLoadedList(std::move(batch), first); }); },
        [this, then](std::optional<kez::Failure> failure) {
            enableListCommands(true);
            guard([&] {
                if (failure)
                    throw *failure;
            });
            if (then)
                guard(then);
        });
}

void TfrmKezRenomeia::takeLoadedList(kez::PhotoList batch, bool first)
{
    countRead(batch.count());
    if (!first) {
        m_session.photos().appendBatch(batch);
        return;
    }
    m_session.replace(std::move(batch));
    if (m_session.list().isEmpty()) {
        preloadNeighbours();
        return;
    }
    setSelectionIndex(0);
    listaClick();
}

void TfrmKezRenomeia::takeNamedPhotos(const kez::PhotoList &batch, bool first)
{
    countRead(batch.count());
    m_session.photos().appendBatch(m_session.list().notListed(batch));
    if (!first)
        return;
    // Back to the first photo of the whole list, as "Add images..." goes.
    setSelectionIndex(0);
    listaClick();
    prepareNameBox();
}

void TfrmKezRenomeia::beginLoading(const QString &reading)
{
    m_reading = reading;
    m_read = 0;
    enableListCommands(false);
}

void TfrmKezRenomeia::countRead(qsizetype entries)
{
    m_read += entries;
    ui->lista->setNotice(QStringLiteral("%1 %L2 %3")
                             .arg(m_reading)
                             .arg(m_read)
                             .arg(m_read == 1 ? QStringLiteral("photo") : QStringLiteral("photos")));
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
    ui->lista->setNotice(enabled ? QString() : m_reading);
}

void TfrmKezRenomeia::stopLoadingList()
{
    m_lists.abandon();
    enableListCommands(true);
}

void TfrmKezRenomeia::listaClick()
{
    if (const std::optional<kez::Failure> failure = showSelected(true))
        throw *failure;
}

std::optional<kez::Failure> TfrmKezRenomeia::showSelected(bool tellFailure)
{
    if (!m_session.takeSelected())
        return std::nullopt;
    // The boxes name the selected photo even when it cannot be shown, so it can still be renamed.
    ui->nome->setText(kez::baseName(currentPhotoPath()));
    ui->extensao->setText(kez::extension(currentPhotoPath()));
    // Also when the boxes kept their texts: the folder may have changed.
    refreshFinalName();
    return showCurrentPicture(tellFailure);
}

std::optional<kez::Failure> TfrmKezRenomeia::showCurrentPicture(bool tellFailure)
{
    const std::optional<QString> failure = putUpCurrentPicture(tellFailure);
    preloadNeighbours();
    if (failure)
        return pictureFailure(currentPhotoPath(), *failure);
    return std::nullopt;
}

std::optional<QString> TfrmKezRenomeia::putUpCurrentPicture(bool tellFailure)
{
    const QString &path = currentPhotoPath();
    if (!m_session.currentNamesFile()) {
        // Whatever file bears the entry's text, it is not the one its list line named.
        present({{}, std::nullopt, {}, kez::unableToOpen(path)});
        return kez::unableToOpen(path);
    }
    const std::optional<kez::Decoded> ready = m_pictures.ready(path);
    if (!ready) {
        m_session.awaitPicture(tellFailure);
        ui->img->awaitPicture();
        m_pictures.request(path, decodeTarget());
        return std::nullopt;
    }
    present(*ready);
    // Put up as it was decoded, without looking at the file here: a worker looks, and a file
    // changed since is decoded again (see redecodedOnView).
    m_checkedOnView = {path, tellFailure};
    m_pictures.checkFresh(path);
    return ready->shows() ? std::nullopt : std::optional(ready->failure);
}

void TfrmKezRenomeia::present(const kez::Decoded &decoded)
{
    m_session.shown(decoded.stamp);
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
    const QString &path = currentPhotoPath();
    if (m_lookAgainAt != path)
        m_lookAgainAt.clear();
    const QString refused = kez::refusalHint(name);
    m_finalNameHint->showHint(m_lookAgainAt.isEmpty() ? refused : lookAgainLine);
    if (refused.isEmpty() && !path.isEmpty() && m_session.currentNamesFile() && !name.name.isEmpty())
        m_finalNames.ask(path, name);
}

void TfrmKezRenomeia::showFinalName(const kez::RenameResult &planned)
{
    if (!m_lookAgainAt.isEmpty())
        m_finalNameHint->showHint(lookAgainLine);
    else if (planned.renamed())
        m_finalNameHint->showHint(QStringLiteral("→ ") + kez::fileNamePart(planned.newPath));
    else
        m_finalNameHint->showHint(planned.reason);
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
    m_pictures.keepOnly(m_session.list().neighbours(), decodeTarget());
}

void TfrmKezRenomeia::redecodedOnView(const QString &path, const kez::Decoded &decoded)
{
    if (m_checkedOnView.path != path || currentPhotoPath() != path || pictureAwaited() ||
        m_session.shows(path, decoded.stamp))
        return;
    present(decoded);
    if (!decoded.shows() && m_checkedOnView.tellFailure)
        throw pictureFailure(path, decoded.failure);
}

void TfrmKezRenomeia::pictureDecoded(const QString &path, const kez::Decoded &decoded)
{
    if (m_session.awaits(path)) {
        // Read before the file changed, was replaced or went: the view waits for it as it is now.
        if (decoded.stamp != kez::fileStamp(path)) {
            m_pictures.request(path, decodeTarget());
            return;
        }
        const bool report = m_session.tellsFailure();
        present(decoded);
        // Its neighbours are decoded next, and the photo itself again if the view changed meanwhile.
        preloadNeighbours();
        if (report && !decoded.shows())
            throw pictureFailure(path, decoded.failure);
        return;
    }
    // Decoded again for the view's new size, screen or options, the photo on view is shown
    // sharper, provided that it comes from the same file as the picture shown.
    if (m_session.shows(path, decoded.stamp) && ui->img->hasPicture() && decoded.shows() &&
        decoded.target == decodeTarget())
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
    moveBy(step, focusName, true);
}

void TfrmKezRenomeia::moveBy(int step, bool focusName, bool tellFailure)
{
    const std::optional<kez::PhotoList::Move> move = m_session.list().move(step);
    if (!move)
        return;
    if (move->reachedEnd)
        PerguntaSeQuerAbrirPasta();
    setSelectionIndex(move->position);
    // Shown again even when the selection stayed, so the photo is read afresh.
    if (const std::optional<kez::Failure> failure = showSelected(tellFailure)) {
        if (tellFailure)
            throw *failure;
        return;
    }
    if (focusName)
        prepareNameBox();
}

void TfrmKezRenomeia::prepareNameBox()
{
    ui->nome->selectAll();
    ui->nome->setFocus();
}

void TfrmKezRenomeia::openFromCommandLine(const QByteArray &listFile, const QList<QByteArray> &paths)
{
    // The list file's name alone: no file is looked at here.
    const kez::CommandLinePhotos named = kez::photosToOpen(listFile, {});
    const auto openPhotos = [this, paths, problems = named.problems] {
        beginLoading(QStringLiteral("Reading photos…"));
        const kez::ListLoader::Read read = [paths](std::stop_token stop, const kez::ListLoader::Deliver &deliver) {
            kez::EntryBatches batches(deliver);
            const QStringList found = kez::readPhotosToOpen(
                paths, [&batches](const QString &photo) { batches.add(photo); }, stop);
            batches.flush();
            return found.isEmpty() ? std::nullopt : std::optional(kez::Failure({}, found.join(u'\n')));
        };
        m_lists.start(
            read, [this](kez::PhotoList batch, bool first) { guard([&] { takeNamedPhotos(batch, first); }); },
            [this, problems](std::optional<kez::Failure> failure) {
                const bool noPhotos = m_read == 0;
                enableListCommands(true);
                if (noPhotos)
                    prepareNameBox();
                QStringList told = problems;
                if (failure)
                    told.append(failure->details().isEmpty() ? failure->message() : failure->details());
                if (told.isEmpty())
                    return;
                // Told where the program was started too, as a command-line program tells them.
                for (const QString &problem : std::as_const(told))
                    std::fprintf(stderr, "kez-photo-voreruz: %s\n", qPrintable(problem));
                ApplicationProperties1Exception(QStringLiteral("Some of the files given could not be opened"),
                                                told.join(u'\n'));
            });
    };
    if (named.listFile.isEmpty())
        openPhotos();
    else
        loadList(named.listFile, openPhotos);
}

void TfrmKezRenomeia::PerguntaSeQuerAbrirPasta()
{
    m_dialogs.messageBox(this, QStringLiteral("Done:)"), windowTitle(), MB_OK);
}

void TfrmKezRenomeia::btVaiClick()
{
    const kez::RenameOutcome outcome = m_session.rename(typedName(), m_options.dropRenamed);
    if (outcome.kind == kez::RenameOutcome::Kind::Nothing)
        return;
    if (!m_lookAgainAt.isEmpty()) {
        m_lookAgainAt.clear();
        refreshFinalName();
    }
    if (outcome.kind == kez::RenameOutcome::Kind::LookAgain) {
        // The file that has taken the place of the one on view is shown instead, the hint says
        // why, the boxes keep what was typed, and Return renames it.
        m_lookAgainAt = currentPhotoPath();
        m_finalNameHint->showHint(lookAgainLine);
        if (const std::optional<kez::Failure> failure = showCurrentPicture(true))
            throw *failure;
        return;
    }
    applyRename(outcome);
}

void TfrmKezRenomeia::applyRename(const kez::RenameOutcome &outcome)
{
    using Outcome = kez::RenameOutcome;
    if (outcome.kind == Outcome::Kind::Nothing)
        return;
    if (const std::optional<kez::UserMessage> &message = outcome.message) {
        m_dialogs.messageBox(this, message->text, message->caption, MB_ICONERROR | MB_OK, message->details);
        return;
    }
    updateUndoItems();
    if (outcome.moveOn == Outcome::MoveOn::Clear) {
        LimpaTudo();
        PerguntaSeQuerAbrirPasta();
        return;
    }
    ui->lista->selectRow(int(selectionIndex()));
    moveBy(outcome.step, true, !outcome.quiet);
}

void TfrmKezRenomeia::menuUndoRenameClick()
{
    applyRename(m_session.undo());
}

void TfrmKezRenomeia::menuRedoRenameClick()
{
    applyRename(m_session.redo(m_options.dropRenamed));
}

void TfrmKezRenomeia::updateUndoItems()
{
    const QString undo = m_session.undoName();
    ui->menuUndoRename->setEnabled(!undo.isEmpty());
    ui->menuUndoRename->setText(undo.isEmpty() ? QStringLiteral("Undo rename")
                                               : QStringLiteral("Undo rename of %1").arg(undo));
    const QString redo = m_session.redoName();
    ui->menuRedoRename->setEnabled(!redo.isEmpty());
    ui->menuRedoRename->setText(redo.isEmpty() ? QStringLiteral("Redo rename")
                                               : QStringLiteral("Redo rename of %1").arg(redo));
}

qsizetype TfrmKezRenomeia::selectionIndex() const
{
    return m_session.list().selection();
}

void TfrmKezRenomeia::setSelectionIndex(qsizetype position)
{
    m_session.select(position);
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
    m_session.forgetCurrent();
    refreshFinalName();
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

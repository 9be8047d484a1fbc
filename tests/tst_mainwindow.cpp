#include "commandlinephotos.h"
#include "entrybatches.h"
#include "failure.h"
#include "listfile.h"
#include "problemchecks.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>

using kez::Problem;
using kez::problemCaption;
using kez::problemText;
using kez::Reason;

// The main window driven through its controls and handlers, with scripted dialogs.
class TestMainWindow : public WindowTest
{
    Q_OBJECT

private slots:
    void startsAsDescribed();
    void menusHoldTheirItemsInOrder();
    void tabOrderAndAccessibleNames();
    void optionTogglesFlipFlagCheckAndDrawing();
    void keepsItsMinimumSize();
    void resizeFitsThePictureAgain();

    void addImagesSkipsDuplicatesAndShowsTheFirst();
    void addImagesCancelledChangesNothing();
    void fileDialogsOpenBesideThePhotoOrTheLastList();
    void dropAppendsOnlyTheFirstFile();
    void clearListEmptiesListAndView();
    void saveAndLoadGiveTheSameList();
    void loadingAnEmptyFileKeepsTheView();
    void listFileFailuresReachTheErrorBox();
    void theWindowIsAtHandWhileAListLoads();
    void anotherLoadOrClearingStopsALoad();
    void aLongListComesInBatchesAsRead();
    void theCommandLineIsOpenedOnAWorker();

    void displayShowsThePhotoAndFillsTheBoxes();
    void displayFailureStillFillsTheBoxes();
    void userSelectionShowsButProgramSelectionDoesNot();
    void onlyChoosingAnotherEntryMovesTheSelection();
    void errorBoxShowsEachFailureOnce();
};

void TestMainWindow::startsAsDescribed()
{
    QCOMPARE(m_window->windowTitle(), "Kez Photo Voreruz");
    QCOMPARE(m_window->size(), QSize(884, 564));
    QVERIFY(m_window->acceptDrops());
    QCOMPARE(m_window->currentPhotoPath(), QString());
    const auto &options = m_window->options();
    QVERIFY(options.keepAspect && options.fitToView && options.dropRenamed && options.underscore);

    QTRY_COMPARE(img()->pictureSize(), QSize(1680, 1260)); // the instruction picture, read on a worker
    QVERIFY(img()->stretch() && img()->proportional());
    QCOMPARE(m_window->photos().count(), 0);
    QCOMPARE(m_window->selectionIndex(), -1);

    const QList<std::pair<const char *, const char *>> buttons{
        {"btVai", "Go!"}, {"btPrev", "<<"}, {"btNext", ">>"}, {"btVai1", "Add images..."}};
    for (const auto &[name, text] : buttons)
        QCOMPARE(find<QPushButton>(name)->text(), QString(text));
    for (const char *name : {"nome", "extensao", "txtPrefixo", "txtSufixo"})
        QVERIFY(find<QLineEdit>(name)->text().isEmpty());

    // The list sits right of the picture; the panel runs along the bottom, 77 high.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Centred on the screen, within the few pixels of a window frame.
    const QPoint offCentre = m_window->geometry().center() - m_window->screen()->availableGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4, "the window is not centred on the screen");
    const QWidget *panel = find<QWidget>("Panel1");
    QCOMPARE(panel->height(), 77);
    QCOMPARE(panel->width(), m_window->width());
    QCOMPARE(lista()->width(), 229);
    QVERIFY(img()->geometry().right() < lista()->mapTo(m_window.get(), QPoint(0, 0)).x());
    // The name box, first in the tab order, is ready for typing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), nome());
}

void TestMainWindow::menusHoldTheirItemsInOrder()
{
    // "-" stands for a separator, "(hidden)" marks an item that is not shown, "[x]" a check mark.
    auto describe = [](const QMenu *menu) {
        QStringList items{menu->title()};
        for (const QAction *action : menu->actions()) {
            QString item = action->isSeparator() ? "-" : action->text();
            if (action->isChecked())
                item += " [x]";
            if (!action->isVisible())
                item += " (hidden)";
            items.append(item);
        }
        return items.join(" | ");
    };
    QStringList menus;
    for (const QAction *action : find<QMenuBar>("menux")->actions())
        menus.append(describe(action->menu()));

    const QStringList expected{
        "List | Add images... | - | Save list... | Load list... | - | Undo rename | Redo rename "
        "| - | Move to trash | - | Sort by date taken",
        "Settings | Clear list | - | Maintain aspect ratio [x] "
        "| Adjust image (to fit the entire screen) [x] (hidden) | - "
        "| Delete from the list the ready images [x] (hidden) | Replace space with underscore (_) [x] "
        "| Rename companion files too | Photo details in prefix and suffix",
        "Help | About | - | How to use... | - | Via Kez | photovoreruz.example",
    };
    QCOMPARE(menus, expected);
    for (const QAction *action : find<QMenuBar>("menux")->findChildren<QAction *>())
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
}

void TestMainWindow::tabOrderAndAccessibleNames()
{
    QStringList order;
    QWidget *widget = nome();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != nome());
    QCOMPARE(order, (QStringList{"nome", "extensao", "btVai", "btPrev", "btNext", "txtPrefixo", "txtSufixo",
                                 "btVai1", "lista"}));

    const QList<std::pair<const char *, const char *>> names{
        {"nome", "New name"},    {"extensao", "Extension"}, {"txtPrefixo", "Prefix"},
        {"txtSufixo", "Suffix"}, {"lista", "Photo list"},   {"img", "Photo"}};
    for (const auto &[control, name] : names)
        QCOMPARE(find<QWidget>(control)->accessibleName(), QString(name));
    for (const char *button : {"btVai", "btPrev", "btNext", "btVai1"})
        QVERIFY(!find<QWidget>(button)->accessibleName().isEmpty());
}

void TestMainWindow::optionTogglesFlipFlagCheckAndDrawing()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(img()->hasPicture()); // the instructions, read on a worker
    QAction *keepAspect = find<QAction>("menuManterProporcao");
    const QRect fitted = img()->drawingRect();
    QCOMPARE(fitted.topLeft(), QPoint(0, 0));
    QVERIFY(fitted.width() < img()->width());

    keepAspect->trigger();
    QVERIFY(!m_window->options().keepAspect);
    QVERIFY(!keepAspect->isChecked());
    QVERIFY(!img()->proportional());
    QCOMPARE(img()->drawingRect(), img()->rect()); // stretched over the whole view

    keepAspect->trigger();
    QVERIFY(m_window->options().keepAspect && keepAspect->isChecked() && img()->proportional());
    QCOMPARE(img()->drawingRect(), fitted);

    QAction *fit = find<QAction>("menuAjustarImagem");
    fit->trigger();
    QVERIFY(!m_window->options().fitToView && !fit->isChecked() && !img()->stretch());
    fit->trigger();
    QVERIFY(m_window->options().fitToView && fit->isChecked() && img()->stretch());

    // These two change nothing at once but their flag and check mark.
    QAction *underscore = find<QAction>("menuTrocarEspacoPorSub");
    underscore->trigger();
    QVERIFY(!m_window->options().underscore && !underscore->isChecked());
    QCOMPARE(img()->drawingRect(), fitted);
    underscore->trigger();
    QVERIFY(m_window->options().underscore && underscore->isChecked());
    QAction *drop = find<QAction>("menuExcluirDaListaAsProntas");
    drop->trigger();
    QVERIFY(!m_window->options().dropRenamed && !drop->isChecked());
}

void TestMainWindow::keepsItsMinimumSize()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    m_window->resize(700, 600);
    QTRY_COMPARE(m_window->size(), QSize(884, 600));
    m_window->resize(1000, 400);
    QTRY_COMPARE(m_window->size(), QSize(1000, 564));
    m_window->resize(100, 100);
    QTRY_COMPARE(m_window->size(), QSize(884, 564));
    m_window->resize(1200, 900);
    QTRY_COMPARE(m_window->size(), QSize(1200, 900));
}

void TestMainWindow::resizeFitsThePictureAgain()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_dialogs->fileAnswers.enqueue({photo("wide.png", {2000, 500})});
    m_window->MenuItem13Click();
    waitForPicture();

    const int listWidth = lista()->width();
    const QSize before = img()->size();
    QCOMPARE(img()->drawingRect(), QRect(0, 0, before.width(), 500 * before.width() / 2000));

    m_window->resize(m_window->width() + 200, m_window->height());
    QTRY_COMPARE(img()->width(), before.width() + 200);
    QCOMPARE(lista()->width(), listWidth);
    QCOMPARE(img()->drawingRect(), QRect(0, 0, before.width() + 200, 500 * (before.width() + 200) / 2000));

    // Moving the splitter fits it again too, and the list takes what the picture gives up.
    find<QSplitter>("Splitter1")->setSizes({500, img()->width() + lista()->width() - 500});
    QTRY_COMPARE(img()->width(), 500);
    QCOMPARE(img()->drawingRect(), QRect(0, 0, 500, 125));
}

void TestMainWindow::addImagesSkipsDuplicatesAndShowsTheFirst()
{
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    m_dialogs->fileAnswers.enqueue({a, b});
    m_window->MenuItem13Click();
    QCOMPARE(entries(), (QStringList{a, b}));

    // A listed path is not added again, nor the same path twice in one choice. Letters in
    // other case name another file on Linux, where file names keep their case.
    const QString bUpper = m_dir->path() + "/B.PNG";
    m_dialogs->fileAnswers.enqueue({bUpper, b, c, c});
    m_window->setSelectionIndex(1);
    m_window->MenuItem13Click();
    QCOMPARE(entries(), (QStringList{a, b, bUpper, c}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(m_window->currentPhotoPath(), a);
    QCOMPARE(nome()->text(), "a");
    QCOMPARE(extensao()->text(), ".png");

    const FileDialogOptions &options = m_dialogs->fileDialogs.last();
    QCOMPARE(options.mode, FileDialogOptions::Mode::OpenMany);
    const QStringList filters = options.filter.split(u'|');
    QCOMPARE(filters.mid(0, 7),
             (QStringList{"Image files (JPEG, BMP ou PNG)", "*.jpg;*.jpeg;*.bmp;*.png", "All files (warning!)",
                          "*", "Phone photos (HEIC, HEIF, AVIF, WebP)",
                          "*.heic;*.HEIC;*.heif;*.HEIF;*.hif;*.HIF;*.avif;*.AVIF;*.webp;*.WEBP",
                          "Camera RAW (3FR, ARI, ARW, BAY, CR2, CR3, CRW, DCR, DNG, ERF, FFF, IIQ, KDC, MEF, MOS, "
                          "MRW, NEF, NRW, ORF, PEF, RAF, RAW, RW2, RWL, SR2, SRF, SRW, X3F)"}));
    // Each extension of the table in lower and upper case, as the phone photos'.
    QCOMPARE(filters.size(), 8);
    const QStringList rawPatterns = filters[7].split(u';');
    QCOMPARE(rawPatterns.size(), 2 * 28);
    QVERIFY(rawPatterns.contains("*.dng") && rawPatterns.contains("*.CR3") && rawPatterns.contains("*.x3f"));
}

void TestMainWindow::addImagesCancelledChangesNothing()
{
    const QString a = photo("a.png");
    m_dialogs->fileAnswers.enqueue({a});
    m_window->MenuItem13Click();
    nome()->setText("typed");
    m_window->MenuItem13Click(); // no answer left: cancelled
    QCOMPARE(entries(), QStringList{a});
    QCOMPARE(nome()->text(), "typed");
}

void TestMainWindow::fileDialogsOpenBesideThePhotoOrTheLastList()
{
    const auto lastFolder = [this] { return m_dialogs->fileDialogs.last().folder; };
    // Nothing on view and no list yet: where the run's last dialog was left.
    m_window->MenuItem13Click();
    QCOMPARE(lastFolder(), QString());

    const QString a = photo("a.png");
    m_dialogs->fileAnswers.enqueue({a});
    m_window->MenuItem13Click();
    QVERIFY(QDir(m_dir->path()).mkdir("lists"));
    m_dialogs->fileAnswers.enqueue({file("lists/photos.txt")});
    m_window->MenuItem17Click();
    QCOMPARE(lastFolder(), m_dir->path() + '/'); // no list yet: beside the photo
    m_window->MenuItem13Click();
    QCOMPARE(lastFolder(), m_dir->path() + '/');
    m_window->MenuItem16Click();
    QCOMPARE(lastFolder(), file("lists/"));
}

void TestMainWindow::dropAppendsOnlyTheFirstFile()
{
    const QString a = photo("a.png");
    m_dialogs->fileAnswers.enqueue({a});
    m_window->MenuItem13Click();
    nome()->setText("typed");

    m_window->FormDropFiles({file("x.png"), file("y.png"), file("z.png")});
    m_window->FormDropFiles({a});
    QCOMPARE(entries(), (QStringList{a, file("x.png"), a}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(nome()->text(), "typed");

    // A real drop of files from the desktop reaches the same handler.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("d1.jpg")), QUrl::fromLocalFile(file("d2.jpg"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &drop);
    QCOMPARE(entries().last(), file("d1.jpg"));
    QCOMPARE(m_window->photos().count(), 4);

    // A name that is not UTF-8 reaches Qt with U+FFFD, a text that could name another file: the
    // drop is refused with a message.
    QMimeData odd;
    odd.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(m_dir->path(), "/") + "/a%FF.png")});
    QDragEnterEvent oddEnter(QPoint(100, 100), Qt::CopyAction, &odd, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &oddEnter);
    QDropEvent oddDrop(QPointF(100, 100), Qt::CopyAction, &odd, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &oddDrop);
    QCOMPARE(m_window->photos().count(), 4);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const QString refused = QDir(m_dir->path()).filePath(QStringLiteral("a\uFFFD.png"));
    QCOMPARE(m_dialogs->messages[0].text, problemText({.reason = Reason::NameNotUtf8, .file = refused}));

    // The edit boxes take no drops, so a file dropped on one goes to the window, and the list.
    for (const char *name : {"nome", "extensao", "txtPrefixo", "txtSufixo"})
        QVERIFY(!find<QLineEdit>(name)->acceptDrops());
}

void TestMainWindow::clearListEmptiesListAndView()
{
    m_dialogs->fileAnswers.enqueue({photo("a.png"), photo("b.png")});
    m_window->MenuItem13Click();
    find<QLineEdit>("txtPrefixo")->setText("P-");

    find<QAction>("MenuItem8")->trigger();
    QCOMPARE(m_window->photos().count(), 0);
    QVERIFY(!img()->hasPicture());
    QVERIFY(nome()->text().isEmpty() && extensao()->text().isEmpty());
    QVERIFY(m_window->currentPhotoPath().isEmpty());
    QCOMPARE(find<QLineEdit>("txtPrefixo")->text(), "P-");

    // On an empty list it still clears the view and the boxes.
    nome()->setText("typed");
    find<QAction>("MenuItem8")->trigger();
    QVERIFY(nome()->text().isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::saveAndLoadGiveTheSameList()
{
    const QString a = photo("a.png"), b = photo("b.png");
    m_window->FormDropFiles({b});
    m_window->FormDropFiles({a});
    m_window->FormDropFiles({b});
    const QString listFile = file("list.txt");
    m_dialogs->fileAnswers.enqueue({listFile});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    QCOMPARE(m_dialogs->fileDialogs.last().mode, FileDialogOptions::Mode::Save);
    QCOMPARE(m_dialogs->fileDialogs.last().filter, "Text files (*.txt)|*.txt|All files (*)|*");
    QCOMPARE(m_dialogs->fileDialogs.last().defaultSuffix, "txt");

    QFile written(listFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), (b + "\r\n" + a + "\r\n" + b + "\r\n").toUtf8());
    QCOMPARE(m_window->selectionIndex(), -1); // saving leaves selection and view alone

    find<QAction>("MenuItem8")->trigger();
    m_dialogs->fileAnswers.enqueue({listFile});
    find<QAction>("MenuItem16")->trigger();
    QCOMPARE(m_dialogs->fileDialogs.last().mode, FileDialogOptions::Mode::OpenOne);
    waitForList();
    QCOMPARE(entries(), (QStringList{b, a, b}));
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(m_window->currentPhotoPath(), b);
    QVERIFY(m_dialogs->messages.isEmpty());

    // An empty list saves as an empty file.
    find<QAction>("MenuItem8")->trigger();
    m_dialogs->fileAnswers.enqueue({listFile});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    QCOMPARE(QFile(listFile).size(), 0);
}

void TestMainWindow::loadingAnEmptyFileKeepsTheView()
{
    const QString a = photo("a.png");
    m_dialogs->fileAnswers.enqueue({a});
    m_window->MenuItem13Click();
    waitForPicture();

    m_dialogs->fileAnswers.enqueue({fixtures::writeBytes(file("empty.txt"), {})});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    QCOMPARE(m_window->photos().count(), 0);
    QVERIFY(img()->hasPicture());
    QCOMPARE(nome()->text(), "a");
    QCOMPARE(m_window->currentPhotoPath(), a);
}

void TestMainWindow::listFileFailuresReachTheErrorBox()
{
    const QString a = photo("a.png");
    m_window->FormDropFiles({a});

    const QString missing = file("missing.txt");
    m_dialogs->fileAnswers.enqueue({missing});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, problemText({.reason = Reason::UnableToOpen, .file = missing}));
    QCOMPARE(m_dialogs->messages[0].details, "No such file or directory");
    QCOMPARE(entries(), QStringList{a});

    // Every failure says why.
    const QString unwritable = file("no-such-folder/list.txt");
    m_dialogs->fileAnswers.enqueue({unwritable});
    find<QAction>("MenuItem17")->trigger();
    waitForSave();
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[1].text,
             problemText({.reason = Reason::UnableToCreate, .file = unwritable}));
    QCOMPARE(m_dialogs->messages[1].details, "No such file or directory");

    // A list file with odd bytes loads whatever lines they make, relative ones taken in the
    // list file's folder; the first fails to show.
    m_dialogs->fileAnswers.enqueue(
        {fixtures::writeBytes(file("odd.txt"), QByteArray("\0\xff\r\n", 4) + a.toUtf8())});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    QCOMPARE(entries(), (QStringList{file(QString(QChar(0)) + "?"), a}));
    QCOMPARE(m_dialogs->messages.size(), 3);
    QVERIFY(m_dialogs->messages[2].text.startsWith("Unable to open file"));
}

void TestMainWindow::theWindowIsAtHandWhileAListLoads()
{
    m_window->show();
    const QString a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
    m_window->FormDropFiles({a});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    const QString list = file("list.txt");
    kez::writeListFile(list, {b, c});

    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    // Read on a worker: the list on view stays until the list read replaces it, and what would
    // add to it or save it waits, as the list read would replace that too.
    QVERIFY(m_window->listLoading());
    QCOMPARE(entries(), QStringList{a});
    const auto listCommands = [this] {
        return QList<bool>{
            find<QAction>("MenuItem13")->isEnabled(),    find<QPushButton>("btVai1")->isEnabled(),
            find<QAction>("MenuItem17")->isEnabled(),    m_window->acceptDrops(),
            find<QAction>("MenuItem16")->isEnabled(),    find<QAction>("MenuItem8")->isEnabled(),
            find<QAction>("menuSortByDate")->isEnabled()};
    };
    // "Sort by date taken" waits too: the dates it reads would miss the photos coming.
    QCOMPARE(listCommands(), (QList<bool>{false, false, false, false, true, true, false}));
    // The photo on view can still be renamed. Here the list read comes while its file is moved:
    // the list's first photo then stays on view, and the list read is not told done.
    nome()->setText("beach");
    {
        const HeldFiles::Hold held = m_files.hold();
        find<QPushButton>("btVai")->click();
        QTRY_COMPARE(m_files.held(), 1);
        waitForList();
    }
    waitForRename();
    QVERIFY(QFileInfo::exists(file("beach.png")));

    waitForPicture();
    QCOMPARE(entries(), (QStringList{b, c}));
    QCOMPARE(m_window->currentPhotoPath(), b);
    QCOMPARE(nome()->text(), "b");
    QCOMPARE(listCommands(), (QList<bool>{true, true, true, true, true, true, true}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::anotherLoadOrClearingStopsALoad()
{
    const QString a = photo("a.png"), b = photo("b.png");
    const QString first = file("first.txt"), second = file("second.txt");
    kez::writeListFile(first, {a});
    kez::writeListFile(second, {b});

    m_dialogs->fileAnswers.enqueue({first});
    m_dialogs->fileAnswers.enqueue({second});
    find<QAction>("MenuItem16")->trigger();
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    QCOMPARE(entries(), QStringList{b});

    // Cleared while it loads, the list stays empty, and a load after it counts alone.
    m_dialogs->fileAnswers.enqueue({first});
    find<QAction>("MenuItem16")->trigger();
    find<QAction>("MenuItem8")->trigger();
    QVERIFY(!m_window->listLoading());
    QVERIFY(find<QAction>("MenuItem13")->isEnabled() && m_window->acceptDrops());
    QCOMPARE(m_window->photos().count(), 0);
    m_dialogs->fileAnswers.enqueue({second});
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    QCOMPARE(entries(), QStringList{b});
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::aLongListComesInBatchesAsRead()
{
    m_window->show();
    const QString a = photo("a.png");
    QStringList paths{a};
    for (int i = 0; i < 3 * int(kez::EntryBatches::batchEntries); ++i)
        paths.append(file(QString("elsewhere/IMG_%1.jpg").arg(i)));
    const QString list = file("long.txt");
    kez::writeListFile(list, paths);

    // The list box's notice as each batch after the first was appended.
    QStringList notices;
    connect(lista()->model(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) {
                notices.append(QString("%1 rows, %2").arg(last - first + 1).arg(lista()->notice()));
            });
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    // The list box tells how far the read has come, until it ends.
    QCOMPARE(lista()->notice(), QString("Reading list…"));
    waitForPicture();
    QCOMPARE(lista()->notice(), QString());

    // The first batch replaced the list, the others were appended, each in one go, in order.
    QVERIFY(!notices.isEmpty());
    qsizetype read = paths.size();
    for (qsizetype i = notices.size() - 1; i >= 0; --i) {
        QCOMPARE(notices[i].section(", ", 1), QString("Reading list… %L1 photos").arg(read));
        read -= notices[i].section(' ', 0, 0).toLongLong();
    }
    QVERIFY(read > 0);
    QCOMPARE(entries(), paths);
    QCOMPARE(lista()->model()->rowCount(), paths.size());
    QCOMPARE(m_window->currentPhotoPath(), a);
    QCOMPARE(m_window->selectionIndex(), 0);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::theCommandLineIsOpenedOnAWorker()
{
    m_window->show();
    QVERIFY(QDir(m_dir->path()).mkpath("trip"));
    const QString listed = photo("listed.png");
    const QString one = photo("trip/IMG_1.png"), two = photo("trip/IMG_2.png"), ten = photo("trip/IMG_10.png");
    const QString missing = file("missing.jpg");
    const QString list = file("list.txt");
    kez::writeListFile(list, {listed, two});

    // The list first, then the photos not listed yet in the order given, a folder's in natural
    // order; what could not be opened is told in one box at the end.
    m_window->openFromCommandLine(list.toUtf8(), {missing.toUtf8(), file("trip").toUtf8(), listed.toUtf8()});
    QVERIFY(m_window->listLoading());
    QVERIFY(m_window->photos().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->listLoading() && !m_window->pictureAwaited(), 10000);
    QCOMPARE(entries(), (QStringList{listed, two, one, ten}));
    QCOMPARE(kez::picturesInFolder(file("trip")).pictures, (QStringList{one, two, ten}));
    QCOMPARE(m_window->currentPhotoPath(), listed);
    QCOMPARE(m_window->focusWidget(), nome());
    QCOMPARE(nome()->selectedText(), "listed");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, problemText({.reason = Reason::SomeFilesNotOpened}));
    QCOMPARE(m_dialogs->messages[0].details, missing + ": No such file or folder");
    QCOMPARE(lista()->notice(), QString());
}

void TestMainWindow::displayShowsThePhotoAndFillsTheBoxes()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString red = photo("IMG_0001.png", {40, 30}, Qt::red);
    m_dialogs->fileAnswers.enqueue({red});
    m_window->MenuItem13Click();
    QCOMPARE(nome()->text(), "IMG_0001");
    waitForPicture();

    QCOMPARE(img()->pictureSize(), QSize(40, 30));
    QCOMPARE(nome()->text(), "IMG_0001");
    QCOMPARE(extensao()->text(), ".png");

    // Drawn from the top-left corner; the rest of the view shows the window's background.
    const QRect drawn = img()->drawingRect();
    QCOMPARE(drawn.topLeft(), QPoint(0, 0));
    const QImage shown = img()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(drawn.right() - 2, drawn.bottom() - 2)), QColor(Qt::red));
    if (drawn.width() < img()->width())
        QCOMPARE(QColor(shown.pixel(img()->width() - 2, 5)), img()->palette().color(QPalette::Window));
    else
        QCOMPARE(QColor(shown.pixel(5, img()->height() - 2)), img()->palette().color(QPalette::Window));

    // Typed text is replaced when the same entry is shown again.
    nome()->setText("typed");
    extensao()->setText(".x");
    m_window->listaClick();
    QCOMPARE(nome()->text(), "IMG_0001");
    QCOMPARE(extensao()->text(), ".png");
}

void TestMainWindow::displayFailureStillFillsTheBoxes()
{
    // The view shows no picture of another photo beside the boxes, not even the instructions.
    const QString missing = file("gone.jpg");
    const QString a = photo("a.png", {20, 20});
    m_window->FormDropFiles({missing});
    m_window->FormDropFiles({a});
    const auto display = [this](int row) {
        m_window->setSelectionIndex(row);
        m_window->guard([this] { m_window->listaClick(); });
        waitForPicture();
    };
    display(0);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QCOMPARE(nome()->text(), "gone");
    QCOMPARE(extensao()->text(), ".jpg");
    QCOMPARE(m_window->currentPhotoPath(), missing);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, problemText({.reason = Reason::UnableToOpen, .file = missing}));

    // After a photo, the same once a worker has found the file still missing; meanwhile no
    // picture of the other photo stands beside its name.
    display(1);
    QCOMPARE(img()->pictureSize(), QSize(20, 20));
    QVERIFY(img()->notice().isEmpty());
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    QVERIFY(!img()->hasPicture());
    waitForPicture();
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[1].text, problemText({.reason = Reason::UnableToOpen, .file = missing}));
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QCOMPARE(nome()->text(), "gone");

    // An empty entry names no file at all.
    m_window->FormDropFiles({QString()});
    nome()->setText("typed");
    display(2);
    QCOMPARE(m_dialogs->messages.last().text, problemText({.reason = Reason::UnableToOpen}));
    QVERIFY(nome()->text().isEmpty() && extensao()->text().isEmpty());
    QVERIFY(m_window->currentPhotoPath().isEmpty());

    // With nothing selected the display step does nothing.
    m_window->setSelectionIndex(-1);
    nome()->setText("typed");
    m_window->listaClick();
    QCOMPARE(nome()->text(), "typed");
}

void TestMainWindow::userSelectionShowsButProgramSelectionDoesNot()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString a = photo("a.png", {10, 10}), b = photo("b.png", {20, 20});
    m_window->FormDropFiles({a});
    m_window->FormDropFiles({b});

    m_window->setSelectionIndex(1);
    QCOMPARE(lista()->selectedRow(), 1);
    QVERIFY(m_window->currentPhotoPath().isEmpty());

    lista()->setFocus();
    QTest::keyClick(lista(), Qt::Key_Up);
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(m_window->currentPhotoPath(), a);

    const QRect second = rowRect(1);
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(m_window->currentPhotoPath(), b);
    waitForPicture();
    QCOMPARE(img()->pictureSize(), QSize(20, 20));

    m_window->setSelectionIndex(-1);
    QCOMPARE(lista()->selectedRow(), -1);
    QCOMPARE(m_window->currentPhotoPath(), b);
}

void TestMainWindow::onlyChoosingAnotherEntryMovesTheSelection()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const QString a = photo("a.png", {10, 10}), b = photo("b.png", {20, 20});
    setEntries({a, b});

    // Tabbing into the list chooses nothing; the first Down chooses the first entry.
    lista()->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_window->selectionIndex(), -1);
    QVERIFY(m_window->currentPhotoPath().isEmpty());
    QTest::keyClick(lista(), Qt::Key_Down);
    QCOMPARE(m_window->selectionIndex(), 0);
    QCOMPARE(m_window->currentPhotoPath(), a);

    // Ctrl+click on the selected entry, or a click beside the entries, keeps it selected.
    const QRect first = rowRect(0);
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    QCOMPARE(m_window->selectionIndex(), 0);
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(first.center().x(), lista()->viewport()->height() - 5));
    QCOMPARE(m_window->selectionIndex(), 0);
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowRect(1).center());
    QCOMPARE(m_window->selectionIndex(), 1);
    QCOMPARE(m_window->currentPhotoPath(), b);
    waitForPicture();
}

void TestMainWindow::errorBoxShowsEachFailureOnce()
{
    // A photo that fails to show, reached by the user: one box, and the program goes on.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    fixtures::writeBytes(file("notas.txt"), "text");
    m_window->FormDropFiles({file("a")});
    m_window->FormDropFiles({file("notas.txt")});
    lista()->setFocus();
    QTest::keyClick(lista(), Qt::Key_Down);
    QTRY_COMPARE(m_dialogs->messages.size(), 1);
    const Problem unableToOpen{.reason = Reason::UnableToOpen, .file = file("a")};
    QCOMPARE(m_dialogs->messages[0].text, problemText(unableToOpen));
    QCOMPARE(m_dialogs->messages[0].caption, problemCaption(unableToOpen));
    QCOMPARE(m_dialogs->messages[0].flags, int(MB_ICONERROR));
    QTest::keyClick(lista(), Qt::Key_Down);
    QTRY_COMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[1].text, problemText({.reason = Reason::UnknownExtension}));

    m_window->guard([] { throw kez::SilentCancel(); });
    QCOMPARE(m_dialogs->messages.size(), 2);
    m_window->guard([] { throw std::runtime_error("plain failure"); });
    QCOMPARE(m_dialogs->messages.last().text, "plain failure");
    m_window->guard([] { throw kez::Failure({.reason = kez::Reason::Unexpected}); });
    QCOMPARE(m_dialogs->messages.last().text, QString());
    QCOMPARE(m_dialogs->messages.size(), 4);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

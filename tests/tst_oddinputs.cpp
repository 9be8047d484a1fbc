#include "windowtest.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString renameFailed = QStringLiteral(
    "Não foi possível renomear! Verifique se você não digitou um nome de arquivo inválido (não pode "
    "usar barra nem dois pontos). Em alguns casos pode ser problema com caracteres em Unicode no "
    "caminho do arquivo.");

// Ends the whole test run when a step has not finished in time: a window that waits on a file
// would otherwise hang the test, not fail it.
class Watchdog
{
public:
    explicit Watchdog(const char *step, std::chrono::seconds limit = std::chrono::seconds(20))
        : m_thread([this, step, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "FAIL: the window did not answer within %llds: %s\n",
                             static_cast<long long>(limit.count()), step);
                std::abort();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// What a folder holds, name by name: a file's checksum, or what else stands there. Links are not
// followed, so a link that was replaced or a device written to shows.
QMap<QString, QString> contentsOf(const QString &folder)
{
    QMap<QString, QString> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString what;
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget();
        } else if (info.isDir()) {
            what = "folder";
        } else if (info.isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            what = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        } else {
            what = "special file";
        }
        contents.insert(QDir(folder).relativeFilePath(path), what);
    }
    return contents;
}

} // namespace

// Inputs that real disks hold and that must neither freeze the window nor touch any file but the
// one on view: driven through the window's handlers, checked on disk.
class TestOddInputs : public WindowTest
{
    Q_OBJECT

private slots:
    void aPhotoThatCannotBeShownTouchesNothing_data();
    void aPhotoThatCannotBeShownTouchesNothing();
    void oddListFilesAreRefused_data();
    void oddListFilesAreRefused();
    void linesNamingNoFileAreKeptAsTheyWere();
    void aNameWithALineBreakIsNotSaved();
    void savingOnAFullDiskSaysWhy();
    void listsAreSavedOnlyOntoRegularFiles();
    void relativeEntriesAreTakenInTheListFilesFolder();
    void lettersInOtherCaseNameAnotherPhoto();
    void namesThatWouldBreakTheListAreRefused_data();
    void namesThatWouldBreakTheListAreRefused();
    void thePictureAndTheBoxesNameTheSamePhoto();
    void aPhotoReplacedAfterItWasShownIsShownAfresh();

private:
    void pressGo(const QString &name)
    {
        nome()->setText(name);
        find<QPushButton>("btVai")->click();
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &message : m_dialogs->messages)
            texts.append(message.text);
        return texts;
    }
};

void TestOddInputs::aPhotoThatCannotBeShownTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("line");     // the list file's line, after the folder
    QTest::addColumn<QString>("message");     // the error box, with %1 for the entry
    QTest::addColumn<bool>("namesNoFile");    // then Return renames nothing at all

    const QString unableToOpen = "Unable to open file \"%1\"";
    QTest::newRow("not UTF-8, a namesake exists") << QByteArray("a\xff.png") << unableToOpen << true;
    QTest::newRow("NUL in the name") << QByteArray("a.png\0b.png", 11) << unableToOpen << true;
    QTest::newRow("NUL, then another folder") << QByteArray("a.png\0/q/b.png", 14) << unableToOpen << true;
    QTest::newRow("FIFO") << QByteArray("fifo.jpg") << unableToOpen << false;
    QTest::newRow("device") << QByteArray("zero.xpm") << unableToOpen << false;
    QTest::newRow("folder") << QByteArray("folder.png") << unableToOpen << false;
    QTest::newRow("PNG bomb") << QByteArray("bomb.png")
                              << "The picture is too large to show (16000 × 16000 pixels)" << false;
    QTest::newRow("GIF bomb") << QByteArray("bomb.gif")
                              << "The picture is too large to show (16000 × 16000 pixels)" << false;
    QTest::newRow("icon holding a huge PNG")
        << QByteArray("bomb.ico") << "The picture is too large to show (16383 × 16383 pixels)" << false;
    QTest::newRow("damaged JPEG") << QByteArray("damaged.jpg") << QString() << false;
}

void TestOddInputs::aPhotoThatCannotBeShownTouchesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    QFETCH(bool, namesNoFile);

    photo("a.png");
    photo("a?.png");
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.jpg")).constData(), 0600) == 0);
    QVERIFY(QFile::link("/dev/zero", file("zero.xpm")));
    QVERIFY(QDir(m_dir->path()).mkdir("folder.png"));
    fixtures::writeBytes(file("damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(200, '\x11'));
    // Bombs only where they are the row's own: each takes megabytes to write.
    if (line == "bomb.png")
        fixtures::writeBytes(file("bomb.png"), fixtures::blackPng({16000, 16000}));
    if (line == "bomb.gif")
        fixtures::writeBytes(file("bomb.gif"), fixtures::gifOf({16000, 16000}, {1, 1}));
    if (line == "bomb.ico")
        fixtures::writeBytes(file("bomb.ico"), fixtures::iconHolding(fixtures::blackPng({16383, 16383})));
    const QString list = fixtures::writeBytes(file("list.txt"), m_dir->path().toUtf8() + '/' + line + "\r\n");
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    {
        const Watchdog watchdog("showing the entry");
        m_dialogs->fileAnswers.enqueue({list});
        find<QAction>("MenuItem16")->trigger();
        waitForPicture();
    }
    const QString entry = m_window->photos().text(0);
    QCOMPARE(m_dialogs->messages.size(), 1);
    if (message.isEmpty())
        QVERIFY(!m_dialogs->messages[0].text.isEmpty());
    else
        QCOMPARE(m_dialogs->messages[0].text, message.contains("%1") ? message.arg(entry) : message);
    QCOMPARE(m_dialogs->messages[0].caption, "Ops...");
    // The box says which file, below a message that does not.
    const auto &shown = m_dialogs->messages[0];
    QCOMPARE(shown.details, shown.text.contains(entry) ? QString() : entry);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QCOMPARE(m_window->currentPhotoPath(), entry);

    if (namesNoFile) {
        const Watchdog watchdog("renaming the entry");
        pressGo("renamed");
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(m_dialogs->messages[1].text, renameFailed);
        QCOMPARE(m_dialogs->messages[1].caption, "Erro");
        QVERIFY(!m_dialogs->messages[1].details.isEmpty());
        QCOMPARE(entries(), QStringList{entry});
    }
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::oddListFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("FIFO") << "fifo.txt";
    QTest::newRow("device") << "zero.txt";
}

void TestOddInputs::oddListFilesAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.txt")).constData(), 0600) == 0);
    QVERIFY(QFile::link("/dev/zero", file("zero.txt")));
    const QString a = photo("a.png");
    m_window->FormDropFiles({a});
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    {
        const Watchdog watchdog("loading the list");
        m_dialogs->fileAnswers.enqueue({file(name)});
        find<QAction>("MenuItem16")->trigger();
        waitForList();
    }
    QCOMPARE(messageTexts(), QStringList{QString("Unable to open file \"%1\"").arg(file(name))});
    QCOMPARE(m_dialogs->messages[0].details, "It is not a regular file");
    QCOMPARE(entries(), QStringList{a});
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::linesNamingNoFileAreKeptAsTheyWere()
{
    // A line not UTF-8 beside its namesake, and one too long to be a path, as a picture chosen
    // for a list holds: each an entry of its own that names no file, saved back byte for byte.
    photo("a.png");
    photo("a?.png");
    const QString b = photo("b.png");
    const QByteArray folder = m_dir->path().toUtf8() + '/';
    const QByteArray longLine = "/" + QByteArray(100000, '\xFF');
    const QByteArray bytes = folder + "a\xFF.png\r\n" + longLine + "\r\n" + b.toUtf8() + "\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), bytes);
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    QCOMPARE(entries().size(), 3);
    QCOMPARE(entries()[0], file("a?.png"));
    QCOMPARE(entries()[2], b);
    QCOMPARE(messageTexts(), QStringList{QString("Unable to open file \"%1\"").arg(file("a?.png"))});

    // The long line is shown by its start and end alone, and cannot be shown or renamed.
    const QString shown = "/" + QString(127, u'?') + QChar(0x2026) + QString(128, u'?');
    QCOMPARE(entries()[1], shown);
    QCOMPARE(lista()->model()->index(1, 0).data().toString(), shown);
    const QMap<QString, QString> before = contentsOf(m_dir->path());
    m_window->setSelectionIndex(1);
    m_window->guard([this] { m_window->listaClick(); });
    QCOMPARE(messageTexts().last(), QString("Unable to open file \"%1\"").arg(shown));
    QCOMPARE(m_window->currentPhotoPath(), shown);
    for (const int row : {0, 1}) {
        m_window->setSelectionIndex(row);
        m_window->guard([this] { m_window->listaClick(); });
        pressGo("renamed");
        QCOMPARE(messageTexts().last(), renameFailed);
    }
    QCOMPARE(contentsOf(m_dir->path()), before);

    // Saved, the list is the same bytes; loaded again, the same entries, naming the same files.
    const QString saved = file("saved.txt");
    m_dialogs->fileAnswers.enqueue({saved});
    find<QAction>("MenuItem17")->trigger();
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QCOMPARE(savedFile.readAll(), bytes);
    m_dialogs->fileAnswers.enqueue({saved});
    find<QAction>("MenuItem16")->trigger();
    waitForPicture();
    pressGo("renamed");
    QCOMPARE(messageTexts().last(), renameFailed);
    QVERIFY(QFileInfo::exists(file("a?.png")));
    QVERIFY(!m_window->photos().namesFile(0) && !m_window->photos().namesFile(1) &&
            m_window->photos().namesFile(2));
}

void TestOddInputs::aNameWithALineBreakIsNotSaved()
{
    // Legal on Linux, and a drop or the image dialog can bring it; a list would hold it as two.
    const QString a = photo("a.png"), broken = photo("trip\nbeach.png");
    const QByteArray old = "/f/old.png\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), old);
    setEntries({a, broken});
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem17")->trigger();
    QCOMPARE(messageTexts(), QStringList{QString("Unable to create file \"%1\"").arg(list)});
    QCOMPARE(m_dialogs->messages[0].details,
             "Entry 2, \"" + file("trip") + QChar(0x240A) +
                 "beach.png\", holds a line break, which a list file cannot hold");
    QFile kept(list);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
}

void TestOddInputs::savingOnAFullDiskSaysWhy()
{
    const QByteArray old = "/f/old.png\r\n";
    const QString list = fixtures::writeBytes(file("list.txt"), old);
    setEntries(QStringList(100, file("a.png")));
    // A file size limit makes the write fail part-way, as a full disk does, whoever runs the test.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem17")->trigger();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    QCOMPARE(messageTexts(), QStringList{QString("Unable to create file \"%1\"").arg(list)});
    QCOMPARE(m_dialogs->messages[0].details, "File too large");
    QFile kept(list);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestOddInputs::listsAreSavedOnlyOntoRegularFiles()
{
    const QString a = photo("a.png");
    m_window->FormDropFiles({a});
    QVERIFY(::mkfifo(QFile::encodeName(file("fifo.txt")).constData(), 0600) == 0);
    QVERIFY(QFile::link(file("fifo.txt"), file("to-fifo.txt")));
    fixtures::writeBytes(file("kept.txt"), "old");
    QVERIFY(QFile::link(file("kept.txt"), file("to-kept.txt")));
    const QMap<QString, QString> before = contentsOf(m_dir->path());

    for (const QString name : {"fifo.txt", "to-fifo.txt"}) {
        const Watchdog watchdog("saving the list");
        m_dialogs->fileAnswers.enqueue({file(name)});
        find<QAction>("MenuItem17")->trigger();
        QCOMPARE(m_dialogs->messages.last().text, QString("Unable to create file \"%1\"").arg(file(name)));
    }
    QCOMPARE(contentsOf(m_dir->path()), before);

    // Through a link, the file it points at gets the list, and the link stays a link.
    m_dialogs->fileAnswers.enqueue({file("to-kept.txt")});
    find<QAction>("MenuItem17")->trigger();
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(QFileInfo(file("to-kept.txt")).isSymLink());
    QFile kept(file("kept.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), a.toUtf8() + "\r\n");
}

void TestOddInputs::relativeEntriesAreTakenInTheListFilesFolder()
{
    // The program runs in another folder that holds a photo of the same name.
    QTemporaryDir elsewhere;
    const QString decoy = fixtures::writePicture(elsewhere.filePath("IMG_1.png"), "png", {8, 8}, Qt::blue);
    QVERIFY(QDir(m_dir->path()).mkdir("trip"));
    photo("trip/IMG_1.png");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QMap<QString, QString> decoyBefore = contentsOf(elsewhere.path());

    m_dialogs->fileAnswers.enqueue({fixtures::writeBytes(file("trip/list.txt"), "IMG_1.png\r\n")});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    QCOMPARE(entries(), QStringList{file("trip/IMG_1.png")});
    waitForPicture();
    QCOMPARE(img()->image().pixelColor(0, 0), QColor(Qt::red));
    pressGo("beach");
    QVERIFY(QDir::setCurrent(previous));

    QVERIFY(QFileInfo::exists(file("trip/beach.png")));
    QVERIFY(!QFileInfo::exists(file("trip/IMG_1.png")));
    QCOMPARE(contentsOf(elsewhere.path()), decoyBefore);
    QVERIFY(QFileInfo::exists(decoy));
}

void TestOddInputs::lettersInOtherCaseNameAnotherPhoto()
{
    // On Linux A.png and a.png are two photos: both are added, and renaming one leaves the
    // other's entry alone.
    const QString upper = photo("A.png"), lower = photo("a.png");
    m_dialogs->fileAnswers.enqueue({upper, lower});
    find<QAction>("MenuItem13")->trigger();
    QCOMPARE(entries(), (QStringList{upper, lower}));
    m_window->setSelectionIndex(1);
    m_window->listaClick();
    waitForPicture();
    pressGo("beach");
    QCOMPARE(entries(), QStringList{upper});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), (QStringList{"A.png", "beach.png"}));
}

void TestOddInputs::namesThatWouldBreakTheListAreRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("line feed in the name") << "nome" << "be\nach";
    QTest::newRow("carriage return in the prefix") << "txtPrefixo" << "P\r";
    QTest::newRow("tab in the suffix") << "txtSufixo" << "\t";
    QTest::newRow("escape in the extension") << "extensao" << ".p\x1bng";
}

void TestOddInputs::namesThatWouldBreakTheListAreRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    setEntries({photo("a.png")});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    const QMap<QString, QString> before = contentsOf(m_dir->path());
    nome()->setText("beach");
    find<QLineEdit>(box.toLatin1())->setText(text);
    find<QPushButton>("btVai")->click();
    QCOMPARE(messageTexts(), QStringList{renameFailed});
    QCOMPARE(contentsOf(m_dir->path()), before);
}

void TestOddInputs::thePictureAndTheBoxesNameTheSamePhoto()
{
    // After Return, a next photo that cannot be shown: its name, no picture of the one before,
    // and no box, as the rename itself went through.
    const QString good = photo("good.png", {40, 30}, Qt::red);
    const QString damaged = fixtures::writeBytes(file("damaged.png"), "\x89PNG\r\n\x1a\n broken");
    const QString other = photo("other.png", {40, 30}, Qt::green);
    setEntries({good, damaged, other});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();
    QVERIFY(img()->hasPicture());
    pressGo("beach");
    waitForPicture();
    QCOMPARE(nome()->text(), "damaged");
    QCOMPARE(m_window->currentPhotoPath(), damaged);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(img()->notice(), "This photo cannot be shown");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messageTexts().join("; ")));

    // ">>" onto it from another photo: the same, with the error box.
    find<QPushButton>("btNext")->click();
    waitForPicture();
    QVERIFY(img()->hasPicture());
    find<QPushButton>("btNext")->click();
    waitForPicture();
    QCOMPARE(m_window->currentPhotoPath(), damaged);
    QVERIFY(!img()->hasPicture());
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages[0].text, "Done:)");
    QCOMPARE(m_dialogs->messages[1].caption, "Ops...");
}

void TestOddInputs::aPhotoReplacedAfterItWasShownIsShownAfresh()
{
    const QString a = photo("a.png", {40, 30}, Qt::red);
    setEntries({a});
    m_window->setSelectionIndex(0);
    m_window->listaClick();
    waitForPicture();

    // Another file takes its place: Return renames nothing, and shows the newcomer instead.
    const QString newcomer = photo("newcomer.png", {40, 30}, Qt::blue);
    QVERIFY(::rename(QFile::encodeName(newcomer).constData(), QFile::encodeName(a).constData()) == 0);
    pressGo("beach");
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"a.png"});
    waitForPicture();
    QCOMPARE(img()->image().pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(nome()->text(), "beach");
    QVERIFY(m_dialogs->messages.isEmpty());

    // Seen now, it is renamed on the next Return.
    find<QPushButton>("btVai")->click();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"beach.png"});
}

QTEST_MAIN(TestOddInputs)
#include "tst_oddinputs.moc"

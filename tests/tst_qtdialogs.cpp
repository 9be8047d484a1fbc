// The real file dialogs, driven without their modal loop: where they open, what they take, and
// that they keep their state for the run only.
#include "qtdialogs.h"
#include "windowlooks.h"

#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addImagesTakesNamesThatDoNotExist();
    void aFolderTypedIsOpenedNotChosen();
    void opensWhereAskedAtAUsefulSizeThenAsLeft();
    void columnsShowWhatTheyHold();
    void writesNothingBetweenRuns();
    void typingAPathLooksAtNothing();

private:
    // Types into the dialog's name box and accepts, as Return in it would. A box the dialog
    // puts up instead (such as "File not found") is closed at once, so the test fails, not waits;
    // boxText is then its text.
    static void typeAndAccept(QFileDialog &dialog, const QString &typed, QString *boxText = nullptr)
    {
        QLineEdit *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        QTimer::singleShot(0, &dialog, [boxText] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            if (auto *message = qobject_cast<QMessageBox *>(box); message && boxText)
                *boxText = message->text();
            box->close();
        });
        static_cast<QDialog &>(dialog).accept(); // public there, protected in QFileDialog
    }

    QTemporaryDir m_config;
    QTemporaryDir m_photos;
    std::optional<QtDialogs> m_dialogs;
};

void TestQtDialogs::initTestCase()
{
    // Where Qt would keep the dialogs' history, looked at before anything has read it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_dialogs.emplace();
}

void TestQtDialogs::addImagesTakesNamesThatDoNotExist()
{
    const auto dialog =
        m_dialogs->fileDialog(nullptr, {FileDialogOptions::Mode::OpenMany, {}, {}, m_photos.path()});
    typeAndAccept(*dialog, QStringLiteral("\"still to come.jpg\" \"later.png\""));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->selectedFiles(),
             (QStringList{m_photos.filePath("still to come.jpg"), m_photos.filePath("later.png")}));
}

void TestQtDialogs::aFolderTypedIsOpenedNotChosen()
{
    QVERIFY(QDir(m_photos.path()).mkdir(QStringLiteral("trip")));
    const auto dialog =
        m_dialogs->fileDialog(nullptr, {FileDialogOptions::Mode::OpenMany, {}, {}, m_photos.path()});
    for (const QString &typed : {QStringLiteral("trip"), QStringLiteral("\"still to come.jpg\" \"trip\"")}) {
        dialog->setDirectory(m_photos.path());
        typeAndAccept(*dialog, typed);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(dialog->directory().absolutePath(), m_photos.filePath("trip"));
    }
}

void TestQtDialogs::opensWhereAskedAtAUsefulSizeThenAsLeft()
{
    QDir(m_photos.path()).mkdir(QStringLiteral("lists"));
    auto dialog = m_dialogs->fileDialog(
        nullptr, {FileDialogOptions::Mode::Save, {}, QStringLiteral("txt"), m_photos.filePath("lists")});
    QCOMPARE(dialog->directory().absolutePath(), m_photos.filePath("lists"));
    QVERIFY2(dialog->width() >= 900, qPrintable(QString::number(dialog->width())));
    QCOMPARE(dialog->viewMode(), QFileDialog::Detail);

    // Resized by the user, the next one of the run opens as it was left, in the folder it was
    // left in when none is asked for.
    dialog->resize(1000, 640);
    m_dialogs->remember(*dialog);
    dialog = m_dialogs->fileDialog(nullptr, {FileDialogOptions::Mode::OpenOne, {}, {}, {}});
    QCOMPARE(dialog->size(), QSize(1000, 640));
    QCOMPARE(dialog->directory().absolutePath(), m_photos.filePath("lists"));
}

void TestQtDialogs::columnsShowWhatTheyHold()
{
    QTemporaryDir folder;
    QFile photo(folder.filePath(QStringLiteral("IMG_0001.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray(1536 * 1024, 'x'));
    photo.close();
    QtDialogs fresh; // no state of an earlier dialog
    const auto dialog = fresh.fileDialog(nullptr, {FileDialogOptions::Mode::OpenOne, {}, {}, folder.path()});
    dialog->show();
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
    for (int column = 0; column < 4; ++column) {
        const QString text = row.siblingAtColumn(column).data().toString();
        const int needed = view->fontMetrics().horizontalAdvance(text);
        QVERIFY2(needed < view->header()->sectionSize(column),
                 qPrintable(QStringLiteral("column %1 is %2 px for \"%3\"")
                                .arg(column)
                                .arg(view->header()->sectionSize(column))
                                .arg(text)));
    }
}

void TestQtDialogs::writesNothingBetweenRuns()
{
    {
        const auto dialog =
            m_dialogs->fileDialog(nullptr, {FileDialogOptions::Mode::OpenOne, {}, {}, m_photos.path()});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->reject();
        m_dialogs->remember(*dialog);
    }
    const QStringList written =
        QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u", ")));
}

// Typing a path into a dialog looks at no file on the window's thread, where a share that stalls
// would freeze it a moment a character; the OK button follows the text, the completion goes on,
// and the name chosen is looked at only then: a list saved over a file asks first.
void TestQtDialogs::typingAPathLooksAtNothing()
{
    QVERIFY(QDir(m_photos.path()).mkpath(QStringLiteral("sea/trip")));
    QFile kept(m_photos.filePath(QStringLiteral("sea/kept.txt")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QByteArray folder = QFile::encodeName(m_photos.filePath(QStringLiteral("sea")));
    for (const auto mode :
         {FileDialogOptions::Mode::OpenMany, FileDialogOptions::Mode::OpenOne, FileDialogOptions::Mode::Save}) {
        const auto dialog = m_dialogs->fileDialog(nullptr, {mode, {}, {}, QString::fromUtf8(folder)});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QDialogButtonBox *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(name && buttons);
        QPushButton *ok = buttons->button(mode == FileDialogOptions::Mode::Save ? QDialogButtonBox::Save
                                                                              : QDialogButtonBox::Open);
        QVERIFY(ok);
        name->setFocus();

        windowlooks::count = 0;
        windowlooks::folder = folder.constData();
        QTest::keyClicks(name, QString::fromUtf8(folder) + QStringLiteral("/trip/beach 1.jpg"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QStringLiteral("2.jpg"));
        QCOMPARE(windowlooks::count.load(), 0);
        QVERIFY(ok->isEnabled());
        name->clear();
        QVERIFY(!ok->isEnabled());
        // The completion goes on, from the folder as listed on Qt's worker.
        QTest::keyClicks(name, QStringLiteral("tr"));
        QTRY_COMPARE(name->completer()->currentCompletion(), QStringLiteral("trip"));
        windowlooks::folder = nullptr;
        QCOMPARE(windowlooks::count.load(), 0);
    }

    const auto save =
        m_dialogs->fileDialog(nullptr, {FileDialogOptions::Mode::Save, {}, {}, QString::fromUtf8(folder)});
    QString question;
    typeAndAccept(*save, QStringLiteral("kept.txt"), &question);
    QVERIFY2(question.contains(QStringLiteral("kept.txt")), qPrintable(question));
    QCOMPARE(save->result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"

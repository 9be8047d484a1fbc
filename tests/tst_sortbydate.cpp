#include "datesortcommand.h"
#include "exifwriter.h"
#include "listfile.h"
#include "windowtest.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>

// "Sort by date taken" in the window: the list box follows the new order, the photo on view stays.
class TestSortByDate : public WindowTest
{
    Q_OBJECT

private slots:
    void sortKeepsThePhotoOnView();
    void sortIsOffWhileAListLoads();
    void byDateSortsTheFolderNamedOnceRead();

private:
    QString dated(const QString &name, const char *taken) const
    {
        const QString path = photo(name);
        if (taken)
            fixtures::writeExif(path, {{"Exif.Photo.DateTimeOriginal", taken}});
        return path;
    }
    QAction *sortItem() const { return find<QAction>("menuSortByDate"); }
};

void TestSortByDate::sortKeepsThePhotoOnView()
{
    m_window->show();
    const QString a = dated("a.png", "2024:07:03 14:05:33"), b = dated("b.png", nullptr),
                  c = dated("c.png", "2022:02:02 10:00:00");
    setEntries({a, b, c});
    m_window->setSelectionIndex(1);
    m_window->listaClick();
    waitForPicture();

    sortItem()->trigger();
    QTRY_COMPARE(entries(), (QStringList{c, a, b}));
    QCOMPARE(m_window->currentPhotoPath(), b);
    QCOMPARE(lista()->selectedRow(), 2);
    QCOMPARE(nome()->text(), "b");

    // The list goes on from the photo on view in its new order: after the last, "Done:)" and
    // then the first.
    nome()->setText("beach");
    find<QPushButton>("btVai")->click();
    waitForRename();
    QVERIFY(QFileInfo::exists(file("beach.png")));
    QCOMPARE(m_dialogs->messages.size(), 1);
    waitForPicture();
    QCOMPARE(m_window->currentPhotoPath(), c);
}

void TestSortByDate::sortIsOffWhileAListLoads()
{
    m_window->show();
    const QString a = dated("a.png", "2024:07:03 14:05:33"), b = dated("b.png", "2020:01:01 00:00:00");
    const QString list = file("list.txt");
    kez::writeListFile(list, {a, b});
    QVERIFY(sortItem()->isEnabled());
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    QVERIFY(m_window->listLoading());
    QVERIFY(!sortItem()->isEnabled());
    waitForList();
    QVERIFY(sortItem()->isEnabled());
    QCOMPARE(entries(), (QStringList{a, b}));
    sortItem()->trigger();
    QTRY_COMPARE(entries(), (QStringList{b, a}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// As --by-date has it: the folder named on the command line, read on a worker in name order, then
// sorted, the first photo by name staying on view.
void TestSortByDate::byDateSortsTheFolderNamedOnceRead()
{
    m_window->show();
    const QString a = dated("a.png", "2024:07:03 14:05:33"), b = dated("b.png", nullptr),
                  c = dated("c.png", "2022:02:02 10:00:00");
    m_window->findChild<DateSortCommand *>()->sortAfterNextRead();
    m_window->openFromCommandLine({}, {QFile::encodeName(m_dir->path())});
    QTRY_COMPARE(entries(), (QStringList{c, a, b}));
    waitForPicture();
    QCOMPARE(m_window->currentPhotoPath(), a);
    QCOMPARE(lista()->selectedRow(), 1);
    // Once only: a list read afterwards keeps its own order.
    const QString list = file("list.txt");
    kez::writeListFile(list, {b, a});
    m_dialogs->fileAnswers.enqueue({list});
    find<QAction>("MenuItem16")->trigger();
    waitForList();
    QTest::qWait(100);
    QCOMPARE(entries(), (QStringList{b, a}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

QTEST_MAIN(TestSortByDate)
#include "tst_sortbydate.moc"

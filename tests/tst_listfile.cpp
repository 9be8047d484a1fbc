#include "failure.h"
#include "filedialogfilter.h"
#include "listfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace kez;

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void decodeUtf8Lossy_data();
    void decodeUtf8Lossy();
    void formatEndsEveryEntryWithCrLf();
    void writeThenReadGivesTheSameEntries();
    void readFailsWithTheFileName();
    void failedWriteKeepsTheEarlierFile();
    void nameFiltersForQt();
};

void TestListFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    // clang-format off
    QTest::newRow("no final line end") << QByteArray("A\r\nB") << QStringList{"A", "B"};
    QTest::newRow("final crlf") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
    QTest::newRow("empty last line") << QByteArray("A\r\n\r\n") << QStringList{"A", ""};
    QTest::newRow("lf cr is two ends") << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
    QTest::newRow("lone cr and lf") << QByteArray("A\rB\nC") << QStringList{"A", "B", "C"};
    QTest::newRow("only crlf") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("nothing trimmed") << QByteArray(" a \t\r\n") << QStringList{" a \t"};
    QTest::newRow("duplicates kept") << QByteArray("/f/a.jpg\n/f/a.jpg\n") << QStringList{"/f/a.jpg", "/f/a.jpg"};
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF/f/a.jpg\r\n") << QStringList{"/f/a.jpg"};
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QStringList{};
    QTest::newRow("utf-8 kept") << QByteArray("/f/praia ção.jpg") << QStringList{"/f/praia ção.jpg"};
    QTest::newRow("latin-1 letter") << QByteArray("/f/ma\xE7\xE3.jpg") << QStringList{"/f/ma??.jpg"};
    QTest::newRow("nul kept") << QByteArray("a\0b\r\n", 5) << QStringList{QString("a") + QChar(0) + "b"};
    QTest::newRow("long line") << QByteArray(100000, 'x') << QStringList{QString(100000, 'x')};
    // clang-format on
}

void TestListFile::parse()
{
    QFETCH(QByteArray, bytes);
    QTEST(parseListFile(bytes), "entries");
}

void TestListFile::decodeUtf8Lossy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("ascii") << QByteArray("abc") << "abc";
    QTest::newRow("two to four bytes") << QByteArray("\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80") << "ç€😀";
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << "a?z";
    QTest::newRow("cut-off sequence is one mark") << QByteArray("a\xE2\x82z") << "a?z";
    QTest::newRow("sequence cut by the end") << QByteArray("a\xF0\x9F\x98") << "a?";
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << "??";
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << "???";
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "????";
    QTest::newRow("two bad bytes") << QByteArray("\xFF\xFE") << "??";
    // clang-format on
}

void TestListFile::decodeUtf8Lossy()
{
    QFETCH(QByteArray, bytes);
    QTEST(kez::decodeUtf8Lossy(bytes), "text");
}

void TestListFile::formatEndsEveryEntryWithCrLf()
{
    QCOMPARE(formatListFile({}), QByteArray());
    QCOMPARE(formatListFile({"/f/a.jpg", "", "/f/ção.jpg"}), QByteArray("/f/a.jpg\r\n\r\n/f/ção.jpg\r\n"));
}

void TestListFile::writeThenReadGivesTheSameEntries()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    const QStringList entries{"/f/b.jpg", "/f/a.jpg", "/f/b.jpg", " spaced ", "", "/f/praia ção.png"};
    writeListFile(name, entries);
    QCOMPARE(readListFile(name), entries);

    writeListFile(name, {});
    QCOMPARE(QFile(name).size(), 0);
    QCOMPARE(readListFile(name), QStringList());
}

void TestListFile::readFailsWithTheFileName()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    try {
        (void)readListFile(missing);
        QFAIL("reading a missing file succeeded");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), QString("Unable to open file \"%1\"").arg(missing));
    }
}

void TestListFile::failedWriteKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    writeListFile(name, {"/f/keep.jpg"});

    const QString inMissingFolder = dir.filePath("gone/list.txt");
    try {
        writeListFile(inMissingFolder, {"/f/new.jpg"});
        QFAIL("writing into a missing folder succeeded");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), QString("Unable to create file \"%1\"").arg(inMissingFolder));
    }

#ifdef Q_OS_LINUX
    // A file size limit makes the write fail part-way, as a full disk does, whoever runs the
    // test: root ignores permissions but not this limit.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        writeListFile(name, QStringList(10, QString(40, 'x')));
    } catch (const Failure &) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    QVERIFY(failed);
    QCOMPARE(readListFile(name), QStringList{"/f/keep.jpg"});
#endif
}

void TestListFile::nameFiltersForQt()
{
    QCOMPARE(qtNameFilters("Image files (JPEG, BMP ou PNG)|*.jpg;*.jpeg;*.bmp;*.png|All files (warning!)|*"),
             (QStringList{"Image files (JPEG, BMP ou PNG) (*.jpg *.jpeg *.bmp *.png)",
                          "All files (warning!) (*)"}));
    QCOMPARE(qtNameFilters("Text files (*.txt)|*.txt|All files (*)|*"),
             (QStringList{"Text files (*.txt) (*.txt)", "All files (*) (*)"}));
}

QTEST_APPLESS_MAIN(TestListFile)
#include "tst_listfile.moc"

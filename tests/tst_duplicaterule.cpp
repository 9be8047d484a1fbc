/*
 * Checks when two paths in a photo list count as the same. Rows state the expected answer under
 * both letter-case rules, exact and ignoring ASCII case, so one set of inputs covers both on
 * whatever system runs the test. Two small helpers turn plain strings into what the code under
 * test takes; their default rule is the platform's, which the last test relies on.
 */
#include "duplicaterule.h"
#include "listfile.h"
#include "photolist.h"

#include <QTest>

using namespace kez;

namespace {

// The first entry of the list that is the same path as text, as the photo list finds it.
qsizetype findFirst(const QStringList &entries, QStringView text, LetterCase letterCase = platformLetterCase())
{
    // A fresh list is built on each call, so no row can see entries or a letter-case rule left by
    // another.
    QList<ListEntry> listed;
    for (const QString &entry : entries)
        listed.append({entry});
    return PhotoList(listed, letterCase).findFirst(text);
}

bool samePaths(QStringView a, QStringView b, LetterCase letterCase = platformLetterCase())
{
    // The comparison works on UTF-8 bytes, so both texts are converted in the same way first.
    return samePathUtf8(entryUtf8(a), entryUtf8(b), letterCase);
}

} // namespace

class TestDuplicateRule : public QObject
{
    Q_OBJECT

private slots:
    void samePath_data();
    void samePath();
    void findFirstGivesTheFirstMatch_data();
    void findFirstGivesTheFirstMatch();
    void linuxTellsCaseApart();
};

void TestDuplicateRule::samePath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("ignoringAscii");

    // clang-format off
    QTest::newRow("identical") << "/f/a.jpg" << "/f/a.jpg" << true << true;
    QTest::newRow("ascii case") << "/Fotos/IMG.JPG" << "/fotos/img.jpg" << false << true;
    QTest::newRow("non-ascii case") << "/f/École.jpg" << "/f/école.jpg" << false << false;
    // The ASCII letters match once case is ignored, but é and É do not, and that alone keeps the
    // paths apart.
    QTest::newRow("non-ascii equal") << "/f/école.jpg" << "/F/ÉCOLE.JPG" << false << false;
    QTest::newRow("other letters") << "/f/a.jpg" << "/f/b.jpg" << false << false;
    QTest::newRow("longer") << "/f/a.jpg" << "/f/a.jpg " << false << false;
    QTest::newRow("not normalised") << "/f/./a.jpg" << "/f/a.jpg" << false << false;
    // In ASCII, [ and { are 32 apart, just like A and a, so folding case without first checking
    // for a letter would make these equal.
    QTest::newRow("symbols next to letters") << "[a]" << "{A}" << false << false;
    QTest::newRow("both empty") << "" << "" << true << true;
    // clang-format on
}

void TestDuplicateRule::samePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(samePaths(a, b, LetterCase::Exact), "exact");
    // The arguments are swapped to show that the answer does not depend on their order.
    QTEST(samePaths(b, a, LetterCase::Exact), "exact");
    QTEST(samePaths(a, b, LetterCase::IgnoreAscii), "ignoringAscii");
    QTEST(samePaths(b, a, LetterCase::IgnoreAscii), "ignoringAscii");
}

void TestDuplicateRule::findFirstGivesTheFirstMatch_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    // The rows wrap their numbers in qsizetype because the value type must match the column's.
    QTest::addColumn<qsizetype>("exact");
    QTest::addColumn<qsizetype>("ignoringAscii");

    // Positions 1 to 3 differ at most in case. Exact search for /f/a.jpg skips A.jpg and stops at
    // 2, the first of the twins; ignoring case it stops at 1.
    const QStringList entries{"/f/x.jpg", "/f/A.jpg", "/f/a.jpg", "/f/a.jpg"};
    // clang-format off
    QTest::newRow("same letters") << entries << "/f/a.jpg" << qsizetype(2) << qsizetype(1);
    QTest::newRow("other case") << entries << "/F/a.JPG" << qsizetype(-1) << qsizetype(1);
    QTest::newRow("absent") << entries << "/f/y.jpg" << qsizetype(-1) << qsizetype(-1);
    QTest::newRow("empty list") << QStringList() << "" << qsizetype(-1) << qsizetype(-1);
    // clang-format on
}

void TestDuplicateRule::findFirstGivesTheFirstMatch()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QTEST(findFirst(entries, text, LetterCase::Exact), "exact");
    QTEST(findFirst(entries, text, LetterCase::IgnoreAscii), "ignoringAscii");
}

void TestDuplicateRule::linuxTellsCaseApart()
{
#ifdef Q_OS_LINUX
    QCOMPARE(platformLetterCase(), LetterCase::Exact);
    QVERIFY(!samePaths(u"/f/A.jpg", u"/f/a.jpg"));
    // No rule is passed, so the list is searched with the platform's own: position 0 differs in
    // case and is passed over.
    QCOMPARE(findFirst({"/f/A.jpg", "/f/a.jpg"}, u"/f/a.jpg"), 1);
#else
    QSKIP("the rule of this system is not Linux's");
#endif
}

QTEST_APPLESS_MAIN(TestDuplicateRule)
#include "tst_duplicaterule.moc"

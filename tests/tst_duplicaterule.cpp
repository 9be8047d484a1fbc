#include "duplicaterule.h"

#include <QTest>

using namespace kez;

class TestDuplicateRule : public QObject
{
    Q_OBJECT

private slots:
    void sameUnderAsciiCase_data();
    void sameUnderAsciiCase();
    void findFirstGivesTheFirstMatch();
};

void TestDuplicateRule::sameUnderAsciiCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    // clang-format off
    QTest::newRow("identical") << "/f/a.jpg" << "/f/a.jpg" << true;
    QTest::newRow("ascii case") << "/Fotos/IMG.JPG" << "/fotos/img.jpg" << true;
    QTest::newRow("non-ascii case") << "/f/École.jpg" << "/f/école.jpg" << false;
    QTest::newRow("non-ascii equal") << "/f/école.jpg" << "/F/ÉCOLE.JPG" << false;
    QTest::newRow("other letters") << "/f/a.jpg" << "/f/b.jpg" << false;
    QTest::newRow("longer") << "/f/a.jpg" << "/f/a.jpg " << false;
    QTest::newRow("not normalised") << "/f/./a.jpg" << "/f/a.jpg" << false;
    QTest::newRow("symbols next to letters") << "[a]" << "{A}" << false;
    QTest::newRow("both empty") << "" << "" << true;
    // clang-format on
}

void TestDuplicateRule::sameUnderAsciiCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(kez::sameUnderAsciiCase(a, b), "same");
    QTEST(kez::sameUnderAsciiCase(b, a), "same");
}

void TestDuplicateRule::findFirstGivesTheFirstMatch()
{
    const QStringList entries{"/f/x.jpg", "/f/A.jpg", "/f/a.jpg"};
    QCOMPARE(findFirst(entries, u"/F/a.JPG"), 1);
    QCOMPARE(findFirst(entries, u"/f/y.jpg"), -1);
    QCOMPARE(findFirst({}, u""), -1);
}

QTEST_APPLESS_MAIN(TestDuplicateRule)
#include "tst_duplicaterule.moc"

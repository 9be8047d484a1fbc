/*
 * Replays short lists of given and forgotten names through GivenNames and compares what it offers
 * for a typed text, then steps a NameRecall through the same kind of list. The _data slots hold
 * the expectations as rows, and given() turns a row's steps into the names to ask. GivenNames
 * holds the names, while NameRecall holds the place of the walk and the text typed before it, so
 * the names are handed over at each step and may change in between.
 */
#include "givennames.h"

#include <QTest>

using namespace kez;

// The names given in a run: what is offered for a typed text, in which order, and the walk of
// Up and Down through them.
class TestGivenNames : public QObject
{
    Q_OBJECT

private slots:
    void offersStartThenContainMostRecentFirst_data();
    void offersStartThenContainMostRecentFirst();
    void upAndDownWalkBackAndForth_data();
    void upAndDownWalkBackAndForth();
    void forgettingDuringAWalkStaysInside();
};

namespace {

// The names given in turn, the oldest first; a name after "-" is forgotten at that point.
GivenNames given(const QStringList &steps)
{
    GivenNames names;
    for (const QString &step : steps) {
        // An empty step does not begin with "-" and so reaches give(), which the row with an empty
        // name needs. A name that itself begins with "-" cannot be given this way.
        if (step.startsWith(u'-'))
            names.forget(step.mid(1));
        else
            names.give(step);
    }
    return names;
}

} // namespace

void TestGivenNames::offersStartThenContainMostRecentFirst_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offers");

    const QStringList beachDay{"beach", "sunset", "Beach party", "the beach", "bear"};
    // clang-format off
    QTest::newRow("nothing typed offers nothing") << beachDay << "" << QStringList{};
    QTest::newRow("nothing given offers nothing") << QStringList{} << "b" << QStringList{};
    // From the newest, the names are bear, the beach, Beach party, sunset, beach. Those starting
    // with "bea" come first, so "the beach" goes last although it is newer than "Beach party".
    QTest::newRow("starting first, then holding, each most recent first")
        << beachDay << "bea" << QStringList{"bear", "Beach party", "beach", "the beach"};
    QTest::newRow("case ignored both ways") << beachDay << "BEACH"
        << QStringList{"Beach party", "beach", "the beach"};
    // Leaving out the typed name heeds case, unlike the matching: "BEACH" above still offers
    // "beach", while "beach" does not.
    QTest::newRow("the typed name itself is left out") << beachDay << "beach"
        << QStringList{"Beach party", "the beach"};
    QTest::newRow("only held further on") << beachDay << "set" << QStringList{"sunset"};
    QTest::newRow("no match") << beachDay << "x" << QStringList{};
    QTest::newRow("given again becomes the most recent")
        << QStringList{"beach", "bear", "beach"} << "be" << QStringList{"beach", "bear"};
    QTest::newRow("a burst is one name") << QStringList{"dog", "dog", "dog"} << "d" << QStringList{"dog"};
    QTest::newRow("names differing in case are two") << QStringList{"Dog", "dog"} << "d"
        << QStringList{"dog", "Dog"};
    QTest::newRow("forgotten is not offered") << QStringList{"beach", "bear", "-beach"} << "b"
        << QStringList{"bear"};
    QTest::newRow("forgotten then given again")
        << QStringList{"beach", "bear", "-beach", "beach"} << "b" << QStringList{"beach", "bear"};
    QTest::newRow("forgetting a name never given") << QStringList{"beach", "-bear"} << "b"
        << QStringList{"beach"};
    QTest::newRow("an empty name is not kept") << QStringList{"beach", ""} << "b" << QStringList{"beach"};
    // É and é lie outside ASCII, so a match that folds just A to Z would miss this name.
    QTest::newRow("accented letters fold by case") << QStringList{"Élise"} << "éli" << QStringList{"Élise"};
    // clang-format on
}

void TestGivenNames::offersStartThenContainMostRecentFirst()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, typed);
    QFETCH(QStringList, offers);

    QCOMPARE(given(steps).offers(typed), offers);
}

void TestGivenNames::upAndDownWalkBackAndForth_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("keys");        // U: Up, D: Down, S: the walk stopped (typing)
    QTest::addColumn<QStringList>("results"); // the box's text after each key; "·": unchanged

    const QStringList three{"a", "b", "c"};
    // clang-format off
    QTest::newRow("Up brings back the most recent, then each older")
        << three << "UUU" << QStringList{"c", "b", "a"};
    // At the oldest, Up still gives a text, "a" again, and not an empty result, which would show
    // as "·".
    QTest::newRow("the oldest stays") << three << "UUUU" << QStringList{"c", "b", "a", "a"};
    QTest::newRow("Down comes nearer, then back to what was typed")
        << three << "UUDD" << QStringList{"c", "b", "c", "typed"};
    QTest::newRow("Down past what was typed does nothing")
        << three << "UDD" << QStringList{"c", "typed", "·"};
    QTest::newRow("Down before any Up does nothing") << three << "DU" << QStringList{"·", "c"};
    QTest::newRow("nothing given: Up does nothing") << QStringList{} << "UD" << QStringList{"·", "·"};
    QTest::newRow("a stopped walk starts again at the most recent")
        << three << "UUSU" << QStringList{"c", "b", "·", "c"};
    QTest::newRow("a burst named with Up comes back once")
        << QStringList{"beach", "dog", "dog", "dog"} << "UU" << QStringList{"dog", "beach"};
    // clang-format on
}

void TestGivenNames::upAndDownWalkBackAndForth()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, keys);
    QFETCH(QStringList, results);

    const GivenNames names = given(steps);
    NameRecall recall;
    QStringList got;
    for (const QChar key : keys) {
        // Made anew for each key, so a stop, which gives no text, is recorded as "·" and the
        // results keep one item per key.
        std::optional<QString> text;
        if (key == u'U')
            text = recall.back(names, QStringLiteral("typed"));
        else if (key == u'D')
            text = recall.forward(names);
        else
            recall.stop();
        got.append(text.value_or(QStringLiteral("·")));
    }
    QCOMPARE(got, results);
}

// Names forgotten while Up walks among them: the walk stays inside what is left.
void TestGivenNames::forgettingDuringAWalkStaysInside()
{
    GivenNames names = given({"a", "b", "c", "d"});
    NameRecall recall;
    QCOMPARE(recall.back(names, QStringLiteral("typed")), QStringLiteral("d"));
    // The box now holds "d", and that is what is passed; the last step still gives "typed", so the
    // text from the walk's first Up is the one kept.
    QCOMPARE(recall.back(names, QStringLiteral("d")), QStringLiteral("c"));
    QCOMPARE(recall.back(names, QStringLiteral("c")), QStringLiteral("b"));
    names.forget(QStringLiteral("a"));
    names.forget(QStringLiteral("b"));
    // The walk stood at the third name back, but d and c are all that is left, so Up gives the
    // older of them, c, and Down then goes to d.
    QCOMPARE(recall.back(names, QStringLiteral("b")), QStringLiteral("c"));
    QCOMPARE(recall.forward(names), QStringLiteral("d"));
    names.forget(QStringLiteral("d"));
    names.forget(QStringLiteral("c"));
    // With no names left, Down goes straight to the typed text and ends the walk.
    QCOMPARE(recall.forward(names), QStringLiteral("typed"));
    QVERIFY(!recall.walking());
}

QTEST_GUILESS_MAIN(TestGivenNames)
#include "tst_givennames.moc"

/*
 * Checks the ordering of photos by the date they were taken, from bare dates up to a whole
 * session. The order vectors hold old positions: element i names the entry that moves to position
 * i. dateOrder computes such a vector, PhotoList::reorder applies it, and entry handles tie dates,
 * selection and undo to entries while positions change. The last test takes the full path: Exif in
 * real files, dates read through DateSort, then the session's sort and undo.
 */
#include "datesort.h"
#include "exifwriter.h"
#include "fixtures.h"
#include "renamingsession.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace kez;

// Qt Test keeps table values as QVariant, so the column types used by addColumn and QFETCH have to
// be known to the meta-type system.
Q_DECLARE_METATYPE(std::vector<kez::TakenDate>)
Q_DECLARE_METATYPE(std::vector<qsizetype>)

namespace {

// Text without an offset is parsed as local time. Setting the zone keeps the clock reading and
// makes it UTC, so comparisons don't depend on the zone of the machine running the tests.
TakenDate at(const char *text)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    date.setTimeZone(QTimeZone::utc());
    return date;
}

QList<ListEntry> entriesOf(const QStringList &texts)
{
    QList<ListEntry> entries;
    for (const QString &text : texts)
        entries.append({text});
    return entries;
}

// Drops the folder, since the temporary one has a different path in each run.
QStringList fileNames(const PhotoList &list)
{
    QStringList names;
    for (const QString &text : fixtures::textsOf(list))
        names.append(QFileInfo(text).fileName());
    return names;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row.
class TestDateSort : public QObject
{
    Q_OBJECT

private slots:
    void photosAreOrderedByDate_data();
    void photosAreOrderedByDate();
    void reorderKeepsEachEntryItsHandle();
    void reorderRefusesWhatIsNoPermutation_data();
    void reorderRefusesWhatIsNoPermutation();
    void entriesThatCameOrWentMeanwhile();
    void sessionSortsKeepingThePhotoOnViewAndUndo();
};

void TestDateSort::photosAreOrderedByDate_data()
{
    QTest::addColumn<std::vector<TakenDate>>("dates");
    QTest::addColumn<std::vector<qsizetype>>("order");

    const TakenDate none;
    QTest::newRow("no photos") << std::vector<TakenDate>{} << std::vector<qsizetype>{};
    QTest::newRow("earliest first") << std::vector{at("2024-07-03T14:05:33"), at("2021-01-01T00:00:00"),
                                                   at("2023-05-05T10:00:00")}
                                    << std::vector<qsizetype>{1, 2, 0};
    // The dated photos 3 (2020) and 1 (2024) come first, then the undated 0 and 2 as they stood.
    QTest::newRow("undated after the rest, in their order")
        << std::vector{none, at("2024-07-03T14:05:33"), none, at("2020-02-02T02:02:02")}
        << std::vector<qsizetype>{3, 1, 0, 2};
    // Photos 0, 2 and 3 share a date, so a sort that isn't stable could swap them.
    QTest::newRow("equal dates keep their order")
        << std::vector{at("2024-07-03T14:05:33"), at("2020-01-01T00:00:00"), at("2024-07-03T14:05:33"),
                       at("2024-07-03T14:05:33")}
        << std::vector<qsizetype>{1, 0, 2, 3};
    QTest::newRow("fractions of a second tell a burst apart")
        << std::vector{at("2024-07-03T14:05:33.250"), at("2024-07-03T14:05:33.100"),
                       at("2024-07-03T14:05:33")}
        << std::vector<qsizetype>{2, 1, 0};
    QTest::newRow("none dated") << std::vector{none, none, none} << std::vector<qsizetype>{0, 1, 2};
}

void TestDateSort::photosAreOrderedByDate()
{
    QFETCH(std::vector<TakenDate>, dates);
    QFETCH(std::vector<qsizetype>, order);
    QCOMPARE(dateOrder(dates), order);
}

void TestDateSort::reorderKeepsEachEntryItsHandle()
{
    PhotoList list(entriesOf({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/b.jpg"}));
    const EntryHandle a = list.entryAt(0), b = list.entryAt(1), c = list.entryAt(2), lastB = list.entryAt(4);
    // Selects c, which moves to position 1 when b is removed and to 3 after the reorder; the
    // selection has to follow the entry, not the number.
    list.select(2);
    // b taken out before the reorder comes back after a, the entry it followed.
    const std::optional<RemovedEntry> removedB = list.remove(b);
    QVERIFY(removedB);
    QVERIFY(list.reorder({2, 3, 0, 1})); // d, b, a, c
    QCOMPARE(fixtures::textsOf(list), QStringList({"/p/d.jpg", "/p/b.jpg", "/p/a.jpg", "/p/c.jpg"}));
    QCOMPARE(list.positionOf(a), 2);
    QCOMPARE(list.positionOf(c), 3);
    // Two entries share the text /p/b.jpg, so only the handle tells which one moved.
    QCOMPARE(list.positionOf(lastB), 1);
    QCOMPARE(list.selection(), 3);
    QCOMPARE(list.firstEntry(u"/p/b.jpg"), lastB);
    QCOMPARE(list.entriesOf(u"/p/a.jpg"), QList<EntryHandle>{a});

    // a stands at 2, so b goes in at 3 and pushes c to 4.
    QCOMPARE(list.restore(*removedB), 3);
    QCOMPARE(fixtures::textsOf(list),
             QStringList({"/p/d.jpg", "/p/b.jpg", "/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
    QCOMPARE(list.positionOf(b), 3);
    // Handles come in list order: lastB is at 1 and b at 3, although b was first in the original
    // list.
    QCOMPARE(list.entriesOf(u"/p/b.jpg"), QList<EntryHandle>({lastB, b}));

    // Entries added after a reorder get handles of their own, and a second reorder keeps them all.
    list.append({"/p/e.jpg"});
    const EntryHandle e = list.entryAt(5);
    QVERIFY(list.reorder({5, 4, 3, 2, 1, 0}));
    QCOMPARE(fixtures::textsOf(list),
             QStringList({"/p/e.jpg", "/p/c.jpg", "/p/b.jpg", "/p/a.jpg", "/p/b.jpg", "/p/d.jpg"}));
    QCOMPARE(list.positionOf(e), 0);
    QCOMPARE(list.positionOf(b), 2);
    QCOMPARE(list.positionOf(c), 1);
    QCOMPARE(list.selection(), 1);
    const std::optional<RemovedEntry> removedA = list.remove(a);
    QVERIFY(removedA);
    QCOMPARE(list.count(), 5);
    // After the reversal a stood at 3, behind b at 2, and it returns there.
    QCOMPARE(list.restore(*removedA), 3);
}

// The list under test has three entries, so only an arrangement of 0, 1 and 2 is valid. The row
// "outside" uses 3, the first position past the end.
void TestDateSort::reorderRefusesWhatIsNoPermutation_data()
{
    QTest::addColumn<std::vector<qsizetype>>("order");
    QTest::newRow("too short") << std::vector<qsizetype>{1, 0};
    QTest::newRow("too long") << std::vector<qsizetype>{0, 1, 2, 2};
    QTest::newRow("twice") << std::vector<qsizetype>{0, 0, 1};
    QTest::newRow("outside") << std::vector<qsizetype>{0, 1, 3};
    QTest::newRow("negative") << std::vector<qsizetype>{-1, 0, 1};
}

// A refused order must leave everything as it was: the texts, the handles' positions and the
// selection.
void TestDateSort::reorderRefusesWhatIsNoPermutation()
{
    QFETCH(std::vector<qsizetype>, order);
    PhotoList list(entriesOf({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
    const EntryHandle b = list.entryAt(1);
    list.select(1);
    QVERIFY(!list.reorder(order));
    QCOMPARE(fixtures::textsOf(list), QStringList({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
    QCOMPARE(list.positionOf(b), 1);
    QCOMPARE(list.selection(), 1);
}

void TestDateSort::entriesThatCameOrWentMeanwhile()
{
    PhotoList list(entriesOf({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}));
    // Dates are paired with handles by index. Removing c moves d from position 3 to 2, yet d keeps
    // its own date, 2 January, and c's date goes unused.
    const TakenDates read{
        {list.entryAt(0), list.entryAt(1), list.entryAt(2), list.entryAt(3)},
        {at("2024-01-03T00:00:00"), std::nullopt, at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00")}};
    QVERIFY(list.remove(list.entryAt(2)));
    list.append({"/p/new.jpg"});
    list.append({"/p/newer.jpg"});
    // a, b, d, new, newer: d before a by date, b undated after them, the new entries last.
    QCOMPARE(dateOrder(list, read), (std::vector<qsizetype>{2, 0, 1, 3, 4}));
}

void TestDateSort::sessionSortsKeepingThePhotoOnViewAndUndo()
{
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A null date or fraction leaves its tag out, and without tags no Exif is written at all.
    const auto photo = [&dir](const QString &name, const char *taken, const char *fraction = nullptr) {
        const QString path = fixtures::writePicture(dir.filePath(name), "jpg", {16, 12});
        fixtures::ExifTags tags;
        if (taken)
            tags.push_back({"Exif.Photo.DateTimeOriginal", taken});
        if (fraction)
            tags.push_back({"Exif.Photo.SubSecTimeOriginal", fraction});
        if (!tags.empty())
            fixtures::writeExif(path, tags);
        return path;
    };
    SystemFileOperations files;
    RenamingSession session(files);
    session.drop(photo("undated.jpg", nullptr));
    session.drop(photo("late.jpg", "2024:07:03 14:05:33", "50"));
    session.drop(photo("early.jpg", "2023:01:01 10:00:00"));
    session.drop(photo("burst.jpg", "2024:07:03 14:05:33", "20"));
    // Not a picture, so no date can be read from it; it has to sort as undated rather than stop
    // the sort.
    session.drop(fixtures::writeBytes(dir.filePath("notes.jpg"), "no photo at all"));
    session.drop(photo("noon.jpg", "2024:07:03 12:00:00"));

    // late is renamed and leaves the list before the sort; early takes its place on view.
    session.select(1);
    QVERIFY(session.showSelected().names);
    QCOMPARE(session.rename({{}, "renamed", {}, ".jpg"}, true).outcome.kind, RenameOutcome::Kind::Made);
    QCOMPARE(QFileInfo(session.currentPath()).fileName(), "early.jpg");

    // The reader refers to files, which therefore has to outlive sort.
    DateSort sort([&files](const QString &path) { return readTakenDate(files, path); });
    QList<qsizetype> progress;
    std::optional<TakenDates> dates;
    sort.start(
        session.list(), [&](qsizetype read, qsizetype total) { progress.append(read * 100 + total); },
        [&](TakenDates read) { dates = std::move(read); });
    QVERIFY(sort.reading());
    // Runs the event loop until the finishing callback has delivered the dates.
    QTRY_VERIFY(dates);
    QVERIFY(!sort.reading());
    // Each report is packed as read * 100 + total, so 505 means 5 of 5: six photos were dropped
    // and the renamed one has left the list.
    QCOMPARE(progress.last(), 505);

    // Attached only now, so that the earlier selection and rename aren't counted.
    QSignalSpy selected(&session.photos(), &PhotoListModel::selected);
    session.sortByDate(*dates);
    QCOMPARE(fileNames(session.list()),
             QStringList({"early.jpg", "noon.jpg", "burst.jpg", "undated.jpg", "notes.jpg"}));
    // early.jpg moves from position 1 to 0: the same photo stays on view, and a single signal
    // announces its new row.
    QCOMPARE(QFileInfo(session.currentPath()).fileName(), "early.jpg");
    QCOMPARE(session.list().selection(), 0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toInt(), 0);

    // Its entry comes back after undated.jpg, which it followed.
    QCOMPARE(session.undo().outcome.kind, RenameOutcome::Kind::Made);
    QVERIFY(QFile::exists(dir.filePath("late.jpg")));
    QVERIFY(!QFile::exists(dir.filePath("renamed.jpg")));
    QCOMPARE(fileNames(session.list()),
             QStringList({"early.jpg", "noon.jpg", "burst.jpg", "undated.jpg", "late.jpg", "notes.jpg"}));
    // Undo also brings the restored photo on view, at position 4.
    QCOMPARE(QFileInfo(session.currentPath()).fileName(), "late.jpg");
    QCOMPARE(session.list().selection(), 4);
}

// No widgets are involved, so a core application is enough; it still provides the event loop the
// waiting needs.
QTEST_GUILESS_MAIN(TestDateSort)
#include "tst_datesort.moc"

/*
 * Checks the photo list, its handles, snapshots and list files, and the history that undoes and
 * redoes renames. Most tests build a short list, change it and compare texts, positions and
 * selection with values written out by hand. One runs thousands of random steps on a PhotoList and
 * on PlainList, a slow model with the same rules, and compares the two after each step. An entry's
 * position shifts as others come and go, so a handle or a RemovedEntry is used to name the same
 * entry across changes.
 */
#include "fixtures.h"
#include "photolist.h"
#include "problemchecks.h"
#include "renamehistory.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kez;

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected bytes then fails.
QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PhotoList listOf(const QStringList &texts, LetterCase letterCase = LetterCase::Exact)
{
    PhotoList list(letterCase);
    for (const QString &text : texts)
        list.append({text});
    return list;
}

// The rules of the list, the plain way: every entry ever added stays in order, marked as taken
// out or not, and every question is answered by looking through all of them.
class PlainList
{
public:
    // Must be given the same letter case as the PhotoList it is compared with, or the two will
    // rightly disagree.
    explicit PlainList(LetterCase letterCase)
        : m_letterCase(letterCase)
    {
    }

    void append(const QString &text) { m_entries.append({text, true}); }
    // Drops the entries taken out as well, so indices handed out earlier mean nothing afterwards.
    void clear()
    {
        m_entries.clear();
        m_selected = -1;
    }
    [[nodiscard]] QStringList texts() const
    {
        QStringList texts;
        for (const Entry &entry : m_entries) {
            if (entry.alive)
                texts.append(entry.text);
        }
        return texts;
    }
    // Gives a position, which counts only entries still in the list, not an index, which counts
    // those taken out too. With a, b, c and a taken out, c has index 2 and position 1.
    [[nodiscard]] qsizetype findFirst(const QString &text) const
    {
        const qsizetype index = firstIndex(text);
        return index < 0 ? -1 : positionOf(index);
    }
    // Relies on m_selected being -1 or the index of an entry still in the list, which select,
    // removeRenamed and clear all keep true.
    [[nodiscard]] qsizetype selection() const { return m_selected < 0 ? -1 : positionOf(m_selected); }
    // A position outside the list, negative or too large, finds no entry and so selects nothing.
    void select(qsizetype position) { m_selected = indexAt(position); }

    // Gives the index of the entry taken out, or -1.
    qsizetype removeRenamed(const QString &text)
    {
        const qsizetype index = firstIndex(text);
        if (index < 0)
            return -1;
        const qsizetype position = positionOf(index);
        m_entries[index].alive = false;
        // Matters when the last entry goes: nothing is selected in its place below, and the old
        // index must not stay behind.
        if (m_selected == index)
            m_selected = -1;
        // Counted after the entry is marked, so it is the length of the shortened list. Taking c
        // out of a, b, c gives position 2 and count 2, so the new last entry, at 1, is selected;
        // taking b out selects position 1, now c. The selection moves there wherever it stood
        // before.
        const qsizetype count = texts().size();
        if (count > 0)
            select(position == count ? count - 1 : position);
        return index;
    }
    // Nothing for an index beyond the list or an entry that is already back. Otherwise it is the
    // number of present entries before it, which may be less than where it once stood if earlier
    // ones are still out.
    [[nodiscard]] std::optional<qsizetype> restorePosition(qsizetype index) const
    {
        if (index >= m_entries.size() || m_entries[index].alive)
            return std::nullopt;
        return positionOf(index);
    }
    // The selection needs no adjusting: it is kept as an index, so it stays on its entry while
    // that entry's position grows.
    void restore(qsizetype index) { m_entries[index].alive = true; }

private:
    struct Entry
    {
        QString text;
        bool alive;
    };

    // Entries taken out are passed over, so a later one with the same path becomes the first.
    qsizetype firstIndex(const QString &text) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].alive && samePathUtf8(entryUtf8(m_entries[i].text), entryUtf8(text), m_letterCase))
                return i;
        }
        return -1;
    }
    qsizetype positionOf(qsizetype index) const
    {
        // Stops short of the entry itself, so the result is the same whether that entry is in the
        // list or out of it.
        return std::count_if(m_entries.begin(), m_entries.begin() + index,
                             [](const Entry &entry) { return entry.alive; });
    }
    qsizetype indexAt(qsizetype position) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            // The position is counted down only at present entries, because && skips the right
            // side for the others. With the first of three taken out and position 1, the second
            // brings it to 0 and the third is returned, index 2.
            if (m_entries[i].alive && position-- == 0)
                return i;
        }
        return -1;
    }

    LetterCase m_letterCase;
    QList<Entry> m_entries;
    // An index into m_entries, not a position.
    qsizetype m_selected = -1;
};

// Only the new path varies, since that is what the history test tells records apart by.
RenameRecord renameOf(const QString &newPath)
{
    return {{{QStringLiteral("/f/before.jpg"), newPath, std::nullopt}}, std::nullopt, {}};
}

// Turns the null pointer of an empty side into a text, so both cases can be compared alike. A
// record must hold at least one move.
QString newPathOf(const RenameRecord *record)
{
    return record ? record->moves.first().to : QStringLiteral("none");
}

} // namespace

class TestPhotoList : public QObject
{
    Q_OBJECT

private slots:
    void entriesComeBackAsGiven();
    void listFilesLoadAndSave();
    void anEntryThatNamesNoFileIsNotItsNamesake();
    void findFirst_data();
    void findFirst();
    void notListed_data();
    void notListed();
    void entriesNamedFrom();
    void move_data();
    void move();
    void removeRenamed_data();
    void removeRenamed();
    void restorePutsEntriesBackWhereTheyStood();
    void restoreRefusesAnotherList();
    void aHandleFollowsItsEntry();
    void neighbours_data();
    void neighbours();
    void agreesWithThePlainRules_data();
    void agreesWithThePlainRules();
    void historyUndoesAndRedoesInOrder();
};

void TestPhotoList::entriesComeBackAsGiven()
{
    // At the start of a text U+FEFF can be mistaken for a byte order mark and dropped; here it
    // belongs to the path. A lone surrogate, below, is no valid character, so a strict conversion
    // to UTF-8 would lose it.
    const QString mark(QChar(0xFEFF));
    const QString loneSurrogate(QChar(0xD800));
    // Also covers an entry kept with raw bytes because it names no file, an empty one, one with a
    // zero character inside, and the same path twice, which must stay two entries.
    const QList<ListEntry> entries{{mark + "/f/a.jpg"},
                                   {"/f/praia ção 😀.jpg"},
                                   {"/f/a?.jpg", false, "/f/a\xFF.jpg"},
                                   {""},
                                   {"/f/" + loneSurrogate + ".jpg"},
                                   {QString("/f/a") + QChar(0) + "b"},
                                   {"/f/praia ção 😀.jpg"}};
    const PhotoList list(entries);
    QCOMPARE(list.count(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(list.text(i), entries[i].text);
        QCOMPARE(list.namesFile(i), entries[i].namesFile);
    }
    // Where no entry stands none names a file; its text is not asked for (a precondition).
    for (const qsizetype outside : {qsizetype(-1), entries.size()})
        QVERIFY(!list.namesFile(outside));
    QVERIFY(PhotoList().isEmpty());
    QCOMPARE(PhotoList().selection(), -1);
}

void TestPhotoList::listFilesLoadAndSave()
{
    QTemporaryDir dir;
    // 5008 bytes in one line, with the byte that is not UTF-8 near its end, so the whole line has
    // to be kept in raw form.
    const QByteArray longLine = "/f/" + QByteArray(5000, 'x') + "\xFF.jpg";
    const QString name =
        fixtures::writeBytes(dir.filePath("list.txt"),
                             "\xEF\xBB\xBF/f/a.jpg\r\nb.jpg\n/f/c\xFF.jpg\r" + longLine + "\r\n/f/a.jpg\r\n");
    // The list is held to what readListFile gives for the same file, entry by entry.
    const QList<ListEntry> read = readListFile(name);
    const PhotoList list = PhotoList::fromListFile(name);
    QCOMPARE(list.count(), read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        QCOMPARE(list.text(i), read[i].text);
        QCOMPARE(list.namesFile(i), read[i].namesFile);
    }

    // Lines that name no file go back as they were, not as the texts they are shown by.
    const QString saved = dir.filePath("saved.txt");
    // The byte order mark is gone, CR, LF and CRLF have all become CRLF, and the relative "b.jpg"
    // has been given the folder of the list file it was read from.
    const QByteArray all =
        "/f/a.jpg\r\n" + dir.path().toUtf8() + "/b.jpg\r\n/f/c\xFF.jpg\r\n" + longLine + "\r\n/f/a.jpg\r\n";
    list.snapshot().save(saved);
    QCOMPARE(contentsOf(saved), all);

    // A snapshot keeps the entries as they stood, whatever the list does afterwards; an entry
    // taken out is not in the next one.
    PhotoList changing = list;
    // Both snapshots are saved only after the list has been cleared and refilled, so anything they
    // shared with it would show.
    const ListSnapshot before = changing.snapshot();
    QVERIFY(changing.removeRenamed(changing.firstEntry(u"/f/a.jpg")).removed);
    changing.append({"/f/d.jpg"});
    const ListSnapshot after = changing.snapshot();
    changing.clear();
    changing.append({"/f/e.jpg"});
    before.save(saved);
    QCOMPARE(contentsOf(saved), all);
    after.save(saved);
    // The path stands in the list twice and only its first line went, so the expected bytes lose
    // their first 10, "/f/a.jpg" and its line end, and gain the new entry.
    QCOMPARE(contentsOf(saved), all.mid(QByteArray("/f/a.jpg\r\n").size()) + "/f/d.jpg\r\n");
    // Entries taken out side by side, between others and at the end leave the rest in order.
    PhotoList holes;
    for (int i = 0; i < 8; ++i)
        holes.append({QStringLiteral("/f/%1.jpg").arg(i)});
    for (int i : {1, 2, 5, 7})
        QVERIFY(holes.removeRenamed(holes.firstEntry(QStringLiteral("/f/%1.jpg").arg(i))).removed);
    holes.snapshot().save(saved);
    QCOMPARE(contentsOf(saved), "/f/0.jpg\r\n/f/3.jpg\r\n/f/4.jpg\r\n/f/6.jpg\r\n");

    const QString missing = dir.filePath("missing.txt");
    // The detail is the system's own message for a missing file, in English.
    QCOMPARE(
        fixtures::problemIn([&] { return PhotoList::fromListFile(missing); }),
        (Problem{.reason = Reason::UnableToOpen, .file = missing, .detail = "No such file or directory"}));
}

void TestPhotoList::anEntryThatNamesNoFileIsNotItsNamesake()
{
    // Renaming the real "a?.jpg" takes its own entry out, never the line that only shows so.
    PhotoList list({{"/f/a?.jpg", false, "/f/a\xFF.jpg"}, {"/f/a?.jpg"}});
    // The entry at 0 is shown by the very same text but is passed over, as it names no file.
    QCOMPARE(list.findFirst(u"/f/a?.jpg"), 1);
    const PhotoList::AfterRename after = list.removeRenamed(list.firstEntry(u"/f/a?.jpg"));
    QCOMPARE(after.removed->entry(), ListEntry{"/f/a?.jpg"});
    QCOMPARE(list.count(), 1);
    QVERIFY(!list.namesFile(0));
    // The remaining entry still reads "/f/a?.jpg", yet a search for that path finds nothing.
    QCOMPARE(list.findFirst(u"/f/a?.jpg"), -1);
}

void TestPhotoList::findFirst_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("exact");
    QTest::addColumn<qsizetype>("ignoringAscii");

    const QStringList entries{"/f/x.jpg", "/f/A.jpg", "/f/a.jpg", "/f/a.jpg", "/f/é.jpg", ""};
    // clang-format off
    QTest::newRow("same letters") << entries << "/f/a.jpg" << qsizetype(2) << qsizetype(1);
    // Folder names are compared by the same rule as file names: "/F/a.JPG" matches "/f/A.jpg" at
    // 1.
    QTest::newRow("other case") << entries << "/F/a.JPG" << qsizetype(-1) << qsizetype(1);
    // Only ASCII letters are folded, so É and é stay different under both rules.
    QTest::newRow("non-ascii case") << entries << "/f/É.jpg" << qsizetype(-1) << qsizetype(-1);
    QTest::newRow("absent") << entries << "/f/y.jpg" << qsizetype(-1) << qsizetype(-1);
    // An empty text is an entry like any other and is found at its place, not treated as no
    // question.
    QTest::newRow("empty text") << entries << "" << qsizetype(5) << qsizetype(5);
    QTest::newRow("empty list") << QStringList() << "/f/a.jpg" << qsizetype(-1) << qsizetype(-1);
    // clang-format on
}

void TestPhotoList::findFirst()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    // Each row is asked of two lists with the same entries, one for each rule.
    QTEST(listOf(entries, LetterCase::Exact).findFirst(text), "exact");
    QTEST(listOf(entries, LetterCase::IgnoreAscii).findFirst(text), "ignoringAscii");
}

void TestPhotoList::notListed_data()
{
    QTest::addColumn<int>("letterCase");
    QTest::addColumn<QStringList>("fresh");

    // Listed paths are left out, and so is the second "/f/b.jpg"; the two spellings in other case
    // count as new.
    QTest::newRow("exact") << int(LetterCase::Exact)
                           << QStringList{"/f/b.jpg", "/f/c.jpg", "/F/B.JPG", "/f/A.jpg"};
    // Here "/F/B.JPG" repeats "/f/b.jpg" from the same question and "/f/A.jpg" matches the listed
    // entry. The first spelling is the one that stays.
    QTest::newRow("ignoring ascii") << int(LetterCase::IgnoreAscii) << QStringList{"/f/b.jpg", "/f/c.jpg"};
}

void TestPhotoList::notListed()
{
    QFETCH(int, letterCase);
    const PhotoList list = listOf({"/f/a.jpg"}, LetterCase(letterCase));
    QTEST(list.notListed({"/f/b.jpg", "/f/a.jpg", "/f/b.jpg", "/f/c.jpg", "/F/B.JPG", "/f/A.jpg"}), "fresh");
    // Asking adds nothing to the list.
    QCOMPARE(fixtures::textsOf(list), QStringList{"/f/a.jpg"});
}

// The entries whose file name begins with the prefix, in whatever folder: not a folder's name,
// nor the end of one entry and the start of the next, nor an entry taken out.
void TestPhotoList::entriesNamedFrom()
{
    // "/f/x/" followed by "IMG.jpg" would read as one matching path if entries were searched as a
    // single run of text. "/f/XIMG.jpg" has the prefix inside its name, and "/f/IMG" lacks the
    // dot.
    const QStringList entries{"/f/IMG.cr3", "/f/IMG.d/a.jpg", "/f/x/", "IMG.jpg", "/g/./IMG.jpg.xmp",
                              "/f/img.CR3", "/f/IMG.cr3", "/f/XIMG.jpg", "/f/IMG", "/h/IMG.tif"};
    for (const LetterCase letterCase : {LetterCase::Exact, LetterCase::IgnoreAscii}) {
        PhotoList list = listOf(entries, letterCase);
        // Takes out "/h/IMG.tif", which would match; being the last, it leaves the positions of
        // the others as they are.
        list.remove(list.entryAt(entries.size() - 1));
        QStringList found;
        for (const PhotoList::Named &named : list.entriesNamedFrom(u"IMG."))
            found.append(named.text + u'@' + QString::number(*list.positionOf(named.entry)));
        QStringList expected{"/f/IMG.cr3@0", "/g/./IMG.jpg.xmp@4", "/f/IMG.cr3@6"};
        // Inserted between positions 4 and 6, because matches come in list order.
        if (letterCase == LetterCase::IgnoreAscii)
            expected.insert(2, "/f/img.CR3@5");
        QCOMPARE(found, expected);
    }
}

void TestPhotoList::move_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("reachedEnd");

    // clang-format off
    QTest::newRow("next") << 3 << 1 << 1 << 2 << false;
    QTest::newRow("previous") << 3 << 1 << -1 << 0 << false;
    QTest::newRow("same again") << 3 << 1 << 0 << 1 << false;
    // Going forward past the last entry starts over at 0 and says so.
    QTest::newRow("next from the last") << 3 << 2 << 1 << 0 << true;
    // Going back past the first also comes round, to 2, but does not count as reaching the end.
    QTest::newRow("previous from the first") << 3 << 0 << -1 << 2 << false;
    QTest::newRow("only entry, next") << 1 << 0 << 1 << 0 << true;
    QTest::newRow("only entry, previous") << 1 << 0 << -1 << 0 << false;
    // With nothing selected a step forward lands on the first entry, and since nothing was passed,
    // the end is not reached.
    QTest::newRow("none selected, next") << 3 << -1 << 1 << 0 << false;
    // There is nothing to step back from, so the selection stays at none.
    QTest::newRow("none selected, previous") << 3 << -1 << -1 << -1 << false;
    QTest::newRow("none selected, same") << 3 << -1 << 0 << -1 << false;
    // clang-format on
}

void TestPhotoList::move()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, step);
    // The entries all have the same path, so a move that went by path instead of position would go
    // wrong.
    PhotoList list = listOf(QStringList(count, "/f/a.jpg"));
    list.select(selected);
    const std::optional<PhotoList::Move> move = list.move(step);
    QVERIFY(move);
    QTEST(int(move->position), "position");
    QTEST(move->reachedEnd, "reachedEnd");
    // An empty list has nowhere to go, whatever the step.
    QVERIFY(!PhotoList().move(step));
}

void TestPhotoList::removeRenamed_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<int>("removedAt"); // -1: nothing removed
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<int>("step");

    const QStringList abc{"/f/a.jpg", "/f/b.jpg", "/f/c.jpg"};
    const QStringList ac{"/f/a.jpg", "/f/c.jpg"};
    const QStringList ab{"/f/a.jpg", "/f/b.jpg"};
    // clang-format off
    QTest::newRow("middle: the next takes its place") << abc << 1 << "/f/b.jpg" << 1 << ac << 1 << false << 0;
    QTest::newRow("first") << abc << 0 << "/f/a.jpg" << 0 << QStringList{"/f/b.jpg", "/f/c.jpg"} << 0 << false << 0;
    // The selection falls back to b at 1, and step 1 tells the caller to go on from there: by the
    // rules of move() that leads round to the first entry and reports the end.
    QTest::newRow("last: on to the first") << abc << 2 << "/f/c.jpg" << 2 << ab << 1 << false << 1;
    QTest::newRow("only entry") << QStringList{"/f/a.jpg"} << 0 << "/f/a.jpg" << 0 << QStringList() << -1 << true << 0;
    // The first of the two equal paths goes, although the other was selected, and the selection
    // moves to the place that became free.
    QTest::newRow("first of the same path") << QStringList{"/f/b.jpg", "/f/a.jpg", "/f/b.jpg"} << 2 << "/f/b.jpg" << 0 << QStringList{"/f/a.jpg", "/f/b.jpg"} << 0 << false << 0;
    // A photo that is not in the list leaves entries and selection alone.
    QTest::newRow("not listed") << abc << 2 << "/f/x.jpg" << -1 << abc << 2 << false << 0;
    // Emptied describes the list afterwards, so it is true here even though nothing was removed.
    QTest::newRow("not listed, empty") << QStringList() << -1 << "/f/x.jpg" << -1 << QStringList() << -1 << true << 0;
    // clang-format on
}

void TestPhotoList::removeRenamed()
{
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, renamed);
    QFETCH(int, removedAt);
    PhotoList list = listOf(entries);
    list.select(selected);
    // For an unlisted path firstEntry gives the null handle, and removing that does nothing.
    const PhotoList::AfterRename after = list.removeRenamed(list.firstEntry(renamed));
    QCOMPARE(after.removed.has_value(), removedAt >= 0);
    if (after.removed) {
        // This is the place the entry had before it was taken out.
        QCOMPARE(after.removed->position(), removedAt);
        QCOMPARE(after.removed->entry(), ListEntry{renamed});
    }
    QTEST(fixtures::textsOf(list), "remaining");
    QTEST(int(list.selection()), "selectedAfter");
    QTEST(after.emptied, "emptied");
    QTEST(after.step, "step");
}

void TestPhotoList::restorePutsEntriesBackWhereTheyStood()
{
    PhotoList list = listOf({"/f/a.jpg", "/f/b.jpg", "/f/c.jpg", "/f/d.jpg"});
    // Selects c. Each removal below frees a place in front of it and c moves into that place, so
    // it is still the selected entry when the others come back.
    list.select(2);
    const RemovedEntry b = *list.removeRenamed(list.firstEntry(u"/f/b.jpg")).removed;
    const RemovedEntry a = *list.removeRenamed(list.firstEntry(u"/f/a.jpg")).removed;
    list.select(0);
    list.append({"/f/e.jpg"});
    QCOMPARE(fixtures::textsOf(list), (QStringList{"/f/c.jpg", "/f/d.jpg", "/f/e.jpg"}));
    QCOMPARE(list.findFirst(u"/f/a.jpg"), -1);

    // Back in the order they stood in, whichever comes back first.
    QCOMPARE(list.restorePosition(b), 0);
    // b once stood at 1 but comes back at 0, since a, which belongs before it, is still out.
    QCOMPARE(list.restore(b), 0);
    QCOMPARE(list.restorePosition(a), 0);
    QCOMPARE(list.restore(a), 0);
    QCOMPARE(fixtures::textsOf(list), (QStringList{"/f/a.jpg", "/f/b.jpg", "/f/c.jpg", "/f/d.jpg", "/f/e.jpg"}));
    // The selection was at 0 before the two restores; it has followed c to 2 rather than staying
    // at a number.
    QCOMPARE(list.selection(), 2);
    QCOMPARE(list.findFirst(u"/f/a.jpg"), 0);

    // Once back, it is there only once.
    QCOMPARE(list.restorePosition(a), std::nullopt);
    QCOMPARE(list.restore(a), std::nullopt);
    QCOMPARE(list.count(), 5);
}

void TestPhotoList::restoreRefusesAnotherList()
{
    PhotoList list = listOf({"/f/a.jpg", "/f/b.jpg"});
    const RemovedEntry a = *list.removeRenamed(list.firstEntry(u"/f/a.jpg")).removed;
    PhotoList replaced = listOf({"/f/a.jpg", "/f/b.jpg"});
    // Equal texts are not enough: an entry can only return to the list it was taken from.
    QCOMPARE(replaced.restore(a), std::nullopt);
    QCOMPARE(fixtures::textsOf(replaced), (QStringList{"/f/a.jpg", "/f/b.jpg"}));

    list.clear();
    list.append({"/f/x.jpg"});
    list.append({"/f/y.jpg"});
    // Clearing cuts off the entries taken out earlier, although it is the same object and holds
    // two entries again.
    QCOMPARE(list.restorePosition(a), std::nullopt);
    QCOMPARE(list.restore(a), std::nullopt);
    QCOMPARE(fixtures::textsOf(list), (QStringList{"/f/x.jpg", "/f/y.jpg"}));

    // A list loaded in its place is another list, even with the same entries.
    PhotoList again = listOf({"/f/a.jpg", "/f/b.jpg"});
    const RemovedEntry first = *again.removeRenamed(again.firstEntry(u"/f/a.jpg")).removed;
    again = listOf({"/f/b.jpg"});
    // Assigning another list to the variable must carry over that list's identity too, or the old
    // entry would slip into it.
    QCOMPARE(again.restore(first), std::nullopt);
    QCOMPARE(fixtures::textsOf(again), QStringList{"/f/b.jpg"});
}

void TestPhotoList::aHandleFollowsItsEntry()
{
    // The path of b stands at 1 and 3, so a handle can be told apart from a search by path.
    PhotoList list = listOf({"/f/a.jpg", "/f/b.jpg", "/f/c.jpg", "/f/b.jpg"});
    const EntryHandle b = list.firstEntry(u"/f/b.jpg");
    const EntryHandle c = list.firstEntry(u"/f/c.jpg");
    QCOMPARE(list.positionOf(b), 1);
    QCOMPARE(list.positionOf(EntryHandle()), std::nullopt);
    // An unlisted path gives a handle equal to a default one, which has no position in any list.
    QCOMPARE(list.firstEntry(u"/f/x.jpg"), EntryHandle());

    // Others come and go around it.
    (void)list.removeRenamed(list.firstEntry(u"/f/a.jpg"));
    list.append({"/f/d.jpg"});
    QCOMPARE(list.positionOf(b), 0);
    QCOMPARE(list.positionOf(c), 1);

    // Taken out, it names nothing until it is back; the other entry of its path is not it.
    const RemovedEntry removed = *list.removeRenamed(b).removed;
    QCOMPARE(removed.position(), 0);
    QCOMPARE(list.positionOf(b), std::nullopt);
    // With the first b out, the search finds the second, and that is a different entry.
    QVERIFY(list.firstEntry(u"/f/b.jpg") != b);
    // A handle whose entry is out removes nothing; in particular it does not fall back on the
    // other b.
    QVERIFY(!list.removeRenamed(b).removed);
    QCOMPARE(fixtures::textsOf(list), (QStringList{"/f/c.jpg", "/f/b.jpg", "/f/d.jpg"}));
    QCOMPARE(list.restore(removed), 0);
    // The entry returns under its old handle, so handles kept from before the removal work again.
    QCOMPARE(removed.handle(), b);
    QCOMPARE(list.positionOf(b), 0);

    // A list with the same entries is another list.
    const PhotoList same = listOf({"/f/a.jpg", "/f/b.jpg", "/f/c.jpg", "/f/b.jpg"});
    QCOMPARE(same.positionOf(b), std::nullopt);
    list.clear();
    list.append({"/f/b.jpg"});
    // The new entry has the same path and position 0, but the handle belongs to an entry that
    // clear() ended.
    QCOMPARE(list.positionOf(b), std::nullopt);
    QVERIFY(!list.removeRenamed(b).removed);
    QCOMPARE(list.count(), 1);
}

void TestPhotoList::neighbours_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    // The order is the selected entry, the next two, then the one before, going round both ends of
    // the list.
    QTest::addColumn<QStringList>("neighbours");

    const QStringList five{"a", "b", "c", "d", "e"};
    // clang-format off
    QTest::newRow("middle") << five << 2 << QStringList{"c", "d", "e", "b"};
    QTest::newRow("last: around the end") << five << 4 << QStringList{"e", "a", "b", "d"};
    QTest::newRow("first: around the start") << five << 0 << QStringList{"a", "b", "c", "e"};
    // Next is a, the one after is b again, and the one before is a: each path is given once.
    QTest::newRow("two entries") << QStringList{"a", "b"} << 1 << QStringList{"b", "a"};
    QTest::newRow("one entry") << QStringList{"a"} << 0 << QStringList{"a"};
    // The next entry repeats the selected path and is dropped without another taking its place: a,
    // then b, then c from round the start.
    QTest::newRow("same path twice") << QStringList{"a", "a", "b", "c"} << 0 << QStringList{"a", "b", "c"};
    QTest::newRow("none selected") << five << -1 << QStringList();
    // Selecting 0 in an empty list leaves nothing selected.
    QTest::newRow("empty") << QStringList() << 0 << QStringList();
    // clang-format on
}

void TestPhotoList::neighbours()
{
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    PhotoList list = listOf(entries);
    list.select(selected);
    QTEST(list.neighbours(), "neighbours");
}

void TestPhotoList::agreesWithThePlainRules_data()
{
    QTest::addColumn<int>("letterCase");

    QTest::newRow("exact") << int(LetterCase::Exact);
    QTest::newRow("ignoring ascii") << int(LetterCase::IgnoreAscii);
}

// Long runs of random additions, removals, restores and selections, over enough paths and entries
// to grow the index and the counts many times over, and with paths that differ only in case.
void TestPhotoList::agreesWithThePlainRules()
{
    QFETCH(int, letterCase);
    // The fixed seed gives the same steps in every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    // 40 pairs that differ only in case: 80 different paths by the exact rule, 40 when ASCII case
    // is ignored.
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << QString("/f/img_%1.jpg").arg(i) << QString("/F/IMG_%1.JPG").arg(i);

    PhotoList list{LetterCase(letterCase)};
    PlainList plain{LetterCase(letterCase)};
    // An entry stays here after it has been restored, so it can be drawn again, and then both
    // lists must refuse it.
    QList<std::pair<RemovedEntry, qsizetype>> removed; // with the plain list's index
    for (int round = 0; round < 4000; ++round) {
        const QString path = paths[random.bounded(paths.size())];
        // Out of 100 steps about 45 add, 25 remove, 15 restore, 14 select and 1 clears; additions
        // outweigh removals, so the list grows between clears.
        const int operation = random.bounded(100);
        if (operation < 45) {
            list.append({path});
            plain.append(path);
        } else if (operation < 70) {
            // Mostly a path that is listed, as the renamed photo's is.
            const QString renamed =
                operation < 65 && list.count() > 0 ? list.text(random.bounded(int(list.count()))) : path;
            PhotoList::AfterRename after = list.removeRenamed(list.firstEntry(renamed));
            // Both sides must remove the first match and move the selection alike; the index kept
            // with the entry is how the plain list finds it again.
            const qsizetype index = plain.removeRenamed(renamed);
            QCOMPARE(after.removed.has_value(), index >= 0);
            if (after.removed)
                removed.append({std::move(*after.removed), index});
        } else if (operation < 85 && !removed.isEmpty()) {
            const auto &[entry, index] = removed[random.bounded(removed.size())];
            QCOMPARE(list.restorePosition(entry), plain.restorePosition(index));
            // The plain list is asked before it restores its own entry; the other way round it
            // would already count it as back and give no position.
            QCOMPARE(list.restore(entry), plain.restorePosition(index));
            if (plain.restorePosition(index))
                plain.restore(index);
        } else if (operation < 99) {
            // The upper bound is exclusive, so this runs from -1 to count, and both ends lie
            // outside the list. Steps meant to restore also come here while nothing has been
            // removed.
            const int position = random.bounded(-1, int(list.count()) + 1);
            list.select(position);
            plain.select(position);
        } else {
            // The removed entries are forgotten along with the lists, because the plain indices
            // start again from 0 and would point at other entries.
            list.clear();
            plain.clear();
            removed.clear();
        }
        QCOMPARE(fixtures::textsOf(list), plain.texts());
        QCOMPARE(list.selection(), plain.selection());
        // Uses this round's path, which may be listed, taken out or never added.
        QCOMPARE(list.findFirst(path), plain.findFirst(path));
    }
    for (const QString &path : paths)
        QCOMPARE(list.findFirst(path), plain.findFirst(path));
}

void TestPhotoList::historyUndoesAndRedoesInOrder()
{
    RenameHistory history;
    QVERIFY(!history.toUndo() && !history.toRedo());
    // With nothing to undo or redo these two calls must not bring a record in from outside.
    history.undone(renameOf("/f/x.jpg"));
    history.redone(renameOf("/f/x.jpg"));
    QVERIFY(!history.toUndo() && !history.toRedo());

    history.push(renameOf("/f/beach_1.jpg"));
    history.push(renameOf("/f/beach_2.jpg"));
    QCOMPARE(newPathOf(history.toUndo()), "/f/beach_2.jpg");
    QCOMPARE(newPathOf(history.toRedo()), "none");

    // Each side keeps the record as the last step left it.
    history.undone(renameOf("/f/beach_2.jpg (undone)"));
    // The older rename is next in line, while the undone one waits on the other side with the
    // paths it was given.
    QCOMPARE(newPathOf(history.toUndo()), "/f/beach_1.jpg");
    QCOMPARE(newPathOf(history.toRedo()), "/f/beach_2.jpg (undone)");
    history.undone(renameOf("/f/beach_1.jpg (undone)"));
    QVERIFY(!history.toUndo());
    QCOMPARE(newPathOf(history.toRedo()), "/f/beach_1.jpg (undone)");
    history.redone(renameOf("/f/beach_1.jpg (redone)"));
    // The record handed to redone replaces the one that was waiting, so the next undo starts from
    // the names the redo really gave.
    QCOMPARE(newPathOf(history.toUndo()), "/f/beach_1.jpg (redone)");
    QCOMPARE(newPathOf(history.toRedo()), "/f/beach_2.jpg (undone)");

    // A new rename leaves nothing to redo.
    history.push(renameOf("/f/dunes.jpg"));
    // Drops beach_2, which was still waiting to be redone.
    QVERIFY(!history.toRedo());
    QCOMPARE(newPathOf(history.toUndo()), "/f/dunes.jpg");
    history.undone(renameOf("/f/dunes.jpg"));
    // Only the redo side was cleared: the renames made before dunes can still be undone in turn.
    QCOMPARE(newPathOf(history.toUndo()), "/f/beach_1.jpg (redone)");
}

// No application object is made, as nothing here waits for events or signals.
QTEST_APPLESS_MAIN(TestPhotoList)
#include "tst_photolist.moc"

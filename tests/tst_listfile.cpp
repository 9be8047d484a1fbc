/*
 * Runs list file reading and writing over exact bytes and over real files in temporary folders.
 * Rows pair bytes with the entries expected; the same bytes go through the oracle in one go and
 * through ListReader in small pieces, and entries go back to bytes through writeListFile, so that
 * reading and writing check each other. A failure is caught as a Problem and compared whole, with
 * its reason, file and detail. The helpers make FIFOs, sockets, devices and links, and record a
 * folder's shape so that a refused write can be shown to have changed nothing there.
 */
#include "failure.h"
#include "filedialogfilter.h"
#include "fixtures.h"
#include "listfile.h"
#include "listfileoracle.h"
#include "problemchecks.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <sys/sysmacros.h>
#endif

using namespace kez;

namespace {

// In UTF-8 this one character is the three bytes EF BB BF, so pieces of one or two bytes cut it.
const QString mark(QChar(0xFEFF));

QList<ListEntry> namingFiles(const QStringList &texts)
{
    QList<ListEntry> entries;
    for (const QString &text : texts)
        entries.append({text});
    return entries;
}

// The problem of a list file that cannot be read, or written, for the reason given.
std::optional<Problem> unableToOpen(const QString &name, const QString &why)
{
    return Problem{.reason = Reason::UnableToOpen, .file = name, .detail = why};
}

std::optional<Problem> unableToCreate(const QString &name, const QString &why)
{
    return Problem{.reason = Reason::UnableToCreate, .file = name, .detail = why};
}

// The problem that action throws; none when it throws none.
template <typename Action> std::optional<Problem> failureIn(Action action)
{
    return fixtures::problemIn(action);
}

// An entry for a line that names no file, with the text it is shown by.
ListEntry namingNoFile(const QString &text, const QByteArray &line)
{
    // The bytes are kept beside the text because the text cannot give them back: "a\xFF" and
    // "a\xFE" are both shown as "a?", and writing has to put the line back as it was.
    return {text, false, line};
}

// The entries of a list file's bytes as the program reads them, in pieces of the size given,
// with relative entries left as written.
QList<ListEntry> readInPieces(QByteArrayView bytes, qsizetype pieceSize)
{
    QList<ListEntry> entries;
    ListReader reader({}, [&entries](QByteArrayView entry, bool namesFile) {
        if (namesFile)
            entries.append({entryText(entry)});
        else
            entries.append({lineText(entry), false, entry.toByteArray()});
    });
    // The last piece is what is left: five bytes in pieces of two are fed as 2, 2 and 1. pieceSize
    // has to be at least 1, or the loop would not move on.
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reader.feed(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
    // A last line without a line end, such as B in "A\r\nB", is known to be whole only here.
    reader.finish();
    return entries;
}

// The bytes the program writes to a list file for the entries.
QByteArray written(const QList<ListEntry> &entries)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    // Outlives the callback, whose view points into it. A view holds until the callback is called
    // for the next entry, which replaces the bytes.
    QByteArray entry;
    writeListFile(name, entries.size(), [&](qsizetype i) {
        entry = entries[i].bytes();
        return QByteArrayView(entry);
    });
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not written>");
}

// What a line too long to be a path is shown by: its start and its end.
QString elided(const QString &start, const QString &end)
{
    return start + QChar(0x2026) + end;
}

// Makes a file system entry of the kind in folder and gives its path, or an empty text when this
// system or user cannot make it. A device is a node of our own where we may make one: a test
// that went wrong must never replace the system's devices.
QString makeSpecialFile(const QString &folder, const QString &kind)
{
    const QString path = folder + "/" + QString(kind).replace(' ', '-');
    const QByteArray name = QFile::encodeName(path);
    // An empty target means that the file to link to could not be made; passing the empty text on
    // lets the caller skip the row for the link as well.
    const auto linkTo = [&](const QString &target) {
        return target.isEmpty() || !QFile::link(target, path) ? QString() : path;
    };
    if (kind == "missing")
        return path;
    if (kind == "folder")
        return QDir(folder).mkdir(path) ? path : QString();
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0644) == 0 ? path : QString();
    if (kind == "socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Equal length is refused too, because sun_path also needs room for the closing NUL that
        // qstrcpy writes.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return {};
        qstrcpy(address.sun_path, name.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound ? path : QString();
    }
    // An ordinary user may not make device nodes, so mknod fails and /dev/zero itself is used,
    // which lies outside folder. Root gets an empty text when mknod fails, and the row is skipped.
    if (kind == "device") {
#ifdef Q_OS_LINUX
        // Reads as /dev/zero does: without end.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0)
            return path;
#endif
        // Only root could replace the system's own.
        return ::geteuid() == 0 ? QString() : QStringLiteral("/dev/zero");
    }
    // The target is made first and in the same folder, so a link kind leaves two entries there.
    // Turning spaces into dashes gives them the names "fifo" and "link-to-fifo".
    if (kind == "link to fifo")
        return linkTo(makeSpecialFile(folder, "fifo"));
    if (kind == "link to device")
        return linkTo(makeSpecialFile(folder, "device"));
    if (kind == "link loop")
        return linkTo(path);
    // A misspelt kind stops the run; an empty text would pass for a file that cannot be made and
    // hide the mistake as a skip.
    qFatal("unknown kind of file %s", qPrintable(kind));
}

// The kinds of file, with the reason the failure gives.
void addSpecialFileRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const char *kind : {"folder", "fifo", "socket", "device", "link to fifo", "link to device"})
        QTest::newRow(kind) << QString(kind) << "It is not a regular file";
    QTest::newRow("link loop") << "link loop"
                               << "Too many levels of symbolic links";
}

// The kind, identity and link target of each entry of the folder, to show that nothing was
// replaced, added or removed.
QStringList shapesIn(const QString &folder)
{
    QStringList shapes;
    // System brings in FIFOs, sockets, devices and links whose target cannot be found; Hidden
    // brings in a temporary file left under a name that begins with a dot.
    for (const QFileInfo &info : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat status = {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &status);
        // A file put in place by renaming another over it has a new inode number, while writing
        // into the same file keeps it. Contents are not part of the shape and are compared
        // separately where they matter.
        shapes << QString("%1 %2 %3 -> %4")
                      .arg(info.fileName())
                      .arg(status.st_mode, 0, 8)
                      .arg(status.st_ino)
                      .arg(info.symLinkTarget());
    }
    return shapes;
}

// Lines of paths that fill size bytes, the last of them without its end, so that what follows
// goes on from there.
QByteArray linesFilling(qsizetype size)
{
    QByteArray lines;
    // A full line is 1 + 4094 + 1 = 4096 bytes. For size 5000 one is added, 904 bytes remain, and
    // the last line is "/" with 903 letters. size has to be at least 1, as the "/" is added in any
    // case.
    while (size - lines.size() > 4096)
        lines += "/" + QByteArray(4094, 'x') + "\n";
    return lines + "/" + QByteArray(size - lines.size() - 1, 'x');
}

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void decodeUtf8Lossy_data();
    void decodeUtf8Lossy();
    void entryUtf8KeepsEveryText_data();
    void entryUtf8KeepsEveryText();
    void formatEndsEveryEntryWithCrLf();
    void formatThenParseGivesTheSameEntries_data();
    void formatThenParseGivesTheSameEntries();
    void writeThenReadGivesTheSameEntries();
    void readAndWriteAcrossPieces_data();
    void readAndWriteAcrossPieces();
    void relativeEntriesAreTakenFromTheListFolder();
    void readFailsWithTheFileName();
    void readRefusesWhatIsNoRegularFile_data();
    void readRefusesWhatIsNoRegularFile();
    void longLinesNameNoFile_data();
    void longLinesNameNoFile();
    void readsListsOfAnySize();
    void readStopsWhenAsked();
    void failedWriteKeepsTheEarlierFile();
    void writeFollowsLinks_data();
    void writeFollowsLinks();
    void writeRefusesWhatIsNoRegularFile_data();
    void writeRefusesWhatIsNoRegularFile();
    void writeRefusesLineBreaks_data();
    void writeRefusesLineBreaks();
    void writeInPlaceWhereTheFolderTakesNoNewFile();
    void nameFiltersForQt();
};

void TestListFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ListEntry>>("entries");

    // clang-format off
    QTest::newRow("no final line end") << QByteArray("A\r\nB") << namingFiles({"A", "B"});
    // A line end closes the line before it and opens no further one, so this gives two entries,
    // while "A\r\n\r\n" below has an empty line closed by the second end.
    QTest::newRow("final crlf") << QByteArray("A\r\nB\r\n") << namingFiles({"A", "B"});
    QTest::newRow("empty last line") << QByteArray("A\r\n\r\n") << namingFiles({"A", ""});
    // CR and LF count as one end in that order alone: here LF closes A, CR closes an empty line,
    // and B is left.
    QTest::newRow("lf cr is two ends") << QByteArray("A\n\rB") << namingFiles({"A", "", "B"});
    QTest::newRow("lone cr and lf") << QByteArray("A\rB\nC") << namingFiles({"A", "B", "C"});
    QTest::newRow("only crlf") << QByteArray("\r\n") << namingFiles({""});
    QTest::newRow("empty file") << QByteArray() << QList<ListEntry>();
    QTest::newRow("nothing trimmed") << QByteArray(" a \t\r\n") << namingFiles({" a \t"});
    QTest::newRow("duplicates kept") << QByteArray("/f/a.jpg\n/f/a.jpg\n") << namingFiles({"/f/a.jpg", "/f/a.jpg"});
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF/f/a.jpg\r\n") << namingFiles({"/f/a.jpg"});
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QList<ListEntry>();
    // Two bytes of the mark's three are not a mark. They form one cut-off sequence, shown as a
    // single "?", and the line keeps both bytes.
    QTest::newRow("start of a mark alone") << QByteArray("\xEF\xBB") << QList<ListEntry>{namingNoFile("?", "\xEF\xBB")};
    QTest::newRow("mark cut short") << QByteArray("\xEF\xBB/f/a.jpg") << QList<ListEntry>{namingNoFile("?/f/a.jpg", "\xEF\xBB/f/a.jpg")};
    QTest::newRow("only the first mark dropped") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF/f/a.jpg") << namingFiles({mark + "/f/a.jpg"});
    QTest::newRow("mark on a later line kept") << QByteArray("/f/a.jpg\r\n\xEF\xBB\xBF/f/b.jpg") << namingFiles({"/f/a.jpg", mark + "/f/b.jpg"});
    QTest::newRow("utf-8 kept") << QByteArray("/f/praia ção.jpg") << namingFiles({"/f/praia ção.jpg"});
    QTest::newRow("latin-1 letter") << QByteArray("/f/ma\xE7\xE3.jpg") << QList<ListEntry>{namingNoFile("/f/ma??.jpg", "/f/ma\xE7\xE3.jpg")};
    QTest::newRow("only the malformed line names no file") << QByteArray("/d/a.jpg\n/d/a\xFF.jpg\n/d/b.jpg") << QList<ListEntry>{{"/d/a.jpg"}, namingNoFile("/d/a?.jpg", "/d/a\xFF.jpg"), {"/d/b.jpg"}};
    QTest::newRow("mark after a malformed byte kept") << QByteArray("/d/\xFF\xEF\xBB\xBF.jpg") << QList<ListEntry>{namingNoFile("/d/?" + mark + ".jpg", "/d/\xFF\xEF\xBB\xBF.jpg")};
    // The length is given because the text holds a NUL, at which the constructor would otherwise
    // stop: a, NUL, b, CR, LF.
    QTest::newRow("nul kept") << QByteArray("a\0b\r\n", 5) << namingFiles({QString("a") + QChar(0) + "b"});
    // The limit counts the bytes of the line: 4096 still name a file, 4097 do not.
    QTest::newRow("longest path") << QByteArray(4096, 'x') << namingFiles({QString(4096, 'x')});
    QTest::newRow("too long for a path") << QByteArray(4097, 'x') << QList<ListEntry>{namingNoFile(elided(QString(128, 'x'), QString(128, 'x')), QByteArray(4097, 'x'))};
    // Cut where a letter begins, so that the cut makes no "?" of its own.
    const QByteArray cutInLetters = QByteArray(127, 'a') + "ç" + QByteArray(5000, 'b') + "€" + QByteArray(126, 'c');
    // The 128th byte from the start falls inside the two-byte ç, so the start is the 127 letters
    // a. The last 128 bytes would begin inside the three-byte €, so the end is the 126 letters c.
    QTest::newRow("cut between letters") << cutInLetters << QList<ListEntry>{namingNoFile(elided(QString(127, 'a'), QString(126, 'c')), cutInLetters)};
    QTest::newRow("long line among paths") << "/f/a.jpg\r\n" + QByteArray(100000, '\xFF') + "\r\n/f/b.jpg" << QList<ListEntry>{{"/f/a.jpg"}, namingNoFile(elided(QString(128, '?'), QString(128, '?')), QByteArray(100000, '\xFF')), {"/f/b.jpg"}};
    // clang-format on
}

void TestListFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ListEntry>, entries);
    // The whole text cut at once, which the fuzzer checks the program's reader against, and the
    // reader itself, in pieces that cut every line end and mark.
    QCOMPARE(oracle::parseListFile(bytes), entries);
    for (const qsizetype pieceSize : {1, 2, 3, 4})
        QCOMPARE(readInPieces(bytes, pieceSize), entries);
    QCOMPARE(readInPieces(bytes, std::max<qsizetype>(bytes.size(), 1)), entries);
}

void TestListFile::decodeUtf8Lossy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("replaced");

    // clang-format off
    QTest::newRow("empty") << QByteArray() << "" << false;
    QTest::newRow("ascii") << QByteArray("abc") << "abc" << false;
    QTest::newRow("two to four bytes") << QByteArray("\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80") << "ç€😀" << false;
    QTest::newRow("mark kept at the start") << QByteArray("\xEF\xBB\xBF" "a") << mark + "a" << false;
    QTest::newRow("mark kept after a malformed byte") << QByteArray("\x80\xEF\xBB\xBF") << "?" + mark << true;
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << "a?z" << true;
    // E2 82 is a good start of a three-byte letter that z breaks off, and such a start gives one
    // "?" for all its bytes.
    QTest::newRow("cut-off sequence is one mark") << QByteArray("a\xE2\x82z") << "a?z" << true;
    QTest::newRow("sequence cut by the end") << QByteArray("a\xF0\x9F\x98") << "a?" << true;
    // C0 cannot begin a letter and AF cannot stand alone, so each gives its own "?". In the next
    // two rows A0 may not follow ED and 90 may not follow F4, so there too the bytes are replaced
    // one by one.
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << "??" << true;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << "???" << true;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "????" << true;
    QTest::newRow("two bad bytes") << QByteArray("\xFF\xFE") << "??" << true;
    // clang-format on
}

void TestListFile::decodeUtf8Lossy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, replaced);
    bool reported = !replaced; // so that the answer shows it was written
    QTEST(kez::decodeUtf8Lossy(bytes, &reported), "text");
    QCOMPARE(reported, replaced);
    QTEST(kez::decodeUtf8Lossy(bytes), "text");
}

void TestListFile::entryUtf8KeepsEveryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");

    // Together the two are U+1F600, four bytes in UTF-8; apart, or the wrong way round, each is
    // written as three bytes of its own.
    const QChar high(0xD83D), low(0xDE00);
    // clang-format off
    QTest::newRow("ascii") << "/f/a.jpg" << QByteArray("/f/a.jpg");
    QTest::newRow("two to four bytes") << "ç€😀" << QByteArray("\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::newRow("mark and nul") << mark + QChar(0) << QByteArray("\xEF\xBB\xBF\0", 4);
    // A text can hold half a pair, which strict UTF-8 has no bytes for. entryUtf8 writes it all
    // the same and entryText reads it back, whereas decodeUtf8Lossy gives "?" for such bytes in
    // its surrogate row.
    QTest::newRow("lone high surrogate") << QString("a") + high << QByteArray("a\xED\xA0\xBD");
    QTest::newRow("lone low surrogate") << QString(low) + "a" << QByteArray("\xED\xB8\x80" "a");
    QTest::newRow("surrogates the wrong way round") << QString(low) + high << QByteArray("\xED\xB8\x80\xED\xA0\xBD");
    // clang-format on
}

void TestListFile::entryUtf8KeepsEveryText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    QCOMPARE(entryUtf8(text), utf8);
    QCOMPARE(entryText(utf8), text);
}

void TestListFile::formatEndsEveryEntryWithCrLf()
{
    QCOMPARE(written({}), QByteArray());
    // The empty entry is a CRLF alone, and the last entry has its end too; without that an empty
    // last entry would be lost when read.
    QCOMPARE(written(namingFiles({"/f/a.jpg", "", "/f/ção.jpg"})),
             QByteArray("/f/a.jpg\r\n\r\n/f/ção.jpg\r\n"));
    // Reading drops the first byte-order mark, so an entry that begins with one needs another.
    QCOMPARE(written(namingFiles({mark + "/f/a.jpg", mark})),
             QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF/f/a.jpg\r\n\xEF\xBB\xBF\r\n"));
    // An entry that names no file is written as its line was, not as the text it is shown by.
    QCOMPARE(written({namingNoFile("/f/a?.jpg", "/f/a\xFF.jpg"), {"/f/a?.jpg"}}),
             QByteArray("/f/a\xFF.jpg\r\n/f/a?.jpg\r\n"));
}

void TestListFile::formatThenParseGivesTheSameEntries_data()
{
    QTest::addColumn<QList<ListEntry>>("entries");

    const QByteArray longLine = QByteArray(3000, 'x') + "\xFF" + QByteArray(3000, 'y');
    // clang-format off
    QTest::newRow("paths") << namingFiles({"/f/b.jpg", "/f/a.jpg", "/f/b.jpg", " spaced ", "", "/f/praia ção.png"});
    // Written with two marks at the start, of which reading drops one.
    QTest::newRow("mark first") << namingFiles({mark + "/f/a.jpg", "/f/b.jpg"});
    QTest::newRow("mark alone first") << namingFiles({mark, mark});
    QTest::newRow("mark later") << namingFiles({"/f/a.jpg", mark + "/f/b.jpg", "/f/" + mark + "c.jpg"});
    QTest::newRow("empty entries") << namingFiles({"", ""});
    QTest::newRow("no entries") << QList<ListEntry>{};
    QTest::newRow("not utf-8") << QList<ListEntry>{namingNoFile("/f/a?.jpg", "/f/a\xFF.jpg"), {"/f/a?.jpg"}, namingNoFile("?", "\xC3")};
    QTest::newRow("not utf-8 after a mark") << QList<ListEntry>{namingNoFile(mark + "?", "\xEF\xBB\xBF\xFF")};
    QTest::newRow("too long for a path") << QList<ListEntry>{namingNoFile(elided(QString(128, 'x'), QString(128, 'y')), longLine)};
    // clang-format on
}

void TestListFile::formatThenParseGivesTheSameEntries()
{
    QFETCH(QList<ListEntry>, entries);
    QCOMPARE(readInPieces(written(entries), 1), entries);
}

void TestListFile::writeThenReadGivesTheSameEntries()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    // Whole paths and an empty entry alone, since readListFile puts the list's folder before a
    // relative one, which would then not come back as written.
    const QStringList entries{
        "/f/b.jpg", "/f/a.jpg", "/f/b.jpg", "/f/ spaced ", "", "/f/praia ção.png", "/f/" + mark + "a.jpg"};
    writeListFile(name, entries);
    QCOMPARE(readListFile(name), namingFiles(entries));

    writeListFile(name, {});
    QCOMPARE(QFile(name).size(), 0);
    QCOMPARE(readListFile(name), QList<ListEntry>());
}

void TestListFile::readAndWriteAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // What follows begins shift bytes from the end of the first piece read.
    const auto linePast = [](qsizetype shift) { return linesFilling(listFilePieceSize + shift); };
    // For CRLF, -2 puts both bytes at the end of the first piece, -1 puts CR there and LF in the
    // next, which must still be one end, and 0 puts both in the next.
    for (const qsizetype shift : {-2, -1, 0}) {
        for (const char *end : {"\r\n", "\r", "\n", "\n\r"}) {
            const QByteArray escaped = QByteArray(end).replace("\r", "CR").replace("\n", "LF");
            QTest::addRow("%s at %lld", escaped.constData(), qlonglong(shift))
                << linePast(shift) + end + "/f/b.jpg" + end + "/f/c.jpg";
        }
    }
    QTest::newRow("a letter across") << linePast(-1) + "ção.jpg\r\n/f/b.jpg";
    QTest::newRow("a malformed letter across") << linePast(-1) + "\xC3\r\n/f/b.jpg";
    QTest::newRow("many pieces") << QByteArray("/f/entry.jpg\r\n").repeated(3 * listFilePieceSize / 14);
}

void TestListFile::readAndWriteAcrossPieces()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The rows give no entries of their own; the oracle, which cuts the whole text at once,
    // supplies them. Lines are empty or begin with "/", so the list's folder is put before none of
    // them and the two can be compared.
    const QList<ListEntry> entries = oracle::parseListFile(bytes);
    QCOMPARE(readListFile(fixtures::writeBytes(dir.filePath("list.txt"), bytes)), entries);

    QCOMPARE(written(entries), oracle::formatListFile(entries));
}

void TestListFile::relativeEntriesAreTakenFromTheListFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QByteArray longLine = QByteArray(4097, 'x');
    fixtures::writeBytes(dir.filePath("list.txt"), "a.jpg\r\nsub/b.jpg\r\n../c.jpg\r\n./d.jpg\r\n"
                                                   "/abs/e.jpg\r\n\r\n x \r\n\xEF\xBB\xBF"
                                                   "f.jpg\r\ng\xFF.jpg\r\n" +
                                                       longLine);
    // The folder is put before the entry's text and nothing is tidied: "../c.jpg" keeps its dots
    // and " x " its spaces. An empty line stays empty instead of becoming the folder.
    const QList<ListEntry> expected{{folder + "a.jpg"},
                                    {folder + "sub/b.jpg"},
                                    {folder + "../c.jpg"},
                                    {folder + "./d.jpg"},
                                    {"/abs/e.jpg"},
                                    {""},
                                    {folder + " x "},
                                    {folder + mark + "f.jpg"},
                                    // Its own bytes follow the folder.
                                    namingNoFile(folder + "g?.jpg", folder.toUtf8() + "g\xFF.jpg"),
                                    // No path, and so not relative to anything.
                                    namingNoFile(elided(QString(128, 'x'), QString(128, 'x')), longLine)};
    QCOMPARE(readListFile(dir.filePath("list.txt")), expected);

    // Named relative to the current folder, the list still gives whole paths.
    const QString current = QDir::currentPath();
    // Declared after dir, so the process leaves the folder before dir removes it.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(current); });
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(readListFile("list.txt"), expected);
}

void TestListFile::readFailsWithTheFileName()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    QCOMPARE(failureIn([&] { return readListFile(missing); }),
             unableToOpen(missing, "No such file or directory"));
    const QString withNul = dir.filePath("list.txt") + QChar(0) + "x";
    // Up to its NUL the name is that of this file, so a name cut there, as a C string is, would
    // open it and read a list.
    fixtures::writeBytes(dir.filePath("list.txt"), "/f/a.jpg\r\n");
    QCOMPARE(failureIn([&] { return readListFile(withNul); }),
             unableToOpen(withNul, "No file can have a name that holds a NUL character"));
}

void TestListFile::readRefusesWhatIsNoRegularFile_data()
{
    addSpecialFileRows();
    // For reading alone: a write to a missing name makes the file.
    QTest::newRow("missing") << QString("missing") << "No such file or directory";
}

void TestListFile::readRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString name = makeSpecialFile(dir.path(), kind);
    if (name.isEmpty())
        QSKIP("this system or user cannot make such a file");
    // A FIFO opened for reading would wait here for a writer, and a device would never end.
    QFETCH(QString, reason);
    QCOMPARE(failureIn([&] { return readListFile(name); }), unableToOpen(name, reason));
}

void TestListFile::longLinesNameNoFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<bool>>("namesFile"); // of the last lines

    const QByteArray longest = "/" + QByteArray(pathLengthLimit - 1, 'x');
    // clang-format off
    QTest::newRow("longest lines with their ends") << longest + "\r\n" + longest + "\r" + longest + "\n" << QList<bool>{true, true, true};
    QTest::newRow("one byte more") << longest + "x" << QList<bool>{false};
    QTest::newRow("one byte more among paths") << "/f/a.jpg\r\n" + longest + "x\r\n/f/b.jpg\r\n" << QList<bool>{true, false, true};
    // The mark that is dropped does not count towards the length; on a later line it stays part of
    // the line and takes it three bytes over.
    QTest::newRow("longest line after the mark") << "\xEF\xBB\xBF" + longest << QList<bool>{true};
    QTest::newRow("a mark later counts") << "/f/a.jpg\r\n\xEF\xBB\xBF" + longest << QList<bool>{true, false};
    // Read in pieces, a line is measured whole however the pieces cut it.
    const QByteArray before = linesFilling(listFilePieceSize - 100) + "\n";
    // before is listFilePieceSize - 99 bytes long, so 99 bytes of longest lie in the first piece
    // and the rest beyond it. The first of the two answers is for the last line of before.
    QTest::newRow("longest line across pieces") << before + longest + "\r\n" << QList<bool>{true, true};
    QTest::newRow("one byte more across pieces") << before + longest + "x\r\n" << QList<bool>{true, false};
    QTest::newRow("one byte more at the end") << before + longest + "x" << QList<bool>{true, false};
    QTest::newRow("a line of many pieces") << "/f/a.jpg\n" + QByteArray(5 * listFilePieceSize, 'x') << QList<bool>{true, false};
    // clang-format on
}

// A line too long to be a path is an entry that names no file; it refuses nothing else.
void TestListFile::longLinesNameNoFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, namesFile);
    QTemporaryDir dir;
    const QList<ListEntry> read = readListFile(fixtures::writeBytes(dir.filePath("list.txt"), bytes));
    QList<bool> named;
    for (const ListEntry &entry : read) {
        named.append(entry.namesFile);
        // A shortened text has 128 + 1 + 128 = 257 characters at most here, under the 300 allowed.
        // In these rows length is the one reason for an entry to name no file.
        if (!entry.namesFile)
            QVERIFY(entry.text.size() < 300 && entry.line.size() > pathLengthLimit);
    }
    QVERIFY(named.size() >= namesFile.size());
    QCOMPARE(named.last(namesFile.size()), namesFile);
    QVERIFY(!named.first(named.size() - namesFile.size()).contains(false));
    QCOMPARE(read, oracle::parseListFile(bytes));
}

void TestListFile::readsListsOfAnySize()
{
    // Just over the 64 MiB that were once refused, in lines as long as paths get.
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    const QByteArray line = "/" + QByteArray(pathLengthLimit - 2, 'x') + "\n";
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    qsizetype lines = 0;
    // A line is 4096 bytes with its end, so 16384 of them make 64 MiB exactly, and the <= adds one
    // more.
    for (qint64 written = 0; written <= qint64(64) * 1024 * 1024; written += line.size(), ++lines)
        QCOMPARE(file.write(line), line.size());
    file.close();

    qsizetype read = 0;
    readListFile(name, [&](QByteArrayView bytes, bool namesFile) {
        if (bytes == QByteArrayView(line).chopped(1) && namesFile)
            ++read;
    });
    QCOMPARE(read, lines);
}

void TestListFile::readStopsWhenAsked()
{
    QTemporaryDir dir;
    const QString name = fixtures::writeBytes(dir.filePath("list.txt"), "/f/a.jpg\n/f/b.jpg\n/f/c.jpg\n");
    std::stop_source stop;
    QStringList read;
    const auto readAll = [&] {
        readListFile(
            name,
            [&](QByteArrayView bytes, bool) {
                read.append(entryText(bytes));
                // Asked during the second entry, the reading has to end before the third, though
                // all 27 bytes fit one piece: the stop is looked at between entries.
                if (read.size() == 2)
                    stop.request_stop();
            },
            stop.get_token());
    };
    QVERIFY_THROWS_EXCEPTION(SilentCancel, readAll());
    QCOMPARE(read, (QStringList{"/f/a.jpg", "/f/b.jpg"}));
}

void TestListFile::failedWriteKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    writeListFile(name, {"/f/keep.jpg"});

    const QString inMissingFolder = dir.filePath("gone/list.txt");
    QCOMPARE(failureIn([&] { writeListFile(inMissingFolder, {"/f/new.jpg"}); }),
             unableToCreate(inMissingFolder, "No such file or directory"));

#ifdef Q_OS_LINUX
    std::optional<Problem> failure;
    {
        // Ten entries of 40 letters, each with CRLF, make 420 bytes, well over 64. The result is
        // kept outside the block so that it is compared once full is gone.
        const fixtures::FileSizeLimit full(64);
        QVERIFY(full.isSet());
        failure = failureIn([&] { writeListFile(name, QStringList(10, QString(40, 'x'))); });
    }
    QCOMPARE(failure, unableToCreate(name, "File too large"));
    QCOMPARE(readListFile(name), namingFiles({"/f/keep.jpg"}));
#endif
}

void TestListFile::writeFollowsLinks_data()
{
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link to a list") << true;
    QTest::newRow("link to a new name") << false;
}

void TestListFile::writeFollowsLinks()
{
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    const QString target = dir.filePath("lists/list.txt");
    const QString link = dir.filePath("link.txt");
    QVERIFY(QDir(dir.path()).mkdir("lists"));
    if (targetExists)
        writeListFile(target, {"/f/old.jpg"});
    // The target is relative to the link's own folder, and symLinkTarget gives it back as a whole
    // path, hence the comparison with target below.
    QVERIFY(QFile::link("lists/list.txt", link));

    writeListFile(link, {"/f/new.jpg"});
    QCOMPARE(QFile::symLinkTarget(link), target);
    QCOMPARE(readListFile(target), namingFiles({"/f/new.jpg"}));
    QCOMPARE(QDir(dir.filePath("lists")).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});
}

void TestListFile::writeRefusesWhatIsNoRegularFile_data()
{
    addSpecialFileRows();
}

void TestListFile::writeRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString name = makeSpecialFile(dir.path(), kind);
    if (name.isEmpty())
        QSKIP("this system or user cannot make such a file");
    const QStringList before = shapesIn(dir.path());
    QFETCH(QString, reason);
    QCOMPARE(failureIn([&] { writeListFile(name, {"/f/a.jpg"}); }), unableToCreate(name, reason));
    QCOMPARE(shapesIn(dir.path()), before);
}

void TestListFile::writeRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    // The failure shows U+240A for LF and U+240D for CR, visible signs that keep the message on
    // one line.
    QTest::newRow("lf") << "/f/trip\nbeach.jpg" << QString("/f/trip") + QChar(0x240A) + "beach.jpg";
    QTest::newRow("cr") << "/f/trip\rbeach.jpg" << QString("/f/trip") + QChar(0x240D) + "beach.jpg";
    QTest::newRow("crlf at the end") << "/f/trip.jpg\r\n"
                                     << QString("/f/trip.jpg") + QChar(0x240D) + QChar(0x240A);
}

// Such an entry would come back as two: nothing is written, not even in place.
void TestListFile::writeRefusesLineBreaks()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    writeListFile(name, {"/f/old.jpg"});
    const QStringList before = shapesIn(dir.path());
    const auto permissions = QFile::permissions(dir.path());
    // Declared after dir, so the folder may be written again before dir removes its files.
    const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(dir.path(), permissions); });
    // The second round takes the write permission from the folder, which leaves writing into the
    // list itself. There the old contents go as soon as writing begins, so the entries have to be
    // looked through before that. Root is not held by the permissions, and for it both rounds are
    // alike.
    for (const bool inPlace : {false, true}) {
        if (inPlace)
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(failureIn([&] {
                     writeListFile(name, {"/f/a.jpg", entry, "/f/b.jpg"});
                 }),
                 unableToCreate(name, "Entry 2, \"" + shown +
                                          "\", holds a line break, which a list file cannot hold"));
        QCOMPARE(readListFile(name), namingFiles({"/f/old.jpg"}));
        QCOMPARE(shapesIn(dir.path()), before);
    }
}

void TestListFile::writeInPlaceWhereTheFolderTakesNoNewFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    writeListFile(name, {"/f/old.jpg"});
    const QStringList before = shapesIn(dir.path());

    // A folder only read and searched takes no temporary file, though the list in it may be
    // written.
    const auto permissions = QFile::permissions(dir.path());
    const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(dir.path(), permissions); });
    // The bits for others are needed too: in the branch for root the folder still belongs to root,
    // and the other user has to read and search it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    std::optional<Problem> failure;
    if (::geteuid() != 0) {
        failure = fixtures::problemIn([&] { writeListFile(name, {"/f/new.jpg"}); });
    } else {
#ifdef Q_OS_LINUX
        // Root writes in any folder, but not as another file system user, which is given the list.
        const uid_t nobody = 65534;
        QCOMPARE(::chown(QFile::encodeName(name).constData(), nobody, nobody), 0);
        ::setfsuid(nobody);
        // setfsuid reports no error and gives back the id that was in force before the call. A
        // second call with the same id therefore tells whether the first took effect.
        const bool changed = ::setfsuid(nobody) == int(nobody);
        // The result is kept and checked after the id is back at 0, as a failed check leaves the
        // function at once.
        failure = fixtures::problemIn([&] { writeListFile(name, {"/f/new.jpg"}); });
        ::setfsuid(0);
        QVERIFY2(changed, "cannot change the file system user");
#else
        QSKIP("root creates files in any folder, and this system has no other file system user to take");
#endif
    }
    QCOMPARE(failure, std::nullopt);
    QCOMPARE(readListFile(name), namingFiles({"/f/new.jpg"}));
    // The same inode number shows that the list was written in place, and the equal entry names
    // that no temporary file stayed.
    QCOMPARE(shapesIn(dir.path()), before);
}

void TestListFile::nameFiltersForQt()
{
    // Fields come in pairs, label and patterns, so four fields give two filters; semicolons
    // between patterns become spaces.
    QCOMPARE(qtNameFilters("Image files (JPEG, BMP ou PNG)|*.jpg;*.jpeg;*.bmp;*.png|All files (warning!)|*"),
             (QStringList{"Image files (JPEG, BMP ou PNG) (*.jpg *.jpeg *.bmp *.png)",
                          "All files (warning!) (*)"}));
    // A label that shows its patterns already is left as it is and gets them a second time.
    QCOMPARE(qtNameFilters("Text files (*.txt)|*.txt|All files (*)|*"),
             (QStringList{"Text files (*.txt) (*.txt)", "All files (*) (*)"}));
}

QTEST_APPLESS_MAIN(TestListFile)
#include "tst_listfile.moc"

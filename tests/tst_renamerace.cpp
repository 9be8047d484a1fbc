#include "fileoperations.h"
#include "photorename.h"
#include "problemchecks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kez;

Q_DECLARE_METATYPE(kez::NoReplaceWay)

namespace {

// Few names, so that the numbers pile up and both sides keep reaching for the same ones.
const char *const baseNames[] = {"beach", "sea", "sun"};
// The extensions of a photo and of its companions, when photos are renamed with theirs: the
// rival then takes companions' names as well.
const char *const extensions[] = {".jpg", ".cr3", ".xmp"};
constexpr int extensionCount = int(std::size(extensions));
constexpr int photoCount = 300;
// Each round renames every photo again, from wherever it is, so that names are freed as well.
// Rounds go on until the rival has taken enough names between the test and the rename, within a
// bound: how often it manages to depends on how the two processes are scheduled.
constexpr int minimumRounds = 8, maximumRounds = 40, wantedTakenAtRename = 10;

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray fileSha1(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? sha1(file.readAll()) : QByteArray("<unreadable>");
}

// Another program at work in the same folder, as a sync client would be, in a process of its
// own and as fast as it can: it makes files appear and vanish at the first free number of each
// name, where the renaming is about to go, and moves in, replaces and deletes files of its own.
// It only ever takes a name with an operation that fails on an existing file, and replaces or
// deletes only files it made itself, found by their inode just before. Since the renaming cannot
// take a name that holds a file, a name holding one of its files stays its own until it lets go.
class Rival
{
public:
    // groups: it takes the names of companions too, not only of photos.
    Rival(QByteArray folder, quint32 seed, bool groups)
        : m_folder(std::move(folder))
        , m_random(seed)
        , m_extensions(groups ? extensionCount : 1)
    {
    }

    // Runs until a line (or the end) arrives on the standard input, then prints what it did and
    // the files it holds, with their checksums.
    int run()
    {
        std::puts("ready");
        std::fflush(stdout);
        while (!stopAsked()) {
            switch (nextOperation()) {
            case Flicker:
                flicker();
                break;
            case Take:
                take();
                break;
            case MoveIn:
                moveIn();
                break;
            case Replace:
                replace();
                break;
            case Remove:
                remove();
                break;
            }
        }
        std::printf("ops %d %d %d %d %d\n", m_created, m_movedIn, m_replaced, m_removed, m_refused);
        const std::map<Spot, Held> held = m_held;
        for (const auto &[spot, file] : held) {
            if (stillOurs(spot))
                std::printf("held %s %s\n", name(spot).constData(), sha1(file.content).constData());
        }
        for (const Spot &spot : std::as_const(m_lost))
            std::printf("lost %s\n", name(spot).constData());
        return 0;
    }

private:
    // The first three take names, the last two need a file of its own.
    enum Operation { Flicker, Take, MoveIn, Replace, Remove };

    // Takes names while it holds few files, lets go of them while it holds many.
    Operation nextOperation()
    {
        const auto held = m_held.size();
        if (held < 8)
            return Operation(m_random.bounded(int(Replace)));
        if (held >= 24)
            return Operation(m_random.bounded(int(Replace), int(Remove) + 1));
        return Operation(m_random.bounded(int(Remove) + 1));
    }

    // A name as base name (with its extension: base name index * extensionCount + extension
    // index) and number.
    using Spot = std::pair<int, int>;

    struct Held
    {
        dev_t device;
        ino_t inode;
        QByteArray content;
    };

    static bool stopAsked()
    {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        return ::poll(&input, 1, 0) > 0;
    }

    static QByteArray name(Spot spot)
    {
        const auto [base, counter] = spot;
        return baseNames[base / extensionCount] +
               (counter > 0 ? '_' + QByteArray::number(counter) : QByteArray()) +
               extensions[base % extensionCount];
    }

    QByteArray path(const QByteArray &name) const { return m_folder + '/' + name; }

    // The first free number of a random name, as the renaming finds it.
    Spot nextFree()
    {
        const int base =
            m_random.bounded(int(std::size(baseNames))) * extensionCount + m_random.bounded(m_extensions);
        int counter = 0;
        struct stat info = {};
        while (::lstat(path(name({base, counter})).constData(), &info) == 0)
            ++counter;
        return {base, counter};
    }

    // A new file of distinct content under a name that must be free; its identity, or none.
    std::optional<Held> writeNew(const QByteArray &name)
    {
        const QByteArray content = "rival " + QByteArray::number(++m_written) + '\n';
        const int file = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            return std::nullopt;
        struct stat info = {};
        const bool written =
            ::write(file, content.constData(), content.size()) == content.size() && ::fstat(file, &info) == 0;
        ::close(file);
        if (!written)
            qFatal("rival: cannot write %s", name.constData());
        return Held{info.st_dev, info.st_ino, content};
    }

    QByteArray temporaryName() const { return ".rival-" + QByteArray::number(m_written + 1) + ".tmp"; }

    // Whether the name still holds the file it put there; if not, it lets go of the name and
    // reports it.
    bool stillOurs(Spot spot)
    {
        const Held &held = m_held.at(spot);
        struct stat info = {};
        if (::lstat(path(name(spot)).constData(), &info) == 0 && info.st_dev == held.device &&
            info.st_ino == held.inode)
            return true;
        m_lost.append(spot);
        m_held.erase(spot);
        return false;
    }

    // A file created at the first free number, or at the given spot, kept for now.
    std::optional<Spot> take(std::optional<Spot> at = std::nullopt)
    {
        const Spot spot = at.value_or(nextFree());
        const std::optional<Held> held = writeNew(name(spot));
        if (!held) {
            ++m_refused;
            return std::nullopt;
        }
        m_held[spot] = *held;
        ++m_created;
        return spot;
    }

    // A file that appears and is gone again at once, a few times over at the same name.
    void flicker()
    {
        std::optional<Spot> spot = nextFree();
        for (int time = 0; time < 8 && spot; ++time) {
            spot = take(spot);
            if (spot)
                release(*spot);
        }
    }

    // A file written aside, then moved onto the first free number without replacing.
    void moveIn()
    {
        const QByteArray temporary = temporaryName();
        const std::optional<Held> held = writeNew(temporary);
        if (!held)
            qFatal("rival: cannot write %s", temporary.constData());
        const Spot spot = nextFree();
        if (::renameat2(AT_FDCWD, path(temporary).constData(), AT_FDCWD, path(name(spot)).constData(),
                        RENAME_NOREPLACE) == 0) {
            m_held[spot] = *held;
            ++m_movedIn;
        } else {
            ::unlink(path(temporary).constData());
            ++m_refused;
        }
    }

    Spot anyHeld() { return std::next(m_held.begin(), m_random.bounded(int(m_held.size())))->first; }

    // rename(2) over one of its own files, which the renaming cannot have taken.
    void replace()
    {
        const Spot spot = anyHeld();
        if (!stillOurs(spot))
            return;
        const QByteArray temporary = temporaryName();
        const std::optional<Held> held = writeNew(temporary);
        if (!held || ::rename(path(temporary).constData(), path(name(spot)).constData()) != 0)
            qFatal("rival: cannot replace %s", name(spot).constData());
        m_held[spot] = *held;
        ++m_replaced;
    }

    void remove() { release(anyHeld()); }

    void release(Spot spot)
    {
        if (!stillOurs(spot))
            return;
        if (::unlink(path(name(spot)).constData()) != 0)
            qFatal("rival: cannot delete %s", name(spot).constData());
        m_held.erase(spot);
        ++m_removed;
    }

    QByteArray m_folder;
    QRandomGenerator m_random;
    int m_extensions;
    std::map<Spot, Held> m_held;
    QList<Spot> m_lost;
    int m_written = 0;
    int m_created = 0, m_movedIn = 0, m_replaced = 0, m_removed = 0, m_refused = 0;
};

// The system's operations through the chosen way, counting the names found taken at the rename.
class CountingFileOperations final : public SystemFileOperations
{
public:
    using SystemFileOperations::SystemFileOperations;

    RenameStatus renameNoReplace(const QString &from, const QString &to, PathForm form) override
    {
        const RenameStatus status = SystemFileOperations::renameNoReplace(from, to, form);
        if (status.targetTaken()) {
            ++takenAtRename;
            // A companion's: the moves of its group made before it were taken back.
            if (!to.endsWith(u".jpg"))
                ++companionTakenAtRename;
        }
        return status;
    }

    std::atomic_int takenAtRename = 0;
    std::atomic_int companionTakenAtRename = 0;
};

} // namespace

class TestRenameRace : public QObject
{
    Q_OBJECT

private slots:
    void photosOutliveARival_data();
    void photosOutliveARival();
};

void TestRenameRace::photosOutliveARival_data()
{
    QTest::addColumn<NoReplaceWay>("way");
    QTest::addColumn<bool>("groups"); // each photo renamed with its RAW and its sidecar
    QTest::newRow("atomic") << NoReplaceWay::Atomic << false;
    QTest::newRow("linking") << NoReplaceWay::Linking << false;
    QTest::newRow("placeholder") << NoReplaceWay::Placeholder << false;
    QTest::newRow("atomic, groups") << NoReplaceWay::Atomic << true;
}

void TestRenameRace::photosOutliveARival()
{
    QFETCH(NoReplaceWay, way);
    QFETCH(bool, groups);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator &random = *QRandomGenerator::global();

    // Each photo's files where they now stand, the photo's first, and what each holds.
    QList<QStringList> photos;
    QList<QList<QByteArray>> photoSums;
    for (int i = 0; i < photoCount; ++i) {
        photos.append(QStringList());
        photoSums.append(QList<QByteArray>());
        for (int kind = 0; kind < (groups ? extensionCount : 1); ++kind) {
            photos.last().append(dir.filePath(QStringLiteral("IMG_%1%2")
                                                  .arg(i, 4, 10, QLatin1Char('0'))
                                                  .arg(QLatin1String(extensions[kind]))));
            QByteArray content = "photo " + QByteArray::number(i) + extensions[kind] + '\n';
            for (int byte = 0; byte < 64; ++byte)
                content.append(char(random.bounded(256)));
            QFile file(photos.last().last());
            QVERIFY(file.open(QIODevice::NewOnly) && file.write(content) == content.size());
            photoSums.last().append(sha1(content));
        }
    }

    QProcess rival;
    rival.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--rival"), dir.path(), QString::number(random.generate()),
                 groups ? QStringLiteral("groups") : QStringLiteral("photos")});
    QVERIFY2(rival.waitForStarted(30'000) && rival.waitForReadyRead(30'000), qPrintable(rival.errorString()));
    QCOMPARE(rival.readLine(), QByteArray("ready\n"));

    CountingFileOperations files(way);
    const CompanionFiles companions = groups ? CompanionFiles::Moved : CompanionFiles::Ignored;
    int failures = 0, rounds = 0;
    while (rounds < minimumRounds || (rounds < maximumRounds && files.takenAtRename < wantedTakenAtRename)) {
        ++rounds;
        for (QStringList &group : photos) {
            const NewName newName{"", baseNames[random.bounded(int(std::size(baseNames)))], "", ".jpg"};
            const MovesResult result = renamePhoto(files, group.first(), newName, std::nullopt, companions);
            if (result.done()) {
                QCOMPARE(result.made.size(), group.size());
                for (const FileMove &move : result.made)
                    group[group.indexOf(move.from)] = move.to;
            } else {
                ++failures;
                qWarning("%s: %s", qPrintable(group.first()), qPrintable(described(result.problem)));
            }
        }
    }

    rival.write("stop\n");
    rival.closeWriteChannel();
    // A watchdog only: the rival stops at its next operation.
    if (!rival.waitForFinished(60'000)) {
        rival.kill();
        rival.waitForFinished();
        QFAIL("the rival did not stop");
    }
    QCOMPARE(rival.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rival.exitCode(), 0);

    // Every photo once, under its new name, as it was; every file of the rival as it left it;
    // nothing else, no placeholder or copy left over.
    // No group ends with mixed stems.
    for (const QStringList &group : std::as_const(photos)) {
        for (const QString &member : group)
            QCOMPARE(QFileInfo(member).completeBaseName(), QFileInfo(group.first()).completeBaseName());
    }
    QStringList wanted, lost, rivalOps;
    for (int i = 0; i < photoCount; ++i) {
        for (qsizetype kind = 0; kind < photos[i].size(); ++kind)
            wanted.append(QDir(dir.path()).relativeFilePath(photos[i][kind]) + u' ' +
                          QString::fromLatin1(photoSums[i][kind]));
    }
    for (const QByteArray &line : rival.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (text.startsWith(u"held "))
            wanted.append(text.mid(5));
        else if (text.startsWith(u"lost "))
            lost.append(text.mid(5));
        else if (text.startsWith(u"ops "))
            rivalOps = text.mid(4).split(u' ');
    }
    QStringList found;
    for (const QString &name :
         QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        found.append(name + u' ' + QString::fromLatin1(fileSha1(dir.filePath(name))));

    QCOMPARE(rivalOps.size(), 5);
    qInfo("%d renames, %d names taken at the rename; rival: %s created, %s moved in, %s replaced, "
          "%s deleted, %s refused",
          photoCount * rounds, files.takenAtRename.load(), qPrintable(rivalOps[0]), qPrintable(rivalOps[1]),
          qPrintable(rivalOps[2]), qPrintable(rivalOps[3]), qPrintable(rivalOps[4]));
    QCOMPARE(failures, 0);
    QCOMPARE(lost, QStringList());
    QVERIFY2(files.takenAtRename > 0, "the rival never took a name between the test and the rename");
    if (groups) {
        qInfo("%d of them a companion's, its group's moves taken back", files.companionTakenAtRename.load());
        QVERIFY2(files.companionTakenAtRename > 0, "the rival never took a companion's name at the rename");
    }
    found.sort();
    wanted.sort();
    QCOMPARE(found, wanted);
}

// The test starts itself again as the rival: tst_renamerace --rival FOLDER SEED.
int main(int argc, char *argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--rival") == 0)
        return Rival(argv[2], quint32(std::strtoul(argv[3], nullptr, 10)),
                     std::strcmp(argv[4], "groups") == 0)
            .run();
    QCoreApplication app(argc, argv);
    TestRenameRace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_renamerace.moc"

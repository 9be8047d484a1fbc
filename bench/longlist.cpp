/*
 * Measures how the main window copes with a very long list: loading it, renaming with Return,
 * adding photos and the peak of memory. The same steps run on a list of 100 entries and on a long
 * one, so that the two can be compared. Only the first photosOnDisk entries name photos written
 * here, and the steps stay among those. The list's count is checked after loading and again at the
 * end.
 */
#include "longlist.h"

#include "memory.h"
#include "photogenerator.h"
#include "shownwindow.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace bench {
namespace {

constexpr int addedPhotos = 200;

} // namespace

QString writeLongList(const QDir &folder, qsizetype entries)
{
    const QString name = folder.filePath(QStringLiteral("list-%1.txt").arg(entries));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(name));
    QByteArray piece;
    for (qsizetype i = 0; i < entries; ++i) {
        // The other entries only fill the list, with numbers padded to seven digits: 42 gives
        // IMG_0000042.jpg.
        piece += i < photosOnDisk
                     ? folder.filePath(QStringLiteral("photo-%1.jpg").arg(i)).toUtf8()
                     : QStringLiteral("/home/ana/Pictures/2024/Summer holidays by the coast/IMG_%1.jpg")
                           .arg(i, 7, 10, QChar(u'0'))
                           .toUtf8();
        piece += "\r\n";
        // Written out whenever more than 64 KiB has gathered, and at the last entry, so that a
        // million lines are never held at once.
        if (piece.size() > (1 << 16) || i + 1 == entries) {
            file.write(piece);
            piece.clear();
        }
    }
    return name;
}

namespace {

ListSteps measureSteps(const QDir &folder, qsizetype entries)
{
    const QString listFile = writeLongList(folder, entries);
    ListSteps steps;
    steps.entries = entries;
    // Reset after the list file is written and before the window exists, so that the peak covers
    // the window and not the writing.
    const bool peakReset = resetPeakMemory();

    ShownWindow shown(listFile);
    TfrmKezRenomeia &window = shown.window;
    auto *nome = window.findChild<QLineEdit *>(QStringLiteral("nome"));

    steps.loadMs = timeMs([&] {
        window.MenuItem16Click();
        shown.waitForPicture();
    });
    if (window.photos().count() != entries)
        fail(QStringLiteral("the list holds %1 entries instead of %2")
                 .arg(window.photos().count())
                 .arg(entries));

    // One Return fewer than there are photos on disk, so that a real photo is left to show after
    // the last one.
    for (int i = 0; i + 1 < photosOnDisk; ++i) {
        processEventsFor(300); // the next photo is preloaded meanwhile
        nome->setText(QStringLiteral("named-%1").arg(i));
        steps.returnMs.add(timeMs([&] {
            QTest::keyClick(nome, Qt::Key_Return);
            shown.waitForPicture();
        }));
    }

    QStringList added;
    for (int i = 0; i < addedPhotos; ++i)
        added.append(folder.filePath(QStringLiteral("added-%1.jpg").arg(i)));
    steps.addMs = timeMs([&] {
        window.addImages(added);
        shown.waitForPicture();
    });
    // Each renamed photo leaves the list. With 6 photos on disk, 100 entries would become 100 - 5
    // + 200 = 295.
    if (window.photos().count() != entries - (photosOnDisk - 1) + addedPhotos)
        fail(QStringLiteral(
                 "after the renames and the photos added the list holds %1 entries; the window said: %2")
                 .arg(window.photos().count())
                 .arg(shown.dialogs.errors.join(u' ')));
    // Without a reset the peak would include earlier work, so the field then keeps its default.
    if (peakReset)
        steps.peakMiB = peakResidentMiB();
    return steps;
}

} // namespace

LongListResult measureLongList(const QDir &work, bool quick)
{
    LongListResult result;
    for (const qsizetype entries : {qsizetype(100), quick ? qsizetype(20'000) : qsizetype(1'000'000)}) {
        QDir folder(work.filePath(QStringLiteral("long-list-%1").arg(entries)));
        if (!folder.mkpath(QStringLiteral(".")))
            fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
        for (int i = 0; i < photosOnDisk; ++i) {
            if (!writePhoto(folder.filePath(QStringLiteral("photo-%1.jpg").arg(i)), {1200, 800}, "jpg",
                            200 + i))
                fail(QStringLiteral("cannot write the photos in %1").arg(folder.path()));
        }
        (entries == 100 ? result.shortList : result.longList) = measureSteps(folder, entries);
        // Takes the renamed photos away too, so that the next run starts from an empty folder.
        folder.removeRecursively();
    }
    return result;
}

} // namespace bench

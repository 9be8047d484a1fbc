#include "grouprename.h"

#include "listfile.h"
#include "measurements.h"
#include "photogenerator.h"
#include "shownwindow.h"

namespace bench {
namespace {

// The photos of one run, each of them with its companions when withCompanions: a small JPEG,
// so that the next one is up at once and the time is the rename's.
QStringList writePhotos(const QDir &folder, int count, bool withCompanions)
{
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make the folder %1").arg(folder.path()));
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        const QString stem = folder.filePath(QStringLiteral("IMG_%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        if (!writePhoto(stem + QStringLiteral(".JPG"), {320, 240}, "jpg", quint32(i + 1)))
            fail(QStringLiteral("cannot write %1.JPG").arg(stem));
        photos.append(stem + QStringLiteral(".JPG"));
        if (!withCompanions)
            continue;
        for (const char *tail : {".CR3", ".xmp", ".CR3.xmp"}) {
            QFile companion(stem + QLatin1String(tail));
            if (!companion.open(QIODevice::NewOnly) || companion.write(QByteArray(4096, 'c')) != 4096)
                fail(QStringLiteral("cannot write %1").arg(companion.fileName()));
        }
    }
    return photos;
}

// The times from Return until the window's worker has moved the files, added to timings.
void timeReturns(const QDir &folder, int count, bool withCompanions, Timings &timings)
{
    const QStringList photos = writePhotos(folder, count, withCompanions);
    const QString listFile = folder.filePath(QStringLiteral("photos.txt"));
    kez::writeListFile(listFile, photos);
    ShownWindow shown(listFile);
    if (withCompanions)
        shown.window.menuRenomearCompanheirosClick();
    shown.nameInTurn(count, timings);
    const int expected = count * (withCompanions ? 4 : 1);
    const int named = int(folder.entryList({QStringLiteral("named-*")}, QDir::Files).size());
    if (named != expected)
        fail(QStringLiteral("%1 files were renamed in %2 instead of %3")
                 .arg(named)
                 .arg(folder.path())
                 .arg(expected));
}

} // namespace

GroupReturn measureGroupReturn(const QDir &work, bool quick)
{
    const int count = quick ? 2 : 20;
    // In the order single, group, group, single, so that neither gains from coming second.
    Timings single, group;
    for (const bool withCompanions : {false, true, true, false}) {
        const QString name = QStringLiteral("%1-returns-%2")
                                 .arg(withCompanions ? QStringLiteral("group") : QStringLiteral("single"))
                                 .arg((withCompanions ? group : single).samples.size());
        timeReturns(QDir(work.filePath(name)), count, withCompanions, withCompanions ? group : single);
    }
    return {group.median(), single.median(), int(single.samples.size())};
}

QString groupReturnLine(const GroupReturn &measured)
{
    return QStringLiteral(
               "Return on a group of 4 files: %1 ms = %2x Return on a photo alone (%3 ms, n=%4); target "
               "within 2x")
        .arg(QString::number(measured.groupMs, 'g', 3),
             QString::number(measured.groupMs / measured.singleMs, 'g', 3),
             QString::number(measured.singleMs, 'g', 3))
        .arg(measured.renames);
}

} // namespace bench

#include "UnitPrinc.h"
#include "commandlinephotos.h"
#include "datesortcommand.h"
#include "fileoperations.h"
#include "firstphotodecode.h"
#include "foreseenview.h"
#include "imageview.h"
#include "paintreport.h"
#include "programinfo.h"
#include "qtdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The arguments for the parser, each of them carrying its own bytes (see argumentText).
QStringList arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(kez::argumentText(argv[i]));
    return list;
}

// Qt aborts with a message about plugins when there is no display to open the window on. Only
// X11 and Wayland, the windowing systems of the Unix desktops, name theirs in the environment;
// macOS and Windows have none to name, and a user session always has a screen.
bool hasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application is made, so that --help and --version need no display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Renames photos one at a time while you look at them: type a name, press Return, and the "
                "next photo comes up."));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QCoreApplication::translate("main", "Photos to add to the list, or folders whose pictures to add."),
        QStringLiteral("[FILE|FOLDER...]"));
    const QCommandLineOption listOption(
        QStringLiteral("list"),
        QCoreApplication::translate("main", "Load a list file, as \"Load list...\" does."),
        QStringLiteral("FILE"));
    parser.addOption(listOption);
    const QCommandLineOption companionsOption(
        QStringLiteral("companions"),
        QCoreApplication::translate(
            "main", "Rename each photo's companion files with it (its RAW, sidecars, Live Photo clip), as "
                    "\"Rename companion files too\" in the Settings menu does."));
    parser.addOption(companionsOption);
    const QCommandLineOption detailsOption(
        QStringLiteral("details"),
        QStringLiteral("Put the photo's details in the prefix and suffix ({date}, {time}, {camera}...), as "
                       "\"Photo details in prefix and suffix\" in the Settings menu does."));
    parser.addOption(detailsOption);
    const QCommandLineOption byDateOption(
        QStringLiteral("by-date"),
        QCoreApplication::translate("main",
                                    "Put the photos in the order they were taken, as \"Sort by date taken\" "
                                    "in the List menu does, once they are read."));
    parser.addOption(byDateOption);
    // Qt's own help option would offer --help-all as well, whose Qt options need a display.
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("main", "Displays help on command-line options."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    if (!parser.parse(arguments(argc, argv))) {
        std::fprintf(stderr, "kez-photo-voreruz: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        // Without an application object yet, Qt cannot know the program's name and writes
        // "<executable_name>" in its place.
        std::printf("%s",
                    qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), commandName)));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("kez-photo-voreruz %s\n", qPrintable(programVersion));
        return 0;
    }
    if (!hasDisplay()) {
        std::fprintf(stderr, "kez-photo-voreruz needs a graphical session, and none is open (DISPLAY is not "
                             "set).\n");
        return 1;
    }

    QList<QByteArray> paths;
    for (const QString &path : parser.positionalArguments())
        paths.append(kez::argumentBytes(path));
    const QByteArray listFile = kez::argumentBytes(parser.value(listOption));

    QApplication app(argc, argv);
    // The photo the window will show first is found and decoded on a thread of its own while the
    // window is built, for the view the window will have: a large photo's decode is most of the
    // wait at start.
    kez::FirstPhotoDecode firstPhoto([listFile, paths] { return kez::firstPhotoToOpen(listFile, paths); });
    firstPhoto.decodeFor(foreseenDecodeTarget());
    QApplication::setApplicationName(commandName);
    QApplication::setApplicationVersion(programVersion);
    // Named to the desktop by its desktop file, not by a display name, which Qt would append to
    // every caption ("Ops... — Kez Photo Voreruz").
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kez.PhotoVoreruz"));

    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/images/icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    QtDialogs dialogs;
    kez::SystemFileOperations files;
    TfrmKezRenomeia frmKezRenomeia(dialogs, files, nullptr, firstPhoto.reader());
    if (parser.isSet(companionsOption))
        frmKezRenomeia.menuRenomearCompanheirosClick();
    if (parser.isSet(detailsOption))
        frmKezRenomeia.menuDetalhesDaFotoClick();
    if (parser.isSet(byDateOption))
        frmKezRenomeia.findChild<DateSortCommand *>()->sortAfterNextRead();
    auto *view = frmKezRenomeia.findChild<ImageView *>(QStringLiteral("img"));
    // Each photo's picture as it reaches the screen; the instructions come before any photo.
    PaintReport::watch(view, [view, &frmKezRenomeia] {
        const QImage &image = view->image();
        if (!view->hasPicture() || frmKezRenomeia.currentPhotoPath().isEmpty())
            return QString();
        return QStringLiteral("picture %1x%2 view %3x%4 #%5")
            .arg(image.width())
            .arg(image.height())
            .arg(view->width())
            .arg(view->height())
            .arg(image.cacheKey());
    });
    frmKezRenomeia.show();

    // Once the window is up, so that a box stands over it; the folders are read on a worker.
    QTimer::singleShot(0, &frmKezRenomeia, [&] { frmKezRenomeia.openFromCommandLine(listFile, paths); });

    const int status = QApplication::exec();
    // The window is closed, and nothing is written at exit. A worker may still be decoding a
    // photo (a large one, or one on a stalled network share), which cannot be interrupted: the
    // process ends here rather than wait for it.
    std::fflush(nullptr);
    std::_Exit(status);
}

#include "UnitPrinc.h"
#include "fileoperations.h"
#include "programinfo.h"
#include "qtdialogs.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kez-photo-voreruz"));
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
    TfrmKezRenomeia frmKezRenomeia(dialogs, files);
    frmKezRenomeia.show();
    const int status = QApplication::exec();
    // The window is closed, and nothing is written at exit. A worker may still be decoding a
    // photo (a large one, or one on a stalled network share), which cannot be interrupted: the
    // process ends here rather than wait for it.
    std::fflush(nullptr);
    std::_Exit(status);
}

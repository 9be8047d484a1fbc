#include "UnitPrinc.h"
#include "fileoperations.h"
#include "programinfo.h"
#include "qtdialogs.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kez-photo-voreruz"));
    QApplication::setApplicationVersion(programVersion);
    QApplication::setApplicationDisplayName(applicationTitle);

    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/images/icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    QtDialogs dialogs;
    kez::SystemFileOperations files;
    TfrmKezRenomeia frmKezRenomeia(dialogs, files);
    frmKezRenomeia.show();
    return QApplication::exec();
}

#pragma once

#include <QCoreApplication>
#include <QString>

// The program's name as the user sees it: the application title and the main window's caption.
inline const QString applicationTitle = QStringLiteral("Kez Photo Voreruz");

// The command that starts the program.
inline const QString commandName = QStringLiteral("kez-photo-voreruz");

// The program's version, major.minor.release.build, given by the build from the project's version.
inline const QString programVersion = QStringLiteral(KEZ_VERSION);

// The About window's version text: the major and minor numbers, then the release and build
// numbers as the release code, and the name of this release.
inline QString versionLabel()
{
    return QCoreApplication::translate("TFormSobre", "Version %1/%2 (%3)")
        .arg(programVersion.section(u'.', 0, 1), programVersion.section(u'.', 2), QStringLiteral("Sabiá"));
}

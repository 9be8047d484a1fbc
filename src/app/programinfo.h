#pragma once

#include <QString>

// The program's name as the user sees it: the application title and the main window's caption.
inline const QString applicationTitle = QStringLiteral("Kez Photo Voreruz");

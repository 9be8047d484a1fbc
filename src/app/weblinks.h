#pragma once

#include <QUrl>

// The maker's web addresses. The Help menu's item for the second site and the About window's
// address label show these very values, so changing an address here changes what they show.
namespace weblinks {

inline const QUrl homePage{QStringLiteral("https://www.kez.example/")};
inline const QUrl secondSite{QStringLiteral("https://photovoreruz.example/")};
inline const QUrl helpPage{QStringLiteral("https://software.kez.example/redirect/velarimajuda.php")};

} // namespace weblinks

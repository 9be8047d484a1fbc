#include "foreseenview.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QRect>
#include <QScreen>

namespace {

// As the window description lays the window out; a window test holds the two together.
constexpr QSize designedWindow(884, 564);
constexpr int designedViewWidth = 650;
constexpr int namePanelHeight = 77;

} // namespace

kez::DecodeTarget foreseenDecodeTarget()
{
    // The menu bar's height follows the style and the font: a bar of one menu is as high as the
    // window's.
    QMenuBar menuBar;
    menuBar.addMenu(QStringLiteral("List"));
    const int menuBarHeight = menuBar.heightForWidth(designedWindow.width());
    const QSize view(designedViewWidth, designedWindow.height() - menuBarHeight - namePanelHeight);
    // A window not shown yet is on the screen that holds its geometry, as Qt places it.
    const QScreen *screen = QGuiApplication::screenAt(QRect(QPoint(), designedWindow).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Drawn by the options the window starts with.
    return {{view, screen->devicePixelRatio()}, kez::DrawingOptions{}};
}

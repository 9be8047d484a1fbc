// kez-barewindow: the floor of start-up for kez-startbench, a bare Qt window of the main window's
// size painting one colour, which reports its first paint as the program reports its first photo.

#include "paintreport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colour = window.palette();
    colour.setColor(QPalette::Window, QColor(40, 80, 120));
    window.setPalette(colour);
    window.resize(884, 564);
    PaintReport::watch(&window, [] { return QStringLiteral("colour"); });
    window.show();
    return QApplication::exec();
}

/*
 * Gives the benchmark a screen of known size and then checks what came of it. The platform is
 * passed to Qt through an environment variable that QGuiApplication reads while it is constructed,
 * so chooseOffscreenPlatform has to run before that and screenInUse after it. Both print what they
 * find, so that a run's figures can be read with its screen.
 */
#include "offscreenscreen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <cstdio>

namespace bench {

void chooseOffscreenPlatform(const QString &folder)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        std::printf("platform: %s, as QT_QPA_PLATFORM says\n", qgetenv("QT_QPA_PLATFORM").constData());
        return;
    }
    // With a device pixel ratio of 1, the width and height given here are device pixels too.
    const QJsonObject screen{{"name", "bench"},
                             {"x", 0},
                             {"y", 0},
                             {"width", benchScreen.width()},
                             {"height", benchScreen.height()},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},
                             {"dpr", 1}};
    const QString path = QDir(folder).filePath(QStringLiteral("offscreen-screen.json"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson()) < 0) {
        std::printf("note: cannot write %s; the offscreen platform keeps its default screen\n",
                    qPrintable(path));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // The path has to stay valid until the application has started, as only the file's name is
    // handed over here.
    const QByteArray platform = "offscreen:configfile=" + QFile::encodeName(path);
    qputenv("QT_QPA_PLATFORM", platform);
    std::printf("platform: %s\n", platform.constData());
}

QSize screenInUse()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    // Qt gives the geometry in device-independent pixels: 960x540 at a ratio of 2 makes 1920x1080.
    const QSize size = screen->geometry().size() * ratio;
    std::printf("screen: %dx%d at device pixel ratio %g, %dx%d device pixels\n", screen->geometry().width(),
                screen->geometry().height(), ratio, size.width(), size.height());
    if (size != benchScreen)
        std::printf("note: the platform did not give a %dx%d screen; pictures are decoded for %dx%d\n",
                    benchScreen.width(), benchScreen.height(), size.width(), size.height());
    return size;
}

} // namespace bench

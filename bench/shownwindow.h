#pragma once

#include "UnitPrinc.h"
#include "benchdialogs.h"
#include "fileoperations.h"
#include "measurements.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace bench {

// Ends a run that could not be made, saying why.
[[noreturn]] inline void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The real main window, shown, with the benchmark standing in for the user at every dialog:
// "Load list..." gets listFile. The window looks at files through layer, which outlives it, or
// else through the system's file operations.
struct ShownWindow
{
    explicit ShownWindow(const QString &listFile, kez::FileOperations *layer = nullptr)
        : dialogs(listFile)
        , window(dialogs, layer ? *layer : files)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            fail(QStringLiteral("the main window did not show"));
    }

    // Waits for the photo on view to be up: a photo that was not decoded yet comes up once a
    // worker has it, a list being loaded once a worker has read it, and a picture put up as
    // decoded before once a worker has found its file unchanged, or it was decoded again; after
    // Return, once a worker has moved the files and the next photo is up.
    void waitForPicture() const
    {
        const auto *pictures = window.findChild<kez::PicturePreloader *>();
        while (window.listLoading() || window.renaming() || window.pictureAwaited() || pictures->checking())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Waits until the photo on view and those decoded ahead for it are decoded: the user has
    // looked at the photo for as long as that takes.
    void waitForDecodesAhead() const
    {
        const auto *pictures = window.findChild<kez::PicturePreloader *>();
        const auto decoded = [&] {
            const QStringList paths = window.photos().neighbours();
            return std::all_of(paths.begin(), paths.end(),
                               [&](const QString &path) { return pictures->ready(path).has_value(); });
        };
        while (!decoded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // From the list's first photo on, names count photos named-0, named-1… by typing and Return,
    // each after its picture is up, adding to timings the time from Return until the window's
    // worker has moved the files; a rename the window tells as failed ends the run.
    void nameInTurn(int count, Timings &timings)
    {
        auto *nome = window.findChild<QLineEdit *>(QStringLiteral("nome"));
        window.MenuItem16Click();
        for (int i = 0; i < count; ++i) {
            waitForPicture();
            processEventsFor(20);
            QTest::keyClick(nome, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(nome, QStringLiteral("named-%1").arg(i));
            timings.add(timeMs([&] {
                QTest::keyClick(nome, Qt::Key_Return);
                while (window.renaming())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }));
        }
        if (!dialogs.errors.isEmpty())
            fail(QStringLiteral("a rename failed: ") + dialogs.errors.join(u' '));
    }

    BenchDialogs dialogs;
    kez::SystemFileOperations files;
    TfrmKezRenomeia window;
};

} // namespace bench

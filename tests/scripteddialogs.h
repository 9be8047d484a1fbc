#pragma once

#include "dialogs.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QUrl>

#include <functional>

// Answers dialogs in place of the user and records what the program asked, so that no test
// ever waits on a modal loop.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Message
    {
        QString text;
        QString caption;
        int flags = 0;
        QString details;
    };

    // A window shown modally, with the caption it had when it was shown.
    struct ShownWindow
    {
        QDialog *dialog = nullptr;
        QString caption;
    };

    // The answers of the next file dialogs, in order; a dialog with no answer left is cancelled.
    QQueue<QStringList> fileAnswers;
    bool urlOpens = true;
    // Runs while a message box is up, to look at the window the user would see behind it.
    std::function<void(const Message &)> onMessage;

    QList<Message> messages;
    QList<FileDialogOptions> fileDialogs;
    QList<QUrl> openedUrls;
    QList<ShownWindow> shownWindows;

    void messageBox(QWidget *, const QString &text, const QString &caption, int flags,
                    const QString &details) override
    {
        messages.append({text, caption, flags, details});
        if (onMessage)
            onMessage(messages.last());
    }

    QStringList chooseFiles(QWidget *, const FileDialogOptions &options) override
    {
        fileDialogs.append(options);
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }

    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return urlOpens;
    }

    // The window is not shown at all: the user is taken to have closed it at once.
    void showModal(QDialog &dialog) override { shownWindows.append({&dialog, dialog.windowTitle()}); }
};

#pragma once

#include "dialogs.h"

// The real dialogs: Qt's message boxes, file dialogs and desktop services.
class QtDialogs final : public Dialogs
{
public:
    void messageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                    const QString &details) override;
    QStringList chooseFiles(QWidget *parent, const FileDialogOptions &options) override;
    bool openUrl(const QUrl &url) override;
    void showModal(QDialog &dialog) override;
};

#pragma once

#include "dialogs.h"

#include <QByteArray>
#include <QSize>

#include <memory>

class QFileDialog;

// The real dialogs: Qt's message boxes, file dialogs and desktop services. The file dialogs keep
// what the user made of them (size, columns, view) for the run only: Qt would otherwise write
// their history to the user's settings, and the program writes nothing between runs.
class QtDialogs final : public Dialogs
{
public:
    QtDialogs();

    void messageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                    const QString &details) override;
    QStringList chooseFiles(QWidget *parent, const FileDialogOptions &options) override;
    bool openUrl(const QUrl &url) override;
    void showModal(QDialog &dialog) override;

    // The file dialog chooseFiles runs, set up as the options and this run's earlier dialogs
    // ask; apart from chooseFiles so that tests can drive it without its modal loop.
    [[nodiscard]] std::unique_ptr<QFileDialog> fileDialog(QWidget *parent,
                                                          const FileDialogOptions &options) const;
    // Keeps the dialog's size and state for the next file dialog of the run.
    void remember(const QFileDialog &dialog);

private:
    QByteArray m_state;
    QSize m_size;
};

#pragma once

#include "dialogs.h"

#include <QStringList>

#include <utility>

namespace bench {

// Stands in for the user at every dialog: "Load list..." gets the benchmark's list file, notices
// are dismissed at once, and error messages are kept to explain a failed run.
class BenchDialogs final : public Dialogs
{
public:
    explicit BenchDialogs(QString listFile)
        : m_listFile(std::move(listFile))
    {
    }

    QStringList errors;

    void messageBox(QWidget *, const QString &text, const QString &, int flags, const QString &details) override
    {
        if (flags & MB_ICONERROR)
            errors.append(details.isEmpty() ? text : text + u' ' + details);
    }
    QStringList chooseFiles(QWidget *, const FileDialogOptions &) override { return {m_listFile}; }
    bool openUrl(const QUrl &) override { return false; }
    void showModal(QDialog &) override {}

private:
    QString m_listFile;
};

} // namespace bench

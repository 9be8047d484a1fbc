#pragma once

#include "dialogs.h"
#include "handlerguard.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormSobre;
}

// The About window: the program's logo, name and version, the rights notice and the maker's
// home page address, which opens in the browser when clicked. Made once, hidden, and shown
// again each time the user asks for it.
class TFormSobre : public QDialog
{
    Q_OBJECT

public:
    TFormSobre(Dialogs &dialogs, HandlerGuard guard, QWidget *parent = nullptr);
    ~TFormSobre() override;

    // The program's name and version under the logo.
    void setNameAndVersion(const QString &text);

    // Shows the window modal, centred on the screen, with the main window's title and the
    // program's name and version.
    void showCentred(const QString &title, const QString &nameAndVersion);

    void Label2Click(); // the home page address

private:
    std::unique_ptr<Ui::TFormSobre> ui;
    Dialogs &m_dialogs;
    HandlerGuard m_guard;
};

#pragma once

#include "handlerguard.h"

#include <QObject>

class QAction;
class QWidget;
class RenameCommands;
struct RunOptions;

// "Move to trash": the List menu's item, Ctrl+Shift+Delete anywhere in the window, and Delete
// while the list box has the focus, each putting the photo on view in the trash with the options
// of the run. Delete and Ctrl+Delete stay the edit boxes' own, a character and a word.
class TrashCommand : public QObject
{
    Q_OBJECT

public:
    // Lives as long as renames, whose trash() it calls.
    TrashCommand(QAction *item, QWidget *listBox, RenameCommands &renames, const RunOptions &options,
                 HandlerGuard guard);
};

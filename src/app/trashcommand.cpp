/*
 * Routes the menu item, its window-wide shortcut and the list box's Delete key into one handler
 * that calls RenameCommands::trash. The key triggers the item instead of calling trash itself, so
 * both ways share one path.
 */
#include "trashcommand.h"

#include "optionitems.h"
#include "renamecommands.h"

#include <QAction>
#include <QWidget>

TrashCommand::TrashCommand(QAction *item, QWidget *listBox, RenameCommands &renames,
                           const RunOptions &options, HandlerGuard guard)
    : QObject(&renames)
{
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    // The list box's own key, which no edit box sees: the item's shortcut is the window's.
    auto *deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    listBox->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, item, &QAction::trigger);
    // options is captured by reference and read at each trigger, so a changed setting applies to
    // the next photo; it must outlive this object.
    connect(item, &QAction::triggered, this, [&renames, &options, guard = std::move(guard)] {
        guard([&] { renames.trash(options.dropRenamed, options.companionFiles()); });
    });
}

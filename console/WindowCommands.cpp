#include "console/WindowCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace qmr {

QMenu *AddWindowMenu(QMainWindow &window, const std::function<void(int)> &command)
{
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Window"));
    menu->setObjectName(QStringLiteral("mnuWindow"));
    const auto addCommand = [&](const QString &text, int number) {
        QAction *action = menu->addAction(text);
        action->setData(number);
        QObject::connect(action, &QAction::triggered, &window, [command, number] { command(number); });
        return action;
    };
    addCommand(QStringLiteral("Mi&nimize"), MinimizeCommand);
    addCommand(QStringLiteral("&Close"), CloseCommand);
    menu->addSeparator();
    addCommand(QStringLiteral("System View"), SystemViewCommand)->setObjectName(QStringLiteral("mnuSystemView"));
    return menu;
}

void AddWindowShortcut(QMainWindow &window, const char *name, QKeySequence key, const std::function<void()> &run)
{
    auto *action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window, run);
}

} // namespace qmr

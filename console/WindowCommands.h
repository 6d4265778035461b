#pragma once
// The console's window-level commands: the window menu and the shortcuts that
// work anywhere in the window.

#include <QKeySequence>
#include <QString>

#include <functional>

class QMainWindow;
class QMenu;

namespace qmr {

// The window-menu commands, numbered as the system's own.
inline constexpr int MinimizeCommand = 0xF020;
inline constexpr int CloseCommand = 0xF060;
inline constexpr int SystemViewCommand = 1026; // reveals the user codes and passwords

// The window menu ("mnuWindow"): Linux window managers keep their own menu to
// themselves, so the console carries one. Minimize, Close and, after a
// separator, System View ("mnuSystemView"); each passes its command number to
// `command`.
QMenu *AddWindowMenu(QMainWindow &window, const std::function<void(int)> &command);

// A shortcut active anywhere in the window, as an action named `name`.
void AddWindowShortcut(QMainWindow &window, const char *name, QKeySequence key, const std::function<void()> &run);

} // namespace qmr

// The menu bar that shows MainMenu(), and its keys.
#pragma once

class QKeyEvent;
class QObject;

namespace tolvane {

class LWindowBase;
class NativeWindow;

void InstallMenuBar(NativeWindow& window, int openingCommand);
void EnableMenuBar(bool enable);

// Acts on a key press on its way into `window` (a QWindow), if a menu item has that key. True if the key is used up.
// A text editor keeps its editing keys, and the window's key handler is asked before the item fires.
bool DispatchMenuShortcut(const QObject* window, const QKeyEvent& event);

// Whether the window has the menu bar, and the command's item in it is disabled.
bool IsCommandDisabledInMenuBar(const LWindowBase& window, int command);

} // namespace tolvane

// The application's menu, shown as the menu bar of its main window.
#pragma once

#include "gui/core/menu.h"

namespace tolvane {

class LWindow;

// Changes to items show the next time their menu opens; changes to the top level after MainMenuInstall().
LMenu& MainMenu();

// Shows the menu in a top-level window, which from now on receives its commands. The client area keeps its size.
// `openingCommand` is sent just before any of the menus opens.
void MainMenuInstall(LWindow& window, int openingCommand = kNoCommand);

void MainMenuEnableItems(std::span<const int> commands, bool enable);
void MainMenuEnableItemRange(int first, int last, bool enable);
void MainMenuCheckRadioItem(int first, int last, int checked);

// Leaves the item's key as it is if the table has none for it.
void MainMenuSetItemShortcutFromTable(int command, AcceleratorTable table);

// Counted: the menu works again after as many calls of the second as there were of the first.
void DisableMainMenu();
void EnableMainMenu();
bool IsMainMenuEnabled();

} // namespace tolvane

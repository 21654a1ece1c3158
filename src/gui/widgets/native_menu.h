// Shows menu items in a QMenu.
#pragma once

#include "gui/core/menu.h"

class QAction;
class QMenu;

namespace tolvane {

// Replaces the menu's contents. Keys are only displayed: Qt does not act on them.
void FillNativeMenu(QMenu& menu, const std::vector<MenuItem>& items);

// kNoCommand for null.
int CommandOf(const QAction* action);

} // namespace tolvane

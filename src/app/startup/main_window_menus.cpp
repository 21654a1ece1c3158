// The main window as the owner of the menu bar.
#include "app/startup/frame_menus.h"
#include "app/startup/main_window.h"
#include "base/product.h"

namespace tolvane {

void LMainWindow::BuildMenuBar(std::span<const MenuTableRow> table, AcceleratorTable accelerators)
{
    LMenu& bar = MainMenu();
    // The methods below change this same menu, so a second build must first drop what the last one
    // left.
    bar.Clear();
    bar.AddSubmenu(MakeApplicationMenu(), kProductName);
    bar.BuildFromTable(table, accelerators);
    // A "Help" menu from the table gives way to the frame's own, which is added after "Window" and
    // so ends the bar.
    bar.RemoveSubmenu("Help");
    bar.AddSubmenu(MakeWindowMenu(), "Window", true);
    bar.AddSubmenu(MakeHelpMenu(), "Help");
    MainMenuInstall(*this);
}

// Items are found by command in MainMenu(), not in a menu that this window holds, so the calls
// apply to what BuildMenuBar has put there.
void LMainWindow::EnableMenuItem(int command, bool enable)
{
    MainMenu().EnableItem(command, enable);
}

void LMainWindow::EnableMenuItems(std::span<const int> commands, bool enable)
{
    MainMenuEnableItems(commands, enable);
}

void LMainWindow::EnableMenuItemRange(int first, int last, bool enable)
{
    MainMenuEnableItemRange(first, last, enable);
}

void LMainWindow::CheckMenuItem(int command, bool checked)
{
    MainMenu().CheckItem(command, checked);
}

void LMainWindow::CheckMenuRadioItem(int first, int last, int checked)
{
    MainMenuCheckRadioItem(first, last, checked);
}

void LMainWindow::SetMenuItemText(int command, std::string_view title)
{
    MainMenu().SetItemTitle(command, title);
}

void LMainWindow::SetMenuItemTextEx(int command, std::string_view title, std::string_view)
{
    // The extra text is not shown. Going through SetMenuItemText means that an override of that
    // method sees this title too.
    SetMenuItemText(command, title);
}

void LMainWindow::SetMenuItemTextAndShortcut(int command, std::string_view title, AcceleratorTable shortcuts)
{
    SetMenuItemText(command, title);
    MainMenuSetItemShortcutFromTable(command, shortcuts);
}

void LMainWindow::RemoveMenuItem(int command)
{
    MainMenu().RemoveItem(command);
}

void LMainWindow::InsertMenuItemBefore(int before, int command, std::string_view title)
{
    MainMenu().InsertItemBefore(before, command, title);
}

void LMainWindow::InsertMenuSeparator(int before)
{
    MainMenu().InsertSeparatorBefore(before);
}

void LMainWindow::InsertMenuSeparatorWithId(int before, int separator)
{
    // Passes on an id for the separator, which InsertMenuSeparator leaves to the menu's default.
    MainMenu().InsertSeparatorBefore(before, separator);
}

void LMainWindow::InsertMenuItemAfter(int after, int command, std::string_view title)
{
    MainMenu().InsertItemAfter(after, command, title);
}

void LMainWindow::SetMenuItemToolTip(int command, std::string_view text)
{
    MainMenu().SetItemToolTip(command, text);
}

bool LMainWindow::IsMenuItemEnabled(int command) const
{
    // Read from the menu itself, so changes that did not come through this window count as well.
    return MainMenu().IsItemEnabled(command);
}

} // namespace tolvane

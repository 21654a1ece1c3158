#include "gui/core/main_menu.h"

#include "gui/core/window.h"
#include "gui/widgets/menu_bar.h"

namespace tolvane {
namespace {

unsigned g_disableCount = 0;

} // namespace

LMenu& MainMenu()
{
    static LMenu menu;
    return menu;
}

void MainMenuInstall(LWindow& window, int openingCommand)
{
    if (window.IsTopLevel())
        InstallMenuBar(*window.GetNativeWindow(), openingCommand);
}

void MainMenuEnableItems(std::span<const int> commands, bool enable)
{
    for (const int command : commands)
        MainMenu().EnableItem(command, enable);
}

void MainMenuEnableItemRange(int first, int last, bool enable)
{
    for (int command = first; command <= last; ++command)
        MainMenu().EnableItem(command, enable);
}

void MainMenuCheckRadioItem(int first, int last, int checked)
{
    for (int command = first; command <= last; ++command)
        MainMenu().CheckItem(command, false);
    MainMenu().CheckItem(checked, true);
}

void MainMenuSetItemShortcutFromTable(int command, AcceleratorTable table)
{
    if (const LKey key = FindAcceleratorKey(table, command); key.code != 0)
        MainMenu().SetItemShortcut(command, key);
}

void DisableMainMenu()
{
    if (g_disableCount++ == 0)
        EnableMenuBar(false);
}

void EnableMainMenu()
{
    if (g_disableCount > 0 && --g_disableCount == 0)
        EnableMenuBar(true);
}

bool IsMainMenuEnabled()
{
    return g_disableCount == 0;
}

} // namespace tolvane

// Accelerator tables. What depends on the keyboard is in widgets/key_events.cpp.
#include "gui/core/key.h"

#include "gui/core/commands.h"

#include <algorithm>

namespace tolvane {

std::string WithShortcut(std::string_view text, LKey shortcut)
{
    const std::string keys = shortcut.GetShortcutText();
    return std::string(text) + (keys.empty() ? "" : " (" + keys + ")");
}

int FindAcceleratorCommand(AcceleratorTable table, LKey key)
{
    const auto lookUp = [table](LKey wanted) {
        const auto found = std::ranges::find(table, wanted, &Accelerator::key);
        return found == table.end() ? kNoCommand : found->command;
    };
    if (const int command = lookUp(key); command != kNoCommand)
        return command;
    if (key.WithoutModifiers() == kKeyDelete)
        return FindAcceleratorCommand(table, key.Modifiers() | kKeyBackspace);
    if ((key.code & ~kKeyCommand) == kKeyBackspace)
        return lookUp(key.code ^ kKeyCommand);
    return kNoCommand;
}

LKey FindAcceleratorKey(AcceleratorTable table, int command)
{
    const auto found = std::ranges::find(table, command, &Accelerator::command);
    return found == table.end() ? LKey() : found->key;
}

} // namespace tolvane

// Which commands can be given and which controls are shown, from a few facts about the main window.
#pragma once

#include "app/compilation/disc_types.h"
#include "gui/core/menu.h"

namespace tolvane {

struct WindowFacts {
    CompilationType type = CompilationType::AudioCd;
    bool toolTab = false; // the ISO, Tools or Suite tab is showing in place of the compilation
    size_t entries = 0;
    size_t selected = 0;
    bool rootSelected = false;
    bool selectionHasChapters = false; // beyond the first
    bool hasMenu = false;
    bool playing = false;
    bool targetIsDrive = false;
    MediaType media = MediaType::NoDisc;      // in that drive
    std::span<const int> withoutProgram = {}; // see FindCommandsWithoutProgram
};

// The sibling program that the command starts; empty for other commands.
std::string_view GetProgramOfCommand(int command);

// The commands whose program is not installed and cannot be fetched. This searches the disk.
std::vector<int> FindCommandsWithoutProgram();

// True also for a command that has no conditions.
bool IsCommandAvailable(int command, const WindowFacts& facts);
bool IsControlShown(int id, const WindowFacts& facts);

// Those that the two answers above can differ for.
std::vector<int> GetConditionalCommands();
std::span<const int> GetConditionalControls();

LMenu BuildContextMenu(const WindowFacts& facts);

} // namespace tolvane

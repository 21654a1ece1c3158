// A disc as its IFO files describe it. The encoders fill in the VOBUs, and PlanNavigation the commands.
#pragma once

#include "authoring/dvd/picture_format.h"
#include "authoring/dvd/vm_command.h"
#include "base/format.h"
#include "video/output/dvd/vobu_table.h"

#include <span>

namespace tolvane {
class DvdMenuPgc;
}

namespace tolvane::dvd {

inline constexpr size_t kSectorBytes = 2048;
inline constexpr int64_t kTicksPerSecond = 90'000;
inline constexpr int64_t kTicksPerMs = 90;

// A run of VOBUs with one VOB id and one cell id: a chapter, or the picture of a menu page.
using Cell = std::span<const VobuEntry>;

std::vector<Cell> BuildCellsFromVobus(const VobuTable& vobus);

inline int64_t GetDuration(Cell cell)
{
    return cell.back().endTime - cell.front().startTime;
}

// The sector behind the last one.
inline uint32_t GetEndSector(std::span<const VobuEntry> vobus)
{
    return vobus.empty() ? 0 : vobus.back().sector + vobus.back().length;
}

// The commands of a program chain, run before and after its cells.
struct ChainCommands {
    std::vector<VmCommand> pre;
    std::vector<VmCommand> post;
};

// Shows a page, or has no cell and only leads somewhere else.
struct MenuChain {
    const DvdMenuPgc* page = nullptr;
    ChainCommands commands;
    std::vector<VmCommand> buttonCommands;
};

// The menus of the video manager or of one title set. Chains count from 1, and those with pages come first.
struct MenuDomain {
    std::vector<MenuChain> chains;
    int entryChain = 0; // where the remote control's key for these menus leads; 0 for nowhere
    VobuTable vobus;    // one for each page
};

struct TitleSetPlan {
    VobuTable vobus; // the cell ids are the chapters
    int subtitleCount = 0;
    bool hasAudio = true;
    ChainCommands commands;
    MenuDomain menus;
    std::vector<std::string> notes; // for the user

    int GetChapterCount() const { return vobus.empty() ? 0 : vobus.back().cellId; }
};

struct DiscPlan {
    DvdPictureFormat format;
    ChainCommands firstPlay;
    MenuDomain menus;
    std::vector<TitleSetPlan> titleSets;
};

inline constexpr std::string_view kTitleVobPattern = "VTS_%.2d_%.1d.VOB"; // of the title set and the part

// The IFO, the BUP or the menu VOB of a title set. Number 0 is the video manager.
inline std::string GetSetFileName(int titleSet, std::string_view extension)
{
    return (titleSet == 0 ? "VIDEO_TS" : FormatString("VTS_%.2d_0", titleSet)) + std::string(extension);
}

// Hours, minutes, seconds and frames in BCD, with the code of the frame rate.
uint32_t EncodeDvdPlaybackTime(int64_t ticks, const DvdPictureFormat& format);

} // namespace tolvane::dvd

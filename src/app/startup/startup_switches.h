// The arguments that are meant for the start of the process, and not for the main window.
#pragma once

#include "base/text.h"

#include <span>

namespace tolvane {

struct StartupSwitches {
    bool install = false;                    // -installer [-username NAME], as the first argument
    bool reportCrash = false;                // -crashhandler, as the only one
    std::optional<uint32_t> relatedPrograms; // -installrelated SELECTION, as the first
    bool scheduled = false;                  // -scheduled_launch, or the next
    bool survey = false;                     // -surveysched
    bool version = false;                    // -version, anywhere: prints the version, and nothing else is done
    LStringList remaining;
};

StartupSwitches ReadStartupSwitches(const LStringList& arguments);

// A switch's value is never a switch, so -version stands for itself wherever it is on the line.
bool AsksForVersion(const LStringList& line);

// A line that begins with -testapi, or that holds -version, asks nothing of the program: -hide included.
bool IsCommandApiCall(const LStringList& line);

// A launch without arguments, or with empty ones, as the desktop starts one: it asks for the window and no more.
bool IsPlainLaunch(std::span<const std::string> line);

} // namespace tolvane

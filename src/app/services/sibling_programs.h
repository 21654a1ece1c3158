// Starting the maker's other programs from a window. CanLaunchProgram (services/suite/programs.h) tells whether a
// command for one should be enabled.
#pragma once

#include "services/suite/programs.h"

namespace tolvane {

class LWindow;

// Runs LaunchProgram in a progress window titled "Run <name>", which also shows any error. True if it started.
bool RunRelatedProgramTask(LWindow* parent, const ProductLinkInfo& link);

// True if a running instance took the path and, with `wait`, has then quit.
bool SendFileToRunningProgram(LWindow* parent, std::string_view name, const std::string& path, bool wait,
                              std::string_view progressTitle);

} // namespace tolvane

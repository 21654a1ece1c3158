// The life of the process: the start-up checks, the main loop, and what is left to do at the end.
#pragma once

#include "base/text.h"

#include <functional>
#include <memory>

namespace tolvane {

class LMainWindow;

struct Launch {
    LStringList arguments;         // after the program's name
    LStringList absoluteArguments; // the same with absolute paths, for a running instance
    bool hidden = false;
    std::function<std::unique_ptr<LMainWindow>()> makeWindow;
};

// Returns the exit status.
int RunApplication(const Launch& launch);

} // namespace tolvane

// Receives files that another program has promised to write into a folder of ours.
#pragma once

#include "base/task_context.h"

#include <string>
#include <vector>

namespace tolvane {

class LWindow;

struct PromisedFiles {
    // A folder made for this transfer: a cancel deletes it with all it holds.
    std::string receiveFolder;
    // Where the files go afterwards; when empty they stay.
    std::string destination;
    size_t expectedCount = 0;

    // Where each file is once the job is done.
    std::vector<std::string> paths;
};

// Waits until enough files are there, unlocked and no longer growing, and then moves them. A file that cannot be moved
// is reported and stays where it is.
TaskResult MovePromisedFiles(LTaskContext& task, PromisedFiles& files);

// Asks the user for the destination, and runs MovePromisedFiles in a progress window.
TaskResult ReceivePromisedFiles(LWindow* owner, PromisedFiles& files);

} // namespace tolvane

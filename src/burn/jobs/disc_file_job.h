// The jobs that read the data disc in the selected drive into a file. The file appears only when it is complete.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"

#include <string>

namespace tolvane {

struct DiscFileJob {
    explicit DiscFileJob(std::string path) : outputPath(std::move(path)) {}

    std::string outputPath;
    BurnErrorCode error; // the outcome
};

TaskResult SaveDiscAsIsoImage(LTaskContext& task, DiscFileJob& job);

// Saves the disc's El Torito boot image.
TaskResult ExtractBootSectors(LTaskContext& task, DiscFileJob& job);

} // namespace tolvane

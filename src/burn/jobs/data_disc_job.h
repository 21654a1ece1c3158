// The job that writes a compilation tree, or an existing image, to the selected recorder or to an image file.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"
#include "burn/compilation_type.h"
#include "burn/fs/file_system.h"
#include "burn/jobs/image_burner.h"

#include <string>

namespace tolvane {

struct DataDiscBurnJob {
    // With an empty output path the job writes to the recorder; with any other it touches no drive.
    DataDiscBurnJob(const LAbstractFileSystem& tree, std::string outputImagePath, CompilationType compilationType)
        : fileSystem(tree), outputPath(std::move(outputImagePath)), type(compilationType)
    {}

    // Writes this image in place of the tree.
    void SetSourceIso(std::string path) { sourceIso = std::move(path); }

    const LAbstractFileSystem& fileSystem;
    std::string outputPath;
    CompilationType type;
    std::string sourceIso;
    BurnErrorCode error;              // the outcome
    std::optional<Overburn> overburn; // of a disc burned past the capacity that it states
};

TaskResult WriteDataDisc(LTaskContext& task, DataDiscBurnJob& job);

} // namespace tolvane

#include "base/replace_folder.h"

#include "base/file_system.h"
#include "base/path.h"

namespace tolvane {

TaskResult ReplaceFolder(const std::string& folder, const std::function<TaskResult(const std::string& fresh)>& fill)
{
    const std::string parent = GetFolderPath(folder);
    CreateFolderRecursive(parent);
    DeleteAbandonedTemporaryFolders(parent);
    const TemporaryFolder staging(parent, ".install");
    const std::string fresh = PathCombine(staging.Path(), "new");
    const std::string old = PathCombine(staging.Path(), "old");
    if (!staging || !CreateFolderRecursive(fresh))
        return TaskResult::Failed;
    if (const TaskResult result = fill(fresh); result != TaskResult::Done)
        return result;

    if (FileExists(folder) && !MovePath(folder, old))
        return TaskResult::Failed;
    if (MovePath(fresh, folder))
        return TaskResult::Done;
    MovePath(old, folder);
    return TaskResult::Failed;
}

} // namespace tolvane

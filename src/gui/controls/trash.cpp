#include "gui/controls/trash.h"

#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "gui/core/progress_window.h"
#include "gui/paint/cursor.h"

#include <cerrno>

namespace tolvane {
namespace {

// The freedesktop.org Trash standard: files/NAME is what was thrown away and info/NAME.trashinfo tells where it
// came from. The record goes last, so that whatever cannot be deleted can still be put back.
TaskResult DeleteTrashContents(LTaskContext& task)
{
    const std::string trash = PathCombine(GetAppSupportFolder(), "Trash");
    const std::string files = PathCombine(trash, "files");
    std::optional<LStringList> names = ListFolder(files);
    if (!names && errno == ENOENT)
        names.emplace(); // nothing has been thrown away yet
    bool emptied = names.has_value();
    for (const std::string& name : names.value_or(LStringList())) {
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        if (DeleteFolderTree(PathCombine(files, name)))
            DeleteFile(PathCombine(PathCombine(trash, "info"), name, ".trashinfo"));
        else
            emptied = false;
    }
    DeleteFile(PathCombine(trash, "directorysizes"));
    return emptied ? TaskResult::Done : TaskResult::Failed;
}

} // namespace

bool EmptyTrash(LWindow* owner)
{
    const TaskResult result = LProgressWindow("Emptying Trash").RunModal(owner, [](LTaskContext& task) {
        task.SetStatusText("Emptying the Trash folder...");
        task.StartIndeterminateProgress();
        LCursorCache::SetWaitCursor();
        return DeleteTrashContents(task);
    });
    SetArrowCursor();
    return result == TaskResult::Done;
}

} // namespace tolvane

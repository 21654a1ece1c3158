#include "app/services/sibling_programs.h"

#include "gui/core/progress_window.h"

namespace tolvane {

bool RunRelatedProgramTask(LWindow* parent, const ProductLinkInfo& link)
{
    const auto launch = [&](LTaskContext& task) { return LaunchProgram(task, link); };
    return LProgressWindow("Run " + link.name).RunModal(parent, launch) == TaskResult::Done;
}

bool SendFileToRunningProgram(LWindow* parent, std::string_view name, const std::string& path, bool wait,
                              std::string_view progressTitle)
{
    const std::optional<int> process = SendArgumentToRunningProgram(name, path);
    if (!process || !wait)
        return process.has_value();
    const auto waitForIt = [&](LTaskContext& task) { return WaitForProgramToQuit(task, name, *process); };
    return LProgressWindow(progressTitle).RunModal(parent, waitForIt) == TaskResult::Done;
}

} // namespace tolvane

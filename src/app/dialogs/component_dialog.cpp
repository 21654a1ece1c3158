/*
 * Looks the component up again after a finished install task, so the path comes from the same
 * lookup either way; an unfinished task gives nullopt.
 */
#include "app/dialogs/component_dialog.h"

#include "services/components/components.h"

namespace tolvane {

std::optional<std::string> InstallComponentWithDialog(Messages& messages, std::string_view name)
{
    if (std::optional<std::string> path = FindComponent(name))
        return path;
    const TaskResult result =
        messages.RunTask("Install-on-Demand", [&](LTaskContext& task) { return InstallComponentLocked(task, name); });
    return result == TaskResult::Done ? FindComponent(name) : std::nullopt;
}

} // namespace tolvane

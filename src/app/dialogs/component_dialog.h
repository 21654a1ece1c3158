// Installs a missing component while the user waits.
#pragma once

#include "app/messages.h"

#include <optional>

namespace tolvane {

// The component's path. A progress window opens only when it has to be downloaded.
std::optional<std::string> InstallComponentWithDialog(Messages& messages, std::string_view name);

} // namespace tolvane

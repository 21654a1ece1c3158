// The builds of this program in other languages, which the installer offers.
#pragma once

#include "base/task_context.h"
#include "services/servers.h"

namespace tolvane {

struct LocalizedBuildRow {
    std::string_view language;
    std::string_view version;
    std::string_view package; // on the components server
    Server fallbackServer;
    std::string_view fallbackPackage;

    std::string_view question;
    std::string_view linkText; // with "%s" for the version
    std::string_view progressTitle;
    std::string_view progressStatus;
};

// Null for a language without a build, and while none could be downloaded.
const LocalizedBuildRow* FindLocalizedBuild(std::string_view languageCode);

// Downloads the build, beside this one, and starts it.
TaskResult InstallLocalizedBuild(LTaskContext& task, const LocalizedBuildRow& build);

} // namespace tolvane

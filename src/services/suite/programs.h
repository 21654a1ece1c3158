// Finding, installing and starting the maker's other programs. Names are short names, such as "Ambrite".
#pragma once

#include "base/task_context.h"
#include "base/text.h"

namespace tolvane {

// A request to start or install a program.
struct ProductLinkInfo {
    std::string name;
    LStringList arguments;
    std::string referralTag; // which feature asks: "co" the main window, "pn" a notice, "su" the suite, "rp" the offer
    bool wait = false;       // until the program has ended
};

// ~/.local/opt/<application name in lower case>, which holds bin/.
std::string GetProgramFolder(std::string_view name);

// The executable, under its name as written or in lower case: in that folder, or for a program of the product table on
// PATH. Empty when there is none.
std::string FindInstalledProgram(std::string_view name);
bool IsProgramInstalled(std::string_view name);

// Downloads need a web site and a signing key.
bool CanDownloadPrograms();

// Whether a command for the program leads anywhere.
bool CanLaunchProgram(std::string_view name);

// What a download that got no answer reports: the connection, not the server, is then the likely trouble.
inline constexpr std::string_view kDownloadGotNoAnswer =
    "Download failed, please check your internet connection and try again";

// Done at once if the program is there. Its package is a signed zip that holds bin/<application name>. A failure
// reports kDownloadGotNoAnswer, or the reason that the server or the package gave.
TaskResult DownloadInstallOnDemand(LTaskContext& task, const ProductLinkInfo& link);

// Starts an installed program. A cancel ends the wait and leaves the program running.
TaskResult LaunchRelatedProgram(LTaskContext& task, const ProductLinkInfo& link);

// Installs the program if it is missing, and starts it.
TaskResult LaunchProgram(LTaskContext& task, const ProductLinkInfo& link);

// Hands one argument to the program's running instance, and returns the id of that process. Empty when none listens,
// it does not take the message in time, or the argument does not fit into the message.
std::optional<int> SendArgumentToRunningProgram(std::string_view name, const std::string& argument);

// Failed when there is no such process.
TaskResult WaitForProgramToQuit(LTaskContext& task, std::string_view name, int processId);

} // namespace tolvane

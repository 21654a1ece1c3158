// What an installation does to the user's files. Nothing here needs more rights than the user has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Whether the running program is the copy in ~/.local/opt.
bool IsRunningFromApplications();

// Copies the program and its resources there, unless a copy that is not older is there already. Returns the path of
// that copy's executable; empty on failure, which leaves an earlier copy as it was.
std::optional<std::string> CopyAppToApplications();

// A file that could not be copied whole, and the errno that tells why.
struct SharedCopyFailure {
    std::string path;
    int error = 0;
};

// Stores the referral tag, fills the shared folder from "install" in the resources, and records the installation.
// The copy counts as done only once it is whole: a failure is returned, and the copy is tried again at each start
// (CompleteSharedInstallFiles) until it is.
std::optional<SharedCopyFailure> PerformInstallSteps();

// Copies the files that are missing, and those that belong to the program rather than to the user, unless a whole
// copy of this version has been made. A file is either copied whole or left as it was.
std::optional<SharedCopyFailure> CompleteSharedInstallFiles(const std::string& source, const std::string& target);
std::optional<SharedCopyFailure> CompleteSharedInstallFiles();

// The first line of "resources/ref.txt" in the resources, with which a distributor marks its copies.
std::string ReadReferralTagFile();

} // namespace tolvane

#include "gui/controls/promised_files.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/settings.h"
#include "gui/controls/file_panels.h"
#include "gui/core/message_box.h"
#include "gui/core/progress_window.h"
#include "platform/desktop.h"

#include <unistd.h>

namespace tolvane {
namespace {

constexpr int kScanIntervalMs = 1000;
constexpr std::string_view kSection = "Settings";
constexpr std::string_view kDestinationKey = "PasteboardPromisedFilesDestinationFolder";

using SizesByName = std::map<std::string, uint64_t>;

// Leaves out the files that their writer still holds locked.
SizesByName Scan(const std::string& folder)
{
    SizesByName sizes;
    for (const std::string& name : LDirectoryIterator(folder)) {
        const std::string path = PathCombine(folder, name);
        if (!IsFileLocked(path))
            sizes[name] = GetFileSize(path).value_or(0);
    }
    return sizes;
}

// Nothing when cancelled.
std::optional<SizesByName> WaitForFiles(LTaskContext& task, const PromisedFiles& files)
{
    task.SetStatusText("Waiting for files to be copied...");
    SizesByName known;
    while (!task.IsCancelled()) {
        SizesByName now = Scan(files.receiveFolder);
        if (now == known && now.size() >= files.expectedCount)
            return now;
        for (const auto& [name, size] : now) {
            if (!known.contains(name))
                task.SetStatusText(name, 1);
        }
        known = std::move(now);
        if (known.size() >= 2 && files.expectedCount > 0)
            task.SetProgress(static_cast<double>(known.size() - 1) / static_cast<double>(files.expectedCount));
        task.WaitForStop(kScanIntervalMs);
    }
    return std::nullopt;
}

// Returns where the file is afterwards.
std::string MoveInto(LTaskContext& task, const std::string& path, const std::string& folder)
{
    const std::string name = GetFileName(path);
    task.SetStatusText(name, 1);
    const std::string target = MakeUniquePath(folder, GetFileTitle(name), GetFileExtension(name));
    if (GetFileName(target) != name)
        task.ErrorF("\"%s\" already exists in the target folder. It will be renamed to \"%s\"", name, target);
    if (MovePath(path, target))
        return target;
    task.ErrorF("Failed to move \"%s\" to \"%s\"", path, target);
    return path;
}

// False when the user cancels.
bool AskForDestination(LWindow* owner, PromisedFiles& files)
{
    enum { kCopy = 1, kCancel, kMove };
    LMessageBox question(
        owner,
        FormatString("The source application will copy the files to this folder:\r\n\"%s\"\r\n\r\n"
                     "Click \"Copy\" to proceed. You may optionally choose to move them to a different "
                     "folder. Click \"Move to folder\" to select the location for this.",
                     files.receiveFolder),
        "Source Application Destination Folder");
    question.buttons = {"Copy", "Cancel", "Move to folder..."};
    question.escapeButton = kCancel;
    for (;;) {
        if (const int answer = question.Run(); answer != kMove)
            return answer == kCopy;
        const FolderPanel panel{.title = "Select Destination Folder",
                                .folder = GetSetting(kSection, kDestinationKey, files.receiveFolder)};
        if (const std::optional<std::string> folder = ShowChooseFolderDialog(owner, panel)) {
            SetSetting(kSection, kDestinationKey, *folder);
            files.destination = *folder;
            return true;
        }
    }
}

} // namespace

TaskResult MovePromisedFiles(LTaskContext& task, PromisedFiles& files)
{
    files.paths.clear();
    const std::optional<SizesByName> found = WaitForFiles(task, files);
    if (!found) {
        DeleteFolderTree(files.receiveFolder);
        return TaskResult::Cancelled;
    }
    for (const auto& [name, size] : *found)
        files.paths.push_back(PathCombine(files.receiveFolder, name));
    if (files.destination.empty() || IsSameFile(files.destination, files.receiveFolder))
        return TaskResult::Done;

    task.SetStatusText("Moving files...");
    for (std::string& path : files.paths)
        path = MoveInto(task, path, files.destination);
    rmdir(files.receiveFolder.c_str()); // fails, as it should, when a file has stayed
    return TaskResult::Done;
}

TaskResult ReceivePromisedFiles(LWindow* owner, PromisedFiles& files)
{
    if (files.expectedCount == 0 || !IsFolder(files.receiveFolder))
        return TaskResult::Failed;
    if (!AskForDestination(owner, files)) {
        DeleteFolderTree(files.receiveFolder);
        return TaskResult::Cancelled;
    }
    const TaskResult result =
        LProgressWindow("Getting Files From Source Application").RunModal(owner, [&](LTaskContext& task) {
            return MovePromisedFiles(task, files);
        });
    if (result == TaskResult::Done &&
        LMessageBox::AskFirstButton(
            owner, "Copying of files finished successfully. Would you like to see them in the file manager?",
            "Successful Copy From Source Application", "Show in File Manager", "Cancel"))
        ExploreToFile(files.destination.empty() ? files.receiveFolder : files.destination);
    return result;
}

} // namespace tolvane

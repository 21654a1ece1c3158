/*
 * Asks for image files through open and save panels, and checks that the target folder can be
 * written and has room. Both panels share one remembered folder, which is stored only when a file
 * has been chosen. AskImageFileWithSpace joins the save panel and the space check in a loop. A
 * hidden run gets a line in the log in place of a panel.
 */
#include "app/compilation/image_prompts.h"

#include "app/app_settings.h"
#include "app/compilation/disc_figures.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/path.h"
#include "gui/controls/file_panels.h"

#include <unistd.h>

namespace tolvane {
namespace {

FilePanel MakeImagePanel(std::string_view title, std::string_view defaultFolder)
{
    return {.title = std::string(title),
            .folder = GetFolderSetting(kImageFolderSetting, defaultFolder),
            .filter = {{"ISO Image (*.iso,*.img)", "*.iso;*.img"}},
            .defaultExtension = "iso"};
}

} // namespace

SpaceCheck CheckFreeSpace(Messages& messages, bool mayChooseAnother, uint64_t bytes, const std::string& folder)
{
    // A folder that cannot be written to ends the matter at once, even where the caller would
    // allow another location.
    if (!IsFolder(folder) || access(folder.c_str(), W_OK) != 0) {
        messages.ShowError(FormatString("The folder %s is read-only or does not exist.", messages.Name(folder)),
                           "Save Failed");
        return SpaceCheck::GiveUp;
    }
    // Read anew on each round, so that space freed in the meantime counts. Free space that cannot
    // be found out counts as 0, and exactly as much as is needed is enough.
    for (uint64_t free; (free = GetFreeSpace(folder).value_or(0)) < bytes;) {
        const Answer answer = messages.Ask({
            .text = FormatString("Save failed due to insufficient free space.\n\n%s has %s free, and %s are needed.",
                                 messages.Name(folder), Trim(FormatByteSize(free)), Trim(FormatByteSize(bytes))),
            .title = "Save Failed",
            .buttons = {"Try Again", "Cancel", mayChooseAnother ? "Choose Another Location" : ""},
            .escape = Answer::Second,
            .unattended = Answer::Second,
            .style = AlertStyle::Warning,
        });
        if (answer != Answer::First)
            return answer == Answer::Third ? SpaceCheck::ChooseAnother : SpaceCheck::GiveUp;
    }
    return SpaceCheck::Enough;
}

std::string AskImageToBurn(Messages& messages)
{
    if (messages.IsHidden()) {
        messages.Log("No image file was named.");
        return {};
    }
    FilePanel panel = MakeImagePanel("Select an ISO Image to burn", {});
    const std::optional<std::string> path = ShowOpenFileDialog(messages.Parent(), panel);
    if (path)
        kImageFolderSetting.Set(panel.folder);
    return path.value_or("");
}

bool AskImageFilePath(Messages& messages, std::string_view title, std::string& path)
{
    if (messages.IsHidden()) {
        messages.Log("No image file was named: give its path after -drive.");
        return false;
    }
    FilePanel panel = MakeImagePanel(title, GetDocumentsFolder());
    const std::optional<std::string> chosen = ShowSaveFileDialog(messages.Parent(), panel, path);
    // After a cancel `path` still holds the proposal, and the remembered folder is not changed.
    if (!chosen)
        return false;
    kImageFolderSetting.Set(panel.folder);
    path = *chosen;
    return true;
}

bool AskImageFileWithSpace(Messages& messages, std::string_view title, std::string& path, uint64_t bytes)
{
    while (AskImageFilePath(messages, title, path)) {
        // Only ChooseAnother goes round again, and the panel then proposes the path chosen last.
        // Giving up returns false just as a cancelled panel does, but `path` has by then been
        // overwritten with the choice.
        if (const SpaceCheck check = CheckFreeSpace(messages, true, bytes, GetFolderPath(path));
            check != SpaceCheck::ChooseAnother)
            return check == SpaceCheck::Enough;
    }
    return false;
}

} // namespace tolvane

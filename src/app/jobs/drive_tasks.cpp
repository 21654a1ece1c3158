/*
 * Helpers around the drives: they find the burners, explain names that match none, read a source
 * disc and save boot sectors. The tasks run through Messages, and their results are turned into an
 * error code or an empty optional.
 */
#include "app/jobs/drive_tasks.h"

#include "base/text.h"
#include "burn/device/burner_list.h"
#include "burn/jobs/disc_file_job.h"

#include <algorithm>

namespace tolvane {

void LocateBurners(Messages& messages)
{
    BurnerList& list = GetBurnerList();
    // The list counts as current only after a scan that ran to its end; a cancelled or failed one
    // leaves the flag false and logs no left out drives.
    list.current = messages.RunTask("Locating Burners",
                                    [&](LTaskContext& task) { return ScanBurnDrives(task, list); }) == TaskResult::Done;
    if (list.current)
        LogLeftOutDrives(messages, list.leftOut);
}

void LogLeftOutDrives(Messages& messages, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    std::vector<std::string> escaped;
    std::ranges::transform(names, std::back_inserter(escaped),
                           [&](const std::string& name) { return messages.Name(name); });
    messages.Log(FormatString("Only the first %d drives can be used. Left out: %s", kMaxBurners, Join(escaped, ", ")));
}

void ExplainUnknownDrive(Messages& messages, const std::string& name)
{
    if (const std::vector<std::string> leftOut = ListLeftOutDrives(); std::ranges::count(leftOut, name))
        LogLeftOutDrives(messages, leftOut);
}

// Undoes the joining of a bare name to the launch folder. With the launch folder /home/u,
// /home/u/sr0 becomes sr0, but /home/u/a/sr0 stays whole because a slash follows the folder.
std::string NameTargetAsGiven(const std::string& target, const std::string& launchFolder)
{
    const std::string inLaunchFolder =
        launchFolder.empty() || launchFolder.ends_with('/') ? launchFolder : launchFolder + "/";
    const bool wasRelative = !inLaunchFolder.empty() && target.starts_with(inLaunchFolder) &&
                             target.find('/', inLaunchFolder.size()) == std::string::npos;
    return wasRelative ? target.substr(inLaunchFolder.size()) : target;
}

void ExplainImageTarget(Messages& messages, const std::string& target, const std::string& launchFolder, bool written)
{
    const std::string path = NameTargetAsGiven(target, launchFolder);
    // A name without a stop or slash looks like a drive. Others, such as /dev/sr0, count only if
    // they match a known burner, regardless of case.
    bool likeDrive = path.find_first_of("./") == std::string::npos;
    for (int index = 0; index < int(kMaxBurners) && !likeDrive; ++index) {
        const std::string drive = GetBurnerNameByIndex(index);
        likeDrive = !drive.empty() && CompareNoCase(drive, path) == 0;
    }
    if (likeDrive && !written)
        messages.Log(FormatString("No drive is named %s.", EscapeName(path)));
    else if (likeDrive)
        messages.Log(FormatString("No drive is named %s, so the image file %s is written.", EscapeName(path),
                                  EscapeName(path.find('/') == std::string::npos ? "./" + path : path)));
}

// Returns nothing for a disc that cannot be used. A cancelled read stays silent, as the user knows
// of it; the other refusals show one error each. An empty copyProtected text lets protected discs
// through to the check for blank ones.
std::optional<DiscInfo> ReadSourceDisc(Messages& messages, int drive, const SourceRefusals& refusals)
{
    DiscInfo info(drive);
    const TaskResult result = messages.RunTimedTask("Getting Disc details", "",
                                                    [&](LTaskContext& task) { return GetDiscTrackInfo(task, info); });
    if (result == TaskResult::Cancelled)
        return std::nullopt;

    if (result == TaskResult::Failed)
        messages.ShowError(
            FormatBurnErrorLine(info.error.Failed() ? info.error.first : BurnErrorCodeData{BurnError::DiscUnreadable}));
    else if (info.mediaType == MediaType::NoDisc)
        messages.ShowError("There is no disc in the selected drive");
    else if (info.copyProtected && !refusals.copyProtected.empty())
        messages.ShowError(refusals.copyProtected);
    else if (info.blank)
        messages.ShowError(refusals.blank);
    else
        return info;
    return std::nullopt;
}

BurnErrorCode SaveBootSectors(Messages& messages, const std::string& path)
{
    DiscFileJob job(path);
    const TaskResult result =
        messages.RunTask("Create Boot Sector File", [&](LTaskContext& task) { return ExtractBootSectors(task, job); });
    return GetJobOutcome(result, job.error);
}

// A recorded error outranks the task result, so a job that was cancelled after an error still
// reports that error. Without one, Done gives the recorded success, and a failure that left no
// code becomes Unknown.
BurnErrorCode GetJobOutcome(TaskResult result, const BurnErrorCode& recorded)
{
    if (result == TaskResult::Done || recorded.Failed())
        return recorded;
    return result == TaskResult::Cancelled ? BurnError::Cancelled : BurnError::Unknown;
}

} // namespace tolvane

// Questions to the drives, each in a progress window: a drive that spins up takes seconds to answer.
#pragma once

#include "app/messages.h"
#include "burn/burn_error.h"
#include "burn/device/disc_info.h"

namespace tolvane {

// Scans into GetBurnerList().
void LocateBurners(Messages& messages);

// Says which drives are not used, if any are.
void LogLeftOutDrives(Messages& messages, const std::vector<std::string>& names);

// For a name that no recorder has: says so when it is one of the drives that are not used.
void ExplainUnknownDrive(Messages& messages, const std::string& name);

// A launch that handed its line over made a relative target absolute against its folder; this undoes that, so that
// messages name the target as the line gave it.
std::string NameTargetAsGiven(const std::string& target, const std::string& launchFolder);

// Drive names are matched exactly, so a drive's name mistyped is an image's path. One that looks like a drive's name
// rather than a file's is pointed out. A launch that handed its line over made the path absolute against its folder.
// Where no image is `written` (an audio CD's), the name is only said to be no drive's.
void ExplainImageTarget(Messages& messages, const std::string& path, const std::string& launchFolder,
                        bool written = true);

// What the user is told of a disc that is of no use as a source.
struct SourceRefusals {
    std::string_view blank;
    std::string_view copyProtected; // empty where such a disc will do
};

// Nothing when the drive has no disc that can be read; the user has then been told why.
std::optional<DiscInfo> ReadSourceDisc(Messages& messages, int drive, const SourceRefusals& refusals);

// Saves the boot image of the disc in the drive that the stored settings name.
BurnErrorCode SaveBootSectors(Messages& messages, const std::string& path);

// What a job came to. A task that was cancelled or failed is never a success, even if the job recorded no error.
BurnErrorCode GetJobOutcome(TaskResult result, const BurnErrorCode& recorded);

} // namespace tolvane

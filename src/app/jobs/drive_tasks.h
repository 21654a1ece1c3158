// Questions to the drives, each in a progress window: a drive that spins up takes seconds to answer.
#pragma once

#include "app/messages.h"
#include "burn/burn_error.h"
#include "burn/device/disc_info.h"

namespace tolvane {

// Scans into GetBurnerList().
void LocateBurners(Messages& messages);

// Nothing when the drive could not be asked.
std::optional<DiscInfo> ReadDiscInfo(Messages& messages, int drive);

// Saves the boot image of the disc in the drive that the stored settings name.
BurnErrorCode SaveBootSectors(Messages& messages, const std::string& path);

// What a job came to. A task that was cancelled or failed is never a success, even if the job recorded no error.
BurnErrorCode GetJobOutcome(TaskResult result, BurnErrorCode recorded);

} // namespace tolvane

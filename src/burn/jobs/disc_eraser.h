// Erasing and formatting, for the erase job and before a burn.
#pragma once

#include "burn/jobs/claimed_drive.h"

namespace tolvane {

// Quickly, or in full when the settings say so. Once a drive has begun to blank a disc, a cancel cannot stop it.
BurnErrorCode EraseDisc(ClaimedDrive& drive);

// Erases a used disc and formats one that needs it.
BurnErrorCode MakeDiscWritable(ClaimedDrive& drive);

} // namespace tolvane

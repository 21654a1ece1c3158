// The part of the data-disc job that needs a recorder.
#pragma once

#include "base/task_context.h"
#include "burn/compilation_type.h"
#include "burn/device/burn_settings.h"
#include "burn/fs/sector_source.h"

namespace tolvane {

// Checks drive and disc, erases if need be, writes, finalises, verifies and ejects, as the settings say.
// A cancel while verifying gives VerificationCancelled: the disc is then complete.
BurnErrorCode BurnImageToDrive(LTaskContext& task, SectorSource& image, CompilationType type,
                               const LDiskBurnSettings& settings);

} // namespace tolvane

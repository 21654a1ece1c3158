// The part of the data-disc job that needs a recorder.
#pragma once

#include "base/task_context.h"
#include "burn/compilation_type.h"
#include "burn/device/burn_settings.h"
#include "burn/fs/sector_source.h"
#include "burn/media_type.h"

#include <optional>

namespace tolvane {

// A burn past the capacity that its disc states, which Overburn allows on a CD.
struct Overburn {
    MediaType mediaType = MediaType::NoDisc;
    uint32_t sectors = 0;  // that were burned
    uint32_t capacity = 0; // that the disc states
};

// Checks drive and disc, erases if need be, writes, finalises, verifies and ejects, as the settings say.
// A cancel while verifying gives VerificationCancelled: the disc is then complete. `overburn`, when given, is set
// for a burn that went past the capacity that its disc states.
BurnErrorCode BurnImageToDrive(LTaskContext& task, SectorSource& image, CompilationType type,
                               const LDiskBurnSettings& settings, std::optional<Overburn>* overburn = nullptr);

} // namespace tolvane

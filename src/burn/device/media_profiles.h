// From MMC's profiles and features to our media types, and the way that each type is written.
#pragma once

#include "burn/device/burner_list.h"
#include "burn/device/mmc_queries.h"

namespace tolvane {

enum class RecordingMethod {
    None,
    Cd,            // Track-At-Once or Session-At-Once, as the write parameters say
    DiscAtOnce,    // DVD-R, -R DL and -RW: reserve the whole size, then write it
    DvdPlusR,      // write, close the track, finalise
    BluRayR,       // the same with another way of finalising
    DvdPlusRw,     // start a background format once, then overwrite
    FormattedOnce, // DVD-RAM and BD-RE: format once, then overwrite
};

std::optional<MediaType> GetMediaTypeOfProfile(uint16_t profile);
RecordingMethod GetRecordingMethod(MediaType type);

// Written in place, like a hard disk: it is never blanked, and the drive cannot tell what is in use.
bool IsOverwritable(MediaType type);

DriveCapabilities GetDriveCapabilities(const mmc::Configuration& configuration);

} // namespace tolvane

// From MMC's profiles and features to our media types, and the way that each type is written.
#pragma once

#include "burn/device/burner_list.h"
#include "burn/device/mmc_queries.h"

namespace tolvane {

enum class RecordingMethod {
    None,
    Cd,                  // Track-At-Once or Session-At-Once, as the write parameters say
    DiscAtOnce,          // DVD-R, -R DL and -RW: reserve the whole size, then write it
    DvdPlusR,            // write, close the track, finalise
    BluRayR,             // the same with another way of finalising
    DvdPlusRw,           // start a background format once, then overwrite
    FormattedOnce,       // DVD-RAM and BD-RE: format once, then overwrite
    RestrictedOverwrite, // a DVD-RW that has been formatted for overwriting: overwrite
};

std::optional<MediaType> GetMediaTypeOfProfile(uint16_t profile);
// A DVD-RW is written in either of two ways, so the way goes by the profile.
RecordingMethod GetRecordingMethodOfProfile(uint16_t profile);

// Written in place, like a hard disk: it is never blanked, and the drive cannot tell what is in use.
bool IsOverwritable(RecordingMethod method);

// What the drive writes, by the write bits of its features. DVD-RAM is known only with the disc loaded: the feature
// Random Writable of BD-RE and HD DVD-RAM writers is current with their own discs alone.
DriveCapabilities GetDriveCapabilities(const mmc::Configuration& configuration);

// For a drive from before GET CONFIGURATION. Its capabilities page knows neither the plus media nor Session-At-Once,
// so it writes CDs Track-At-Once.
DriveCapabilities GetDriveCapabilities(const mmc::WritableMedia& media);

// The profile that such a drive's disc would have: a DVD tells its kind, a CD whether it can be erased and whether it
// was made to be written.
uint16_t GetProfileOfDvd(const mmc::DvdPhysicalFormat& format);
uint16_t GetProfileOfCd(bool erasable, bool recordable);

} // namespace tolvane

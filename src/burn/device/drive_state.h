// Everything that the jobs need to know of a drive and its disc, from the answers to half a dozen commands.
#pragma once

#include "burn/device/media_profiles.h"

namespace tolvane {

struct DriveState {
    bool IsCd() const { return mediaType != MediaType::NoDisc && GetMediaTypeClass(mediaType) == MediaClass::Cd; }

    bool IsOverwritable() const { return tolvane::IsOverwritable(method); }

    DriveCapabilities capabilities;
    MediaType mediaType = MediaType::NoDisc;
    RecordingMethod method = RecordingMethod::None; // of the disc's profile
    bool blank = false;
    bool takesMoreAudio = false; // an audio CD whose only session is still open
    bool copyProtected = false;
    std::optional<bool> trayOpen; // when the drive tells
    uint32_t capacity = 0;        // in sectors; of a used rewritable disc, what it will hold once it is erased
    uint32_t used = 0;
    std::vector<mmc::TrackInformation> tracks;         // those that are recorded
    std::optional<mmc::FormatDescriptor> neededFormat; // what an overwritable disc needs before its first use
    std::optional<int32_t> leadInStart;                // of a recordable CD
};

// Waits for a disc that is spinning up. The capabilities are filled in even when there is no disc.
BurnErrorCode ReadDriveState(DriveConnection& drive, DriveState& state);

// The ATIP of a recordable CD, tried again when its read fails. Nothing when the drive refuses it or it keeps failing.
std::optional<mmc::Atip> AskAtip(DriveConnection& drive);

} // namespace tolvane

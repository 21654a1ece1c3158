// Questions about the disc in a drive.
#pragma once

#include "base/task_context.h"
#include "burn/burn_error.h"
#include "burn/device/burn_settings.h"
#include "burn/device/cd_text.h"
#include "burn/media_type.h"

namespace tolvane {

// Both sizes are in sectors. On a CD, 75 of them play for a second.
struct MediaSpace {
    MediaType mediaType = MediaType::NoDisc;
    uint32_t capacity = 0;
    uint32_t used = 0;
};

// Of the drive that the settings name. The outcome is NoDriveSelected, DriveGone, NoDisc, DiscUnreadable, Cancelled,
// AlreadyBurned (the figures are filled in all the same), or none for a blank disc or an unfinalised audio CD.
BurnErrorCode GetSelectedDriveMediaSpace(LTaskContext& task, MediaSpace& space);

struct DiscInfo {
    explicit DiscInfo(int drive = kImageFileDrive) : driveIndex(drive) {}
    void Clear(int drive) { *this = DiscInfo(drive); }

    // A language is a CD-TEXT language code. A text that the disc does not have is empty. Tracks count from 1.
    std::vector<uint8_t> GetCdTextLanguages() const;
    std::string GetCdTextAlbumTitle(uint8_t language) const;
    std::string GetCdTextAlbumPerformer(uint8_t language) const;
    std::string GetCdTextTrackTitle(int track, uint8_t language) const;
    std::string GetCdTextTrackPerformer(int track, uint8_t language) const;
    std::string GetCdTextGenre() const; // a disc has one genre for all its tracks

    int driveIndex;
    MediaType mediaType = MediaType::NoDisc;
    int trackCount = 0;
    int audioTrackCount = 0;
    bool hasDataTrack = false;
    bool copyProtected = false;
    bool blank = false;
    std::vector<CdText> cdText; // one for each language
    BurnErrorCode cdTextUnread; // why the disc's CD-TEXT, if it has any, could not be read
    std::string volumePath;     // where the disc is mounted; an audio CD never is (see audio_cd_source.h)
    BurnErrorCode error;        // why the disc could not be looked at
};

// Fills the record for its drive. Done also when there is no disc or the drive is kImageFileDrive; failed, with the
// record's error, when the drive or its disc cannot be asked.
TaskResult GetDiscTrackInfo(LTaskContext& task, DiscInfo& info);

} // namespace tolvane

// The job that writes an audio CD.
#pragma once

#include "burn/audio_cd_track.h"
#include "burn/burn_error.h"
#include "burn/device/burn_settings.h"
#include "burn/fs/file_system.h"

#include <vector>

namespace tolvane {

struct AudioCDBurnJob {
    // The children of the root are the tracks, in the order of their names. Each carries an LAudioCDTrack, by value,
    // as its source object. Nobody else may read the tracks' sound while the job runs.
    explicit AudioCDBurnJob(const LAbstractFileSystem& tree) : fileSystem(tree) {}

    void SetAlbum(std::string title, std::string performer = {})
    {
        albumTitle = std::move(title);
        albumPerformer = std::move(performer);
    }

    const LAbstractFileSystem& fileSystem;
    LDiskBurnSettings settings = LDiskBurnSettings::LoadDefault();
    bool normalize = true; // to the level that the setting "NormalizeLevel" asks for; a copy stays as its source is
    std::string albumTitle;
    std::string albumPerformer;
    std::string catalogue; // the thirteen digits of the disc's catalogue number, which a copy keeps; or none
    // When not empty, CD-TEXT that the drive cannot write fails the burn before anything is written, rather than being
    // left out: this says why it is needed.
    std::string cdTextRequiredBy;
    BurnErrorCode error;                 // the outcome
    std::vector<int> nearlySilentTracks; // by number: those that normalising raised by its largest gain only
    bool cdTextLeftOut = false;          // there was CD-TEXT, but the tracks were written one by one
    bool drivePauses = false;            // the pauses between the tracks are the drive's own two seconds
};

// The note of a lossy file that was burned although damage to it cost it some of its sound.
BurnErrorCodeData MakeConcealedDamageEntry(const std::string& path, int64_t lostMs);

// The failure of a lossless file whose sound fails the checks of its format, or ends before its stated length.
BurnErrorCode MakeDamagedSourceError(const std::string& path);

// Adds a node named after the number ("01") that carries the track.
void AddAudioCDTrack(LAbstractFileSystem& tree, int number, LAudioCDTrack track);

// The tracks of the tree, in the order of their numbers, as the job burns them.
std::vector<LAudioCDTrack> CollectTracks(const LAbstractFileSystem& tree);

TaskResult BurnAudioCD(LTaskContext& task, AudioCDBurnJob& job);

} // namespace tolvane

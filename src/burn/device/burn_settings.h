// What the user has chosen for burning: section "CDRecorder" of the settings.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

// The drive index that stands for no drive: the target is an image file.
inline constexpr int kImageFileDrive = 255;

inline constexpr double kMaximumSpeed = -1;

// The most copies that one burn makes.
inline constexpr int kMostCopies = 99;

struct LDiskBurnSettings {
    int drive = 0; // an index into the list of drives, or kImageFileDrive
    int copies = 1;
    double speed = kMaximumSpeed; // a multiple of the medium's 1x speed
    double audioPause = 2;        // seconds between tracks in Session-At-Once
    bool eraseRewritable = false; // erase a rewritable disc that is not blank, where otherwise it is refused
    bool fullErase = false;
    bool overburn = false;
    bool loadEject = true;
    bool verify = false;
    bool sessionAtOnce = false;
    bool cdText = true;   // only Session-At-Once can write it
    bool finalize = true; // audio CDs only: a data disc is always finalised
    bool bufferUnderRun = true;
    bool bootable = false;
    std::string bootableSectors; // the path of the boot image

    // A stored drive that is not attached is read as kImageFileDrive. Sends no command to any drive.
    void Load();
    void Save() const;
    static LDiskBurnSettings LoadDefault();
};

} // namespace tolvane

// The attached drives, what each can write, and what it holds. A drive's index is its place in the list.
#pragma once

#include "base/task_context.h"
#include "burn/media_type.h"
#include "platform/optical_drives.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

inline constexpr size_t kMaxBurners = 8;

struct DriveCapabilities {
    std::vector<MediaType> writableMedia;
    bool sessionAtOnce = false;

    bool CanWrite(MediaType type) const;
    bool CanWrite(MediaClass mediaClass) const;
    bool CanWriteAnything() const { return !writableMedia.empty(); }
};

// A drive that cannot write is listed too, and so is one that does not answer: it can write nothing and has no disc.
struct Burner {
    std::string name;
    std::string vendor;
    std::string product;
    DriveCapabilities capabilities;
    MediaType mediaType = MediaType::NoDisc;
    bool blank = false;
    bool takesMoreAudio = false;  // an audio CD that was left unfinalised
    std::vector<int> writeSpeeds; // for the loaded disc, in kB/s, fastest first; at most 21

    int MaxWriteSpeed() const { return writeSpeeds.empty() ? 0 : writeSpeeds.front(); }
};

struct BurnerList {
    std::vector<Burner> burners;
    std::vector<std::string> leftOut; // the names of the drives after the first kMaxBurners, which are not used
    bool current = false;             // kept by the windows: nothing has changed since the last scan
};

// The list that the windows share. Main thread only.
BurnerList& GetBurnerList();

// Leaves the list as it was unless the scan is done.
TaskResult ScanBurnDrives(LTaskContext& task, BurnerList& list);

// The names of the drives after the first kMaxBurners, as the system lists them now.
std::vector<std::string> ListLeftOutDrives();

// The 1x speed in kB/s.
int GetSpeedUnit(MediaClass mediaClass);

// These need no scan and send no command. A name that no drive has gives kImageFileDrive.
std::optional<OpticalDrive> CopyBurnerDeviceByIndex(int index);
std::string GetBurnerNameByIndex(int index);
int FindBurnerIndexByName(std::string_view name);

enum class TrayAction { Eject, Close };

// Returns when the tray has moved. False when there is no such drive or it refuses.
bool EjectOrCloseTray(int driveIndex, TrayAction action);

} // namespace tolvane

/*
 * Lists the attached drives and examines what each can write and holds. A scan opens the drives
 * one after the other on the drive thread and replaces the caller's list only when it has
 * succeeded. The lookups by index or name ask the system for its list afresh each time and cut it
 * to kMaxBurners as the scan does, so their indexes agree with a scan's while the attached drives
 * stay the same.
 */
#include "burn/device/burner_list.h"

#include "base/interruption.h"
#include "burn/device/burn_settings.h"
#include "burn/device/drive_state.h"
#include "burn/device/drive_thread.h"
#include "burn/device/mmc_actions.h"
#include "platform/media_watcher.h"

namespace tolvane {
namespace {

// The minimum matters: resizing a shorter list to kMaxBurners would add empty drives.
std::vector<OpticalDrive> ListDrives()
{
    std::vector<OpticalDrive> drives = ListOpticalDrives();
    drives.resize(std::min(drives.size(), kMaxBurners));
    return drives;
}

// Needs the list before it is cut, since the names are taken from index kMaxBurners on.
std::vector<std::string> NamesPastTheBurners(const std::vector<OpticalDrive>& drives)
{
    std::vector<std::string> names;
    for (size_t i = kMaxBurners; i < drives.size(); ++i)
        names.push_back(drives[i].name);
    return names;
}

// Returns what is known at the point where it stops: only the names if the drive does not open,
// and the capabilities as well if its state cannot be read.
Burner ExamineBurner(LTaskContext& task, const OpticalDrive& device)
{
    Burner burner{device.name, device.vendor, device.product};
    DriveConnection drive(task);
    if (drive.Open(device, DriveAccess::Shared).Failed())
        return burner;
    DriveState state;
    const bool hasDisc = !ReadDriveState(drive, state).Failed();
    burner.capabilities = state.capabilities;
    if (!hasDisc)
        return burner;
    burner.mediaType = state.mediaType;
    burner.blank = state.blank;
    burner.takesMoreAudio = state.takesMoreAudio;
    // Speeds are asked for only when the drive can write the loaded medium; otherwise the list
    // stays empty and MaxWriteSpeed gives 0.
    if (state.capabilities.CanWrite(state.mediaType))
        burner.writeSpeeds = mmc::GetWriteSpeeds(drive);
    return burner;
}

} // namespace

bool DriveCapabilities::CanWrite(MediaType type) const
{
    return std::ranges::count(writableMedia, type) > 0;
}

bool DriveCapabilities::CanWrite(MediaClass mediaClass) const
{
    return std::ranges::count(writableMedia, mediaClass, GetMediaTypeClass) > 0;
}

BurnerList& GetBurnerList()
{
    static BurnerList list;
    return list;
}

// The results gather in local lists, so a cancelled or failed scan leaves the caller's untouched.
// The flag `current` is not set here.
TaskResult ScanBurnDrives(LTaskContext& task, BurnerList& list)
{
    const DiskEventsPause pause;
    task.SetStatusText("Locating Burners");
    std::vector<Burner> burners;
    std::vector<std::string> leftOut;
    const BurnErrorCode outcome = RunOnDriveThread(task, [&](LTaskContext& scan) {
        std::vector<OpticalDrive> drives = ListOpticalDrives();
        // Must come before the resize, which drops the very drives that are named here.
        leftOut = NamesPastTheBurners(drives);
        drives.resize(std::min(drives.size(), kMaxBurners));
        for (const OpticalDrive& device : drives) {
            burners.push_back(ExamineBurner(scan, device));
            // Asked after each drive, so a cancel during the last one also discards the scan.
            if (scan.IsCancelled())
                return BurnError::Cancelled;
        }
        return BurnError::None;
    });
    if (!outcome.Failed()) {
        list.burners = std::move(burners);
        list.leftOut = std::move(leftOut);
    }
    return ToTaskResult(outcome);
}

// Classes other than CD and DVD share the last figure. At 4x, a DVD is written at 4 * 1385 = 5540
// kB/s.
int GetSpeedUnit(MediaClass mediaClass)
{
    if (mediaClass == MediaClass::Cd)
        return 177;
    return mediaClass == MediaClass::Dvd ? 1385 : 4495;
}

std::optional<OpticalDrive> CopyBurnerDeviceByIndex(int index)
{
    const std::vector<OpticalDrive> drives = ListDrives();
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && size_t(index) < drives.size() ? std::optional(drives[index]) : std::nullopt;
}

std::string GetBurnerNameByIndex(int index)
{
    return CopyBurnerDeviceByIndex(index).value_or(OpticalDrive()).name;
}

std::vector<std::string> ListLeftOutDrives()
{
    return NamesPastTheBurners(ListOpticalDrives());
}

// When two drives have the same name, the first is found.
int FindBurnerIndexByName(std::string_view name)
{
    const std::vector<OpticalDrive> drives = ListDrives();
    const auto found = std::ranges::find(drives, name, &OpticalDrive::name);
    return found != drives.end() ? int(found - drives.begin()) : kImageFileDrive;
}

// Ejecting asks for exclusive access, closing only for shared.
bool EjectOrCloseTray(int driveIndex, TrayAction action)
{
    const bool close = action == TrayAction::Close;
    LInterruptibleTaskContext task;
    DriveConnection drive(task);
    if (drive.Open(driveIndex, close ? DriveAccess::Shared : DriveAccess::Exclusive).Failed())
        return false;
    // A locked tray would refuse to open. The result of unlocking is not looked at; the move
    // itself decides what is returned.
    if (!close)
        mmc::LockTray(drive, false);
    return mmc::MoveTray(drive, close);
}

} // namespace tolvane

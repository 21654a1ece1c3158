#include "platform/optical_drives.h"

#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"
#include "platform/mounts.h"
#include "platform/sg_transport.h"
#include "platform/simulator/simulated_recorder.h"
#include "platform/udev_drives.h"

#include <cstdlib>
#include <set>

namespace tolvane {
namespace {

std::vector<OpticalDrive> ListSimulatedDrives(const std::string& folder)
{
    std::vector<OpticalDrive> drives;
    for (const std::string& name : LDirectoryIterator(folder)) {
        if (const std::string path = PathCombine(folder, name); IsFolder(path))
            drives.push_back({.vendor = "SIM", .product = name, .path = path, .simulated = true});
    }
    return drives;
}

void GiveUniqueNames(std::vector<OpticalDrive>& drives)
{
    std::set<std::string> taken;
    for (OpticalDrive& drive : drives) {
        const std::string model = drive.vendor + " " + drive.product;
        drive.name = model;
        for (int number = 2; !taken.insert(drive.name).second; ++number)
            drive.name = FormatString("%s (%d)", model, number);
    }
}

} // namespace

std::vector<OpticalDrive> ListOpticalDrives()
{
    const std::string folder = GetSimulatedDrivesFolder();
    std::vector<OpticalDrive> drives = folder.empty() ? ListUdevDrives() : ListSimulatedDrives(folder);
    GiveUniqueNames(drives);
    return drives;
}

OpenedDrive OpenOpticalDrive(const OpticalDrive& drive, DriveAccess access)
{
    return drive.simulated ? OpenSimulatedRecorder(drive.path, access) : OpenSgTransport(drive.path, access);
}

std::string GetMountedVolumePath(const OpticalDrive& drive)
{
    return drive.simulated ? std::string() : FindMountPoint(drive.path);
}

std::string GetSimulatedDrivesFolder()
{
    const char* folder = std::getenv("TOLVANE_RECORDERS");
    return folder ? folder : "";
}

} // namespace tolvane

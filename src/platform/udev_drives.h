// What libudev knows of the optical drives. It reads sysfs, so the list needs no udev daemon; events do.
#pragma once

#include "platform/optical_drives.h"

#include <memory>

struct udev_monitor;

namespace tolvane {

// By device number. The names are left to the caller.
std::vector<OpticalDrive> ListUdevDrives();

bool IsUdevRunning();

// Empty when udev has seen no disc in the drive; otherwise a text that changes with the disc's content.
std::string DescribeUdevMedium(const std::string& devicePath);

class BlockDeviceMonitor {
public:
    BlockDeviceMonitor();

    // Readable when something has happened to a block device; -1 when events cannot be had.
    int GetDescriptor() const;
    void DiscardEvents();

private:
    std::shared_ptr<udev_monitor> m_monitor;
};

} // namespace tolvane

// The mounted file system of a block device.
#pragma once

#include <string>

namespace tolvane {

// Empty when the device is not mounted.
std::string FindMountPoint(const std::string& devicePath);

// Through UDisks2, which lets a desktop user do it; without that service, as far as this process may. True when the
// device is not mounted afterwards.
bool UnmountDevice(const std::string& devicePath);

} // namespace tolvane

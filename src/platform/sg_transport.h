// Real drives, through the kernel's SG_IO pass-through on /dev/sr*.
#pragma once

#include "platform/optical_drives.h"

namespace tolvane {

// Needs no more rights than group cdrom has.
OpenedDrive OpenSgTransport(const std::string& devicePath, DriveAccess access);

} // namespace tolvane

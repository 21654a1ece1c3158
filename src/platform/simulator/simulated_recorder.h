// A recorder made of files, so that everything runs without hardware. It works on raw command bytes and is as strict
// as a drive. On purpose it shares no encoding with the burn engine: a misreading of MMC in one shows in the other.
#pragma once

#include "platform/optical_drives.h"

namespace tolvane {

OpenedDrive OpenSimulatedRecorder(const std::string& folder, DriveAccess access);

} // namespace tolvane

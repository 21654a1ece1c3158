// Keeps questions away from a drive that has a job: one stray command can break off a recording. O_EXCL alone stops
// only those who ask for it too. The lock is the one that udev heeds before it probes a device.
#pragma once

#include "platform/optical_drives.h"

namespace tolvane {

// Exclusive access keeps the lock until the descriptor is closed. Shared access only makes sure that no job has it.
bool LockDrive(int descriptor, DriveAccess access, int timeoutMs = 0);

} // namespace tolvane

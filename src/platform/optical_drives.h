// The machine's optical drives. When TOLVANE_RECORDERS names a folder, its simulated drives stand in for them.
#pragma once

#include "platform/scsi_transport.h"

#include <memory>
#include <string>
#include <vector>

namespace tolvane {

struct OpticalDrive {
    std::string name; // vendor and product; a second drive of the same model gets " (2)"
    std::string vendor;
    std::string product;
    std::string path; // the device node, or the folder of a simulated drive
    bool simulated = false;
};

// In an order that lasts while the same drives are attached. Sends no command.
std::vector<OpticalDrive> ListOpticalDrives();

enum class DriveAccess {
    Shared,    // for questions and for reading, beside a mounted file system but not beside a job
    Exclusive, // for a job: unmounts the disc and keeps everybody else out
};

enum class DriveOpenError { None, Gone, InUse, NotPermitted };

struct OpenedDrive {
    std::unique_ptr<ScsiTransport> transport;
    DriveOpenError error = DriveOpenError::None;
};

OpenedDrive OpenOpticalDrive(const OpticalDrive& drive, DriveAccess access);

// Where the disc in the drive is mounted; empty when it is not.
std::string GetMountedVolumePath(const OpticalDrive& drive);

// The folder of the simulated drives; empty when the real ones are in use.
std::string GetSimulatedDrivesFolder();

} // namespace tolvane

// The selected drive for the length of a job: nobody else can open it, and its tray is locked.
#pragma once

#include "burn/device/burn_settings.h"
#include "burn/device/drive_state.h"

namespace tolvane {

class ClaimedDrive {
public:
    ClaimedDrive(LTaskContext& task, const LDiskBurnSettings& settings);
    ~ClaimedDrive() { Release(); }

    // Opens the drive, closes its tray if the settings allow, and examines the disc.
    BurnErrorCode Claim();

    // Locks the tray and reads the state anew. Without a disc, the tray stays free.
    BurnErrorCode Examine();

    // Writing or formatting a DVD+RW can start its background format. A drive keeps its tray shut until that is
    // stopped, so it is stopped however the job ends.
    void NoteWriting();
    BurnErrorCode StopBackgroundFormat();

    void Eject();

    LTaskContext& Task() const { return m_task; }
    const LDiskBurnSettings& Settings() const { return m_settings; }
    DriveConnection& Connection() { return m_connection; }
    const DriveState& State() const { return m_state; }

private:
    void Release();

    LTaskContext& m_task;
    const LDiskBurnSettings& m_settings;
    DriveConnection m_connection;
    DriveState m_state;
    bool m_locked = false;
    bool m_mayBeFormatting = false;
};

} // namespace tolvane

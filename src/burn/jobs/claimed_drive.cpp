/*
 * Opens a drive exclusively, locks its tray once a disc is ready, and frees it at the end. Two
 * flags record what is still owed to the drive, an unlock and the stop of a background format.
 * Each is cleared as it is settled, so ejecting and then destroying the object repeats neither.
 */
#include "burn/jobs/claimed_drive.h"

#include "burn/device/media_profiles.h"
#include "burn/device/mmc_actions.h"

namespace tolvane {

ClaimedDrive::ClaimedDrive(LTaskContext& task, const LDiskBurnSettings& settings)
    : m_task(task), m_settings(settings), m_connection(task)
{}

BurnErrorCode ClaimedDrive::Claim()
{
    m_task.SetStatusText("Checking drive and media");
    if (BurnErrorCode error = m_connection.Open(m_settings.drive, DriveAccess::Exclusive); error.Failed())
        return error;
    BurnErrorCode error = Examine();
    // An empty tray that is shut is not moved again.
    if (error.Is(BurnError::NoDisc) && m_state.trayOpen != false && m_settings.loadEject &&
        mmc::MoveTray(m_connection, true))
        error = Examine();
    return error;
}

BurnErrorCode ClaimedDrive::Examine()
{
    if (!m_locked && mmc::TestUnitReady(m_connection)) {
        // Set whatever the lock command returns, so that Release always sends the matching unlock.
        m_locked = true;
        mmc::LockTray(m_connection, true);
    }
    return ReadDriveState(m_connection, m_state);
}

void ClaimedDrive::NoteWriting()
{
    m_mayBeFormatting = m_state.method == RecordingMethod::DvdPlusRw;
}

// The flag is cleared even when stopping fails, so only the first call can report the failure.
BurnErrorCode ClaimedDrive::StopBackgroundFormat()
{
    // Some drives object when there is nothing to stop.
    if (!std::exchange(m_mayBeFormatting, false) || mmc::Close(m_connection, mmc::CloseFunction::Session) ||
        m_connection.WasRefused())
        return {};
    return m_connection.Failure(BurnError::FinalizeFailed);
}

void ClaimedDrive::Eject()
{
    const DriveConnection::Commitment commitment(m_connection);
    // The tray cannot open while it is locked or a format is running.
    Release();
    mmc::MoveTray(m_connection, false);
}

void ClaimedDrive::Release()
{
    StopBackgroundFormat();
    const DriveConnection::Commitment commitment(m_connection);
    if (std::exchange(m_locked, false))
        mmc::LockTray(m_connection, false);
}

} // namespace tolvane

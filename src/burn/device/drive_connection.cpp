#include "burn/device/drive_connection.h"

#include "base/clock.h"
#include "burn/device/burn_settings.h"
#include "burn/device/burner_list.h"

#include <array>

namespace tolvane {
namespace {

constexpr int kMinuteMs = 60'000;

// Desktop services open a drive for a moment whenever a disc arrives.
constexpr int kOpenPatienceMs = 3000;
constexpr int kOpenPollMs = 100;

// How long a drive may go on finishing what it must not leave half done, once the job has been cancelled.
constexpr int kLastChanceMs = 5000;

constexpr int kMostUnitAttentions = 16;
constexpr int kMostUnitStarts = 64;
constexpr int kLongestPollMs = 250;
constexpr int kLongestWritePollMs = 16;  // a full buffer drains within a few tenths of a second
constexpr int kRemovalPatienceMs = 2000; // the system takes a device away within a few tenths of a second

// MMC-5 annex F.
constexpr uint8_t kAscNotReady = 0x04;
constexpr uint8_t kAscMediumMayHaveChanged = 0x28;
constexpr uint8_t kAscReset = 0x29; // power on, a bus or device reset
constexpr uint8_t kAscNoMedium = 0x3A;

// The commands that change what is on the disc (MMC-5 6.1): once one of them has been sent, a drive that goes away
// may leave a disc that is neither what it was nor what it was to become.
constexpr uint8_t kRecordingOpcodes[] = {
    0x04, // FORMAT UNIT
    0x2A, // WRITE (10)
    0x53, // RESERVE TRACK
    0x5B, // CLOSE TRACK/SESSION
    0xA1, // BLANK
    0xAA, // WRITE (12)
};

bool IsRecordingCommand(ByteSpan cdb)
{
    return !cdb.empty() && std::ranges::find(kRecordingOpcodes, cdb[0]) != std::end(kRecordingOpcodes);
}

// The drive has stopped its disc and waits for START STOP UNIT.
bool NeedsStarting(const ScsiSense& sense)
{
    return sense.key == SenseKey::NotReady && sense.asc == kAscNotReady && sense.ascq == 0x02;
}

bool IsSpinningUp(const ScsiSense& sense)
{
    return sense.key == SenseKey::NotReady && sense.asc == kAscNotReady && sense.ascq <= 0x01;
}

// Format, operation or long write in progress.
bool IsWorking(const ScsiSense& sense)
{
    return sense.key == SenseKey::NotReady && sense.asc == kAscNotReady &&
           (sense.ascq == 0x04 || sense.ascq == 0x07 || sense.ascq == 0x08);
}

int TimeoutMs(DriveRequest::Pace pace)
{
    switch (pace) {
    case DriveRequest::Pace::Quick:
        return kMinuteMs;
    case DriveRequest::Pace::Medium:
        return 10 * kMinuteMs;
    case DriveRequest::Pace::Long:
        break;
    }
    return 6 * 60 * kMinuteMs;
}

BurnError CodeOf(DriveOpenError error)
{
    if (error == DriveOpenError::InUse)
        return BurnError::DriveInUse;
    return error == DriveOpenError::NotPermitted ? BurnError::DriveAccessDenied : BurnError::DriveGone;
}

} // namespace

BurnErrorCode CancelledMidway()
{
    return {BurnError::Cancelled, "the disc may be unusable"};
}

BurnErrorCode DriveConnection::Open(int driveIndex, DriveAccess access)
{
    if (driveIndex == kImageFileDrive)
        return BurnError::NoDriveSelected;
    const std::optional<OpticalDrive> drive = CopyBurnerDeviceByIndex(driveIndex);
    return drive ? Open(*drive, access) : BurnError::DriveGone;
}

BurnErrorCode DriveConnection::Open(const OpticalDrive& drive, DriveAccess access)
{
    const Deadline deadline(kOpenPatienceMs);
    OpenedDrive opened = OpenOpticalDrive(drive, access);
    while (opened.error == DriveOpenError::InUse && !deadline.HasPassed()) {
        if (!Pause(kOpenPollMs))
            return BurnError::Cancelled;
        opened = OpenOpticalDrive(drive, access);
    }
    m_transport = std::move(opened.transport);
    m_result = {}; // a drive that was gone may be back
    return m_transport ? BurnErrorCode() : BurnErrorCode(CodeOf(opened.error), drive.name);
}

bool DriveConnection::Send(const DriveRequest& request)
{
    return Send(request, {});
}

bool DriveConnection::Send(const DriveRequest& request, const std::function<void(double)>& onProgress)
{
    m_commandName = request.name;
    if (Run(request, onProgress))
        return true;
    if (m_result.sense.deferred && !request.deferredFrom.empty())
        m_commandName = request.deferredFrom;
    return false;
}

bool DriveConnection::Run(const DriveRequest& request, const std::function<void(double)>& onProgress)
{
    m_interrupted = false;
    // A drive that has gone away is not asked again: it can only have become another device, or nothing at all.
    // So a job that did without an answer of its stops at its next command, and has not written.
    if (m_result.status == ScsiStatus::DeviceGone)
        return false;
    m_changedDisc = m_changedDisc || IsRecordingCommand(request.cdb);
    const int longestPollMs = request.toDrive.empty() ? kLongestPollMs : kLongestWritePollMs;
    const int64_t start = GetTimeMilliseconds();
    int attentions = 0;
    int starts = 0;
    for (int pollMs = 1;; pollMs = std::min(2 * pollMs, longestPollMs)) {
        m_result = m_transport->Execute({request.cdb, request.toDrive, request.fromDrive, TimeoutMs(request.pace)});
        if (m_result.status == ScsiStatus::CheckCondition && m_result.sense.key == SenseKey::RecoveredError)
            m_result.status = ScsiStatus::Good;
        if (m_result.status == ScsiStatus::TransportError && HasGoneAway())
            m_result.status = ScsiStatus::DeviceGone;
        if (m_result)
            return true;
        if (m_result.sense.key == SenseKey::UnitAttention) {
            m_sawDiscChange = m_sawDiscChange || m_result.sense.asc == kAscMediumMayHaveChanged;
            if (LostRecording() || ++attentions > kMostUnitAttentions)
                return false;
            continue;
        }
        if (NeedsStarting(m_result.sense) && ++starts <= kMostUnitStarts) {
            if (!StartUnit())
                return false;
            continue;
        }
        if (GetTimeMilliseconds() - start >= PatienceMs(request))
            return false;
        if (const std::optional<double> progress = onProgress ? AskProgress() : std::nullopt)
            onProgress(*progress);
        m_interrupted = !Pause(pollMs);
        if (m_interrupted)
            return false;
    }
}

// MMC-5 6.38: Start, without moving the tray. The command returns once the disc has spun up.
bool DriveConnection::StartUnit()
{
    constexpr uint8_t kStart = 0x01;
    const std::array<uint8_t, 6> startStopUnit = {0x1B, 0, 0, 0, kStart, 0};
    return bool(m_transport->Execute({startStopUnit, {}, {}, kMinuteMs}));
}

// A drive that is unplugged while a command is under way may leave the host to say only that the command failed; the
// commands after it tell whether the drive is still there. While the system removes the device it fails them alike,
// so one that fails so is sent again for a while.
bool DriveConnection::HasGoneAway()
{
    const std::array<uint8_t, 6> testUnitReady = {0x00, 0, 0, 0, 0, 0};
    const Deadline deadline(kRemovalPatienceMs);
    for (int pollMs = 1;; pollMs = std::min(2 * pollMs, kLongestPollMs)) {
        const ScsiStatus status = m_transport->Execute({testUnitReady, {}, {}, kMinuteMs}).status;
        if (status != ScsiStatus::TransportError || deadline.HasPassed())
            return status == ScsiStatus::DeviceGone;
        m_interrupted = !Pause(pollMs);
        if (m_interrupted)
            return false;
    }
}

bool DriveConnection::LostRecording() const
{
    const ScsiSense& sense = m_result.sense;
    return m_recording && sense.key == SenseKey::UnitAttention &&
           (sense.asc == kAscReset || sense.asc == kAscMediumMayHaveChanged);
}

int DriveConnection::PatienceMs(const DriveRequest& request) const
{
    const bool passing = m_result.status == ScsiStatus::Busy || IsSpinningUp(Sense()) || IsWorking(Sense());
    return passing ? TimeoutMs(request.pace) : 0;
}

bool DriveConnection::Pause(int milliseconds)
{
    if (!m_lastChance && !m_task.WaitForStop(milliseconds))
        return true;
    if (m_commitments == 0)
        return false;
    if (!m_lastChance)
        m_lastChance.emplace(kLastChanceMs);
    if (m_lastChance->HasPassed())
        return false;
    LSilentTaskContext().WaitForStop(m_lastChance->RemainingMs(milliseconds));
    return true;
}

std::optional<double> DriveConnection::AskProgress()
{
    std::array<uint8_t, 18> sense{};
    const std::array<uint8_t, 6> requestSense = {0x03, 0, 0, 0, sense.size(), 0};
    if (!m_transport->Execute({requestSense, {}, sense, kMinuteMs}))
        return std::nullopt;
    return ParseSenseProgress(sense);
}

bool DriveConnection::MayReadOnRetry() const
{
    if (WasRefused() || m_interrupted || m_result.status == ScsiStatus::DeviceGone)
        return false;
    return !(Sense().key == SenseKey::NotReady && Sense().asc == kAscNoMedium);
}

BurnErrorCode DriveConnection::Failure(BurnError code, std::string_view detail) const
{
    if (m_interrupted)
        return m_recording || m_lastChance ? CancelledMidway() : BurnError::Cancelled;
    if (m_result.status == ScsiStatus::DeviceGone)
        return {BurnError::DriveGone, m_changedDisc ? "the disc in it may be unusable" : "its disc was not written to"};

    std::string message = detail.empty() ? FormatString("%s failed", m_commandName) : std::string(detail);
    if (LostRecording()) {
        code = BurnError::WriteFailed;
        message += Sense().asc == kAscReset ? ": the drive was reset and lost what it had not yet written"
                                            : ": the disc may have been exchanged";
    }
    if (Sense().key == SenseKey::HardwareError)
        message += ": the drive reports a fault of its own";
    BurnErrorCode error(code, message);
    // A disc that is taken out once the drive has begun to write it is left as it was then.
    if (Sense().key == SenseKey::NotReady && Sense().asc == kAscNoMedium)
        error.Set(BurnError::NoDisc, m_changedDisc ? kDiscLeftMidwayText : std::string_view());
    else if (IsSpinningUp(Sense()) || IsWorking(Sense()) || m_result.status == ScsiStatus::Busy)
        error.Set(BurnError::DriveNotReady);
    error.first.senseKey = uint8_t(Sense().key);
    error.first.asc = Sense().asc;
    error.first.ascq = Sense().ascq;
    return error;
}

} // namespace tolvane

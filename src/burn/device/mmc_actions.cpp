#include "burn/device/mmc_actions.h"

#include "burn/device/cd_format.h"
#include "burn/device/cdb.h"

namespace tolvane::mmc {
namespace {

using Pace = DriveRequest::Pace;

constexpr uint8_t kWriteParametersPage = 0x05;
constexpr uint8_t kAscInvalidFieldInCdb = 0x24;

// A failure of the operation arrives as a deferred error of one of these commands (SPC-4 4.5.1); any other error is
// their own.
bool WaitUntilIdle(DriveConnection& drive, std::string_view operation, const ProgressHandler& onProgress)
{
    if (!drive.Send({.name = "TEST UNIT READY", .cdb = Cdb(0x00), .pace = Pace::Long, .deferredFrom = operation},
                    onProgress))
        return false;
    // A drive may pass TEST UNIT READY while it is still working, but not READ DISC INFORMATION.
    LByteBuffer answer(34);
    const Cdb readDiscInformation = Cdb(0x51).U16(7, answer.size());
    return drive.Send({"READ DISC INFORMATION", readDiscInformation, {}, answer, Pace::Long, operation}, onProgress) ||
           drive.WasRefused();
}

// Lets the command return at once and polls: a command that holds the bus for minutes also stalls the bus's other
// devices. Only a drive that cannot do that is waited for.
bool RunLongOperation(DriveConnection& drive, std::string_view name, const Cdb& cdb, uint8_t immediateBit,
                      const ProgressHandler& onProgress = {})
{
    const DriveConnection::Commitment commitment(drive);
    DriveRequest request{.name = name, .cdb = cdb, .pace = Pace::Long};
    request.cdb[1] |= immediateBit;
    if (!drive.Send(request)) {
        request.cdb = cdb;
        if (!drive.WasRefused() || drive.Sense().asc != kAscInvalidFieldInCdb || !drive.Send(request))
            return false;
    }
    return WaitUntilIdle(drive, name, onProgress);
}

// MMC-5 7.5. Everything that is not set here is zero, whatever another program has left in the page.
LByteBuffer MakeWriteParametersPage(size_t size, const WriteParameters& parameters)
{
    constexpr uint8_t kUnderRunFree = 0x40;
    constexpr uint8_t kTrackModes[] = {0, 4, 5}; // by TrackKind
    constexpr uint8_t kRawBlocks = 0;
    constexpr uint8_t kMode1Blocks = 8;
    ByteWriter out;
    out.U8(kWriteParametersPage);
    out.U8(size - 2);
    out.U8((parameters.underRunProtection ? kUnderRunFree : 0) | uint8_t(parameters.type));
    // The track mode of audio is the control nibble of its sub-channel Q.
    const uint8_t audioControl = parameters.track == TrackKind::CdAudio ? parameters.audioControl : 0;
    out.U8(kTrackModes[size_t(parameters.track)] | (audioControl & cd::kAudioControlBits));
    out.U8(parameters.track == TrackKind::CdAudio ? kRawBlocks : kMode1Blocks);
    out.PadTo(14);
    out.U16Be(cd::kPregap); // the pause before an audio track
    out.PadTo(size);
    return out.Take();
}

// A bridge may abort a command now and then. It may be sent once more if the drive has taken none of it, which
// the next writable address tells. An overwritable disc has none, and takes the sectors in place again.
bool MayWriteAgain(DriveConnection& drive, int32_t firstSector)
{
    if (drive.Sense().key != SenseKey::AbortedCommand)
        return false;
    const DriveConnection::KeptOutcome kept(drive);
    const std::optional<TrackInformation> open = ReadTrackInformation(drive, kInvisibleTrack);
    if (!open)
        return drive.WasRefused();
    return !open->nextWritable || *open->nextWritable == uint32_t(firstSector);
}

bool SelectModePage(DriveConnection& drive, ByteSpan page)
{
    constexpr uint8_t kPageFormat = 0x10;
    ByteWriter list;
    list.Zeros(8);
    list.Bytes(page);
    return drive.Send({"MODE SELECT", Cdb(0x55).U8(1, kPageFormat).U16(7, list.Size()), list.Data()});
}

} // namespace

bool MoveTray(DriveConnection& drive, bool close)
{
    constexpr uint8_t kLoadEject = 0x02;
    return drive.Send({"START STOP UNIT", Cdb(0x1B).U8(4, kLoadEject | uint8_t{close})});
}

bool LockTray(DriveConnection& drive, bool lock)
{
    return drive.Send({"PREVENT ALLOW MEDIUM REMOVAL", Cdb(0x1E).U8(4, lock)});
}

bool SetCdSpeed(DriveConnection& drive, std::optional<int> writeSpeed)
{
    constexpr int kFastest = 0xFFFF;
    const int speed = std::min(writeSpeed.value_or(kFastest), kFastest);
    return drive.Send({"SET CD SPEED", Cdb(0xBB).U16(2, kFastest).U16(4, speed)});
}

// MMC-5 6.39.2.1: a speed is an amount and the time for it.
bool SetStreaming(DriveConnection& drive, int writeSpeed, uint32_t capacity)
{
    constexpr uint32_t kSecondMs = 1000;
    constexpr uint32_t kFasterThanAnyDrive = 0x10000000;
    ByteWriter descriptor;
    descriptor.Zeros(4);
    descriptor.U32Be(0);
    descriptor.U32Be(capacity - 1);
    descriptor.U32Be(kFasterThanAnyDrive);
    descriptor.U32Be(kSecondMs);
    descriptor.U32Be(uint32_t(writeSpeed));
    descriptor.U32Be(kSecondMs);
    return drive.Send({"SET STREAMING", Cdb(0xB6).U16(9, descriptor.Size()), descriptor.Data()});
}

bool SetWriteParameters(DriveConnection& drive, const WriteParameters& parameters)
{
    // The page must go back with the length that the drive gives it.
    const std::optional<LByteBuffer> current = ReadModePage(drive, kWriteParametersPage);
    if (!current)
        return false;
    if (SelectModePage(drive, MakeWriteParametersPage(current->size(), parameters)))
        return true;
    WriteParameters unprotected = parameters;
    unprotected.underRunProtection = false;
    return parameters.underRunProtection && drive.WasRefused() &&
           SelectModePage(drive, MakeWriteParametersPage(current->size(), unprotected));
}

bool SendCueSheet(DriveConnection& drive, ByteSpan cueSheet)
{
    return drive.Send({"SEND CUE SHEET", Cdb(0x5D).U24(6, cueSheet.size()), cueSheet, {}, Pace::Medium});
}

bool ReserveTrack(DriveConnection& drive, uint32_t sectors)
{
    return drive.Send({.name = "RESERVE TRACK", .cdb = Cdb(0x53).U32(5, sectors), .pace = Pace::Medium});
}

WriteOutcome Write(DriveConnection& drive, int32_t firstSector, ByteSpan data, size_t sectorSize)
{
    while (!data.empty()) {
        const size_t count = std::min(data.size(), kLongestTransfer) / sectorSize;
        const DriveRequest request{"WRITE",
                                   Cdb(0x2A).U32(2, uint32_t(firstSector)).U16(7, count),
                                   data.first(count * sectorSize),
                                   {},
                                   Pace::Medium};
        if (!drive.Send(request) && !(MayWriteAgain(drive, firstSector) && drive.Send(request)))
            return {.written = false, .failedSector = firstSector};
        drive.SetRecording(true);
        data = data.subspan(count * sectorSize);
        firstSector += int32_t(count);
    }
    return {};
}

bool SynchronizeCache(DriveConnection& drive)
{
    return RunLongOperation(drive, "SYNCHRONIZE CACHE", Cdb(0x35), 0x02);
}

bool Close(DriveConnection& drive, CloseFunction function, int track)
{
    return RunLongOperation(drive, "CLOSE TRACK/SESSION", Cdb(0x5B).U8(2, uint8_t(function)).U16(4, track), 0x01);
}

bool Blank(DriveConnection& drive, bool full, const ProgressHandler& onProgress)
{
    constexpr uint8_t kWholeDisc = 0;
    constexpr uint8_t kMinimally = 1;
    return RunLongOperation(drive, "BLANK", Cdb(0xA1).U8(1, full ? kWholeDisc : kMinimally), 0x10, onProgress);
}

// MMC-5 6.4.3.
bool Format(DriveConnection& drive, const FormatDescriptor& format, const ProgressHandler& onProgress)
{
    constexpr std::string_view kName = "FORMAT UNIT";
    constexpr uint8_t kWithParameterList = 0x11;
    constexpr uint16_t kImmediate = 0x0002;
    ByteWriter list;
    list.U16Be(kImmediate);
    list.U16Be(8); // the length of the descriptor
    list.U32Be(format.sectors);
    list.U8(format.type << 2);
    list.U24Be(format.parameter);
    const DriveConnection::Commitment commitment(drive);
    return drive.Send({kName, Cdb(0x04).U8(1, kWithParameterList), list.Data(), {}, Pace::Long}) &&
           WaitUntilIdle(drive, kName, onProgress);
}

} // namespace tolvane::mmc

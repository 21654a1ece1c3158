// The MMC commands that change a drive or a disc. After false, the connection tells why.
#pragma once

#include "burn/device/mmc_queries.h"

namespace tolvane::mmc {

enum class WriteType { TrackAtOnce = 1, SessionAtOnce = 2 }; // on a DVD, the second is Disc-At-Once
enum class TrackKind { CdAudio, CdData, DvdData };

struct WriteParameters {
    WriteType type = WriteType::TrackAtOnce;
    TrackKind track = TrackKind::CdData;
    bool underRunProtection = true;
    uint8_t audioControl = 0; // the control bits of the audio track to come (cd::kAudioControlBits)
};

enum class CloseFunction {
    Track = 1,
    Session = 2, // on a DVD+RW: stop the background format so that players can read the disc
    FinalizeWithMinimalRadius = 5,
    Finalize = 6,
};

using ProgressHandler = std::function<void(double)>;

bool MoveTray(DriveConnection& drive, bool close);
bool LockTray(DriveConnection& drive, bool lock);

// Speeds are in kB/s. Reading stays at full speed.
bool SetCdSpeed(DriveConnection& drive, std::optional<int> writeSpeed);
bool SetStreaming(DriveConnection& drive, int writeSpeed, uint32_t capacity);

// When its session is closed, a disc written with these takes no other.
bool SetWriteParameters(DriveConnection& drive, const WriteParameters& parameters);

bool SendCueSheet(DriveConnection& drive, ByteSpan cueSheet);
bool ReserveTrack(DriveConnection& drive, uint32_t sectors);

// How far a write came. The drive says only that a command failed, so the failure is placed at that command's first
// sector: all before it are written.
struct WriteOutcome {
    bool written = true;
    int32_t failedSector = 0;

    explicit operator bool() const { return written; }
};

// Any number of sectors. Those of a CD's lead-in and first pregap have negative addresses. From the first sector that
// the drive takes, the connection counts as recording.
WriteOutcome Write(DriveConnection& drive, int32_t firstSector, ByteSpan data, size_t sectorSize);

// A drive cannot be stopped in these, so they return when it has finished, whether or not the task is cancelled.
bool SynchronizeCache(DriveConnection& drive);
bool Close(DriveConnection& drive, CloseFunction function, int track = 0);
bool Blank(DriveConnection& drive, bool full, const ProgressHandler& onProgress);
bool Format(DriveConnection& drive, const FormatDescriptor& format, const ProgressHandler& onProgress);

} // namespace tolvane::mmc

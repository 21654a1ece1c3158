// The folder that stands for one simulated drive. docs/recorders.md describes its files.
#pragma once

#include "base/path.h"
#include "platform/scsi_transport.h"

#include <string>

namespace tolvane::simulator {

inline constexpr std::string_view kMediaFile = "media";
inline constexpr std::string_view kCapacityFile = "capacity";
inline constexpr std::string_view kWritesFile = "writes";
inline constexpr std::string_view kFaultsFile = "faults";
inline constexpr std::string_view kLogFile = "commands.log";
inline constexpr std::string_view kDataFile = "disc.iso";
inline constexpr std::string_view kAudioFile = "disc.bin";
inline constexpr std::string_view kCueFile = "disc.cue";
inline constexpr std::string_view kCdTextFile = "disc.cdt";

// These say something by being there.
inline constexpr std::string_view kUnfinishedMark = "disc.unfinished";
inline constexpr std::string_view kFormattedMark = "disc.formatted";
inline constexpr std::string_view kProtectedMark = "disc.protected";
inline constexpr std::string_view kDataAfterMusicMark = "disc.extra"; // the data is a second session, after the music
inline constexpr std::string_view kEjectedMark = "ejected";
inline constexpr std::string_view kLockedMark = "locked";

struct Fault {
    enum class Kind { Sense, Vanish, Drop, FlipByte };

    Kind kind = Kind::Sense;
    ScsiSense sense;
    int laterFailures = 0; // of a drop: the commands after it that fail alike, as while the host removes the drive
};

class DriveFolder {
public:
    explicit DriveFolder(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }
    std::string PathOf(std::string_view file) const { return PathCombine(m_path, file); }
    bool Has(std::string_view file) const;
    std::string ReadText(std::string_view file) const;
    bool SetMark(std::string_view mark, bool present) const;

    // Writing the file "media" puts a disc in and closes the tray.
    bool IsTrayOpen() const;
    bool SetTrayOpen(bool open) const;

    // Empty without a disc in the closed tray; otherwise a text that changes when the disc is exchanged.
    std::string DescribeLoadedDisc() const;

    // What is to go wrong with the command of this operation code that is sent as the nth, counted from 1.
    std::optional<Fault> FindFault(uint8_t opcode, int nth) const;

private:
    std::string MediaStamp() const;

    std::string m_path;
};

} // namespace tolvane::simulator

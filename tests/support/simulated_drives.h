// Simulated recorders for tests:
//
//     test::SimulatedDrive drive("A", "DVD+R"); // named "SIM A"; drives are indexed in the order of their names
//     ... burn ...
//     RunTool({"isoinfo", "-f", "-i", drive.PathOf("disc.iso")});
#pragma once

#include "base/bytes.h"
#include "base/text.h"
#include "platform/scsi_transport.h"

namespace tolvane::test {

// Sets TOLVANE_RECORDERS, for this process and its children, so make it before anything that starts a thread.
class SimulatedDrive {
public:
    // With a blank disc of that kind, or an empty tray.
    explicit SimulatedDrive(std::string_view name = "A", std::string_view media = {});
    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;
    // Unplugs the drive.
    ~SimulatedDrive();

    std::string Name() const { return "SIM " + m_name; }
    std::string PathOf(std::string_view file) const;

    // These exchange the disc and close the tray. A capacity is in sectors; 0 is the usual one.
    void InsertBlank(std::string_view media, int capacity = 0);
    void InsertImage(std::string_view media, const std::string& imagePath);
    // Each track is 16-bit little-endian stereo, a whole number of 2352-byte sectors. The first `pauses[i]` sectors
    // of track i are the pause before it (index 00); the first track's is the part past the usual two seconds.
    // `flags[i]` are those of track i, as a cue sheet writes them: "PRE", "DCP" and "4CH", parted by blanks.
    void InsertAudioCd(const std::vector<LByteBuffer>& tracks, const std::vector<int>& pauses = {},
                       const LStringList& flags = {});
    // With InsertAudioCd and a "disc.iso": the data is a second session after the music, not the first track. Its
    // image must be made for the sector that follows the music by 11,400 (genisoimage -C 0,START).
    void PutDataAfterMusic();
    void RemoveDisc();

    // A job ejects its disc unless the settings say otherwise.
    bool IsTrayOpen() const;
    void CloseTray();
    bool IsLocked() const;

    void MarkCopyProtected();
    // Any of "CD", "DVD" and "BD"; none for a drive that only reads.
    void LimitWriting(std::string_view mediaClasses);

    // Commands of one operation code are counted from 1, anew for each job or query. A count of 0 means for good.
    static constexpr uint8_t kRead = 0x28;
    static constexpr uint8_t kWrite = 0x2A;
    void Fail(uint8_t opcode, int nth, ScsiSense sense, int count = 0);
    void Vanish(uint8_t opcode, int nth);
    // Unplugs the drive while that command is under way: the host tells only that it failed, and as much of the
    // `laterFailures` commands after it, before it tells that the drive is gone.
    void Drop(uint8_t opcode, int nth, int laterFailures = 0);
    void FlipByte(uint8_t opcode, int nth);
    // The drive answers "long write in progress" until ClearFaults(): the job waits there and can be cancelled.
    void Stall(uint8_t opcode, int nth);
    bool HasStalled() const;
    void ClearFaults();

    // The lines of the log that begin with the text, such as "WRITE:".
    LStringList Commands(std::string_view prefix = {}) const;
    // Whether any command has tried to write, erase or format.
    bool WasAskedToRecord() const;
    void ClearCommands();

private:
    void AddFault(uint8_t opcode, int nth, int count, std::string_view action);
    void Put(std::string_view file, std::string_view content);

    std::string m_name;
    std::string m_folder;
    std::string m_faults;
};

} // namespace tolvane::test

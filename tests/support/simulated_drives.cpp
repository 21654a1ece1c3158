/*
 * Represents each drive as a folder whose small files hold the disc, the drive's limits and the
 * faults to come. The methods that set something up write or delete such files; those that observe
 * look for "ejected" and "locked" or read the command log, none of which this code writes. Only
 * the list of faults is also kept in memory, because its file is written whole each time.
 * Inserting a disc clears the one before, so marks on a disc must follow its insertion.
 */
#include "tests/support/simulated_drives.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"
#include "tests/support/files.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tolvane::test {

SimulatedDrive::SimulatedDrive(std::string_view name, std::string_view media)
    : m_name(name), m_folder(PathCombine(TestPath("recorders"), name))
{
    EXPECT_TRUE(CreateFolderRecursive(m_folder));
    // All drives share this parent folder, so a second drive sets the same value again.
    setenv("TOLVANE_RECORDERS", TestPath("recorders").c_str(), 1);
    if (!media.empty())
        InsertBlank(media);
}

SimulatedDrive::~SimulatedDrive()
{
    DeleteFolderTree(m_folder);
}

std::string SimulatedDrive::PathOf(std::string_view file) const
{
    return PathCombine(m_folder, file);
}

void SimulatedDrive::Put(std::string_view file, std::string_view content)
{
    EXPECT_TRUE(WriteWholeFile(PathOf(file), content));
}

void SimulatedDrive::InsertBlank(std::string_view media, int capacity)
{
    // This also deletes an earlier "capacity", without which a capacity of 0 would keep the last
    // disc's size.
    RemoveDisc();
    if (capacity > 0)
        Put("capacity", IntToString(capacity));
    Put("media", media);
}

void SimulatedDrive::InsertImage(std::string_view media, const std::string& imagePath)
{
    RemoveDisc();
    EXPECT_TRUE(CopyFileReplacing(imagePath, PathOf("disc.iso")));
    Put("media", media);
}

void SimulatedDrive::InsertAudioCd(const std::vector<LByteBuffer>& tracks, const std::vector<int>& pauses,
                                   const LStringList& flags)
{
    RemoveDisc();
    // There are 75 sectors to a second: sector 4580 is 61 seconds and 5 sectors, written 01:01:05.
    const auto time = [](size_t sector) {
        return FormatString("%02d:%02d:%02d", sector / 75 / 60, sector / 75 % 60, sector % 75);
    };
    std::string sound;
    std::string cue = "FILE \"disc.bin\" BINARY\n";
    for (size_t i = 0; i < tracks.size(); ++i) {
        // The track starts where the sound so far ends. Its pause is part of its own data, so
        // nothing is padded: after 300 sectors, a pause of 150 puts INDEX 00 at 00:04:00 and INDEX
        // 01 at 00:06:00.
        const size_t sector = sound.size() / 2352;
        const size_t pause = i < pauses.size() ? size_t(pauses[i]) : 0;
        cue += FormatString("  TRACK %02d AUDIO\n", i + 1);
        if (i < flags.size() && !flags[i].empty())
            cue += FormatString("    FLAGS %s\n", flags[i]);
        if (pause > 0)
            cue += FormatString("    INDEX 00 %s\n", time(sector));
        cue += FormatString("    INDEX 01 %s\n", time(sector + pause));
        sound += AsText(tracks[i]);
    }
    Put("disc.bin", sound);
    Put("disc.cue", cue);
    Put("media", "CD-ROM");
}

void SimulatedDrive::PutDataAfterMusic()
{
    // The name matches "disc.*", so this must come after InsertAudioCd, which would delete it.
    Put("disc.extra", "");
}

void SimulatedDrive::RemoveDisc()
{
    for (const char* file : {"media", "capacity", "ejected"})
        DeleteFile(PathOf(file));
    // The pattern takes images, cue sheets and marks such as "disc.protected" together. "writes"
    // and "faults" stay, as they belong to the drive and not to the disc.
    for (const std::string& file : LDirectoryIterator(m_folder, "disc.*"))
        DeleteFile(PathOf(file));
}

bool SimulatedDrive::IsTrayOpen() const
{
    return FileExists(PathOf("ejected"));
}

void SimulatedDrive::CloseTray()
{
    DeleteFile(PathOf("ejected"));
}

bool SimulatedDrive::IsLocked() const
{
    return FileExists(PathOf("locked"));
}

void SimulatedDrive::MarkCopyProtected()
{
    Put("disc.protected", "");
}

void SimulatedDrive::LimitWriting(std::string_view mediaClasses)
{
    Put("writes", mediaClasses);
}

void SimulatedDrive::AddFault(uint8_t opcode, int nth, int count, std::string_view action)
{
    // Faults add up, one to a line: Vanish(kRead, 2) gives "28 2 0 vanish", and Drop(kWrite, 5, 2)
    // gives "2a 5 1 drop 2".
    m_faults += FormatString("%02x %d %d %s\n", opcode, nth, count, action);
    Put("faults", m_faults);
}

void SimulatedDrive::Fail(uint8_t opcode, int nth, ScsiSense sense, int count)
{
    AddFault(
        opcode, nth, count,
        FormatString("sense %02x %02x %02x%s", sense.key, sense.asc, sense.ascq, sense.deferred ? " deferred" : ""));
}

void SimulatedDrive::Vanish(uint8_t opcode, int nth)
{
    AddFault(opcode, nth, 0, "vanish");
}

void SimulatedDrive::Drop(uint8_t opcode, int nth, int laterFailures)
{
    AddFault(opcode, nth, 1, laterFailures > 0 ? FormatString("drop %d", laterFailures) : std::string("drop"));
}

void SimulatedDrive::FlipByte(uint8_t opcode, int nth)
{
    AddFault(opcode, nth, 1, "flip");
}

void SimulatedDrive::Stall(uint8_t opcode, int nth)
{
    // The count is left at 0, so the answer repeats until the faults are cleared.
    Fail(opcode, nth, {SenseKey::NotReady, 0x04, 0x08});
}

bool SimulatedDrive::HasStalled() const
{
    // These are the key and the two codes that Stall() sets, as they stand at the end of a log
    // line.
    return std::ranges::any_of(Commands(), [](const std::string& line) { return line.ends_with("02/04/08"); });
}

void SimulatedDrive::ClearFaults()
{
    m_faults.clear();
    DeleteFile(PathOf("faults"));
}

LStringList SimulatedDrive::Commands(std::string_view prefix) const
{
    // A log that cannot be read counts as empty, as it does after ClearCommands().
    const std::string log = ReadTextFileUtf8(PathOf("commands.log")).value_or("");
    LStringList lines;
    for (const std::string_view line : SplitLines(log)) {
        if (!line.empty() && line.starts_with(prefix))
            lines.emplace_back(line);
    }
    return lines;
}

bool SimulatedDrive::WasAskedToRecord() const
{
    // The names are matched as beginnings of lines, so longer names that start with one of them
    // count as well.
    return std::ranges::any_of(std::array{"WRITE", "RESERVE TRACK", "BLANK", "FORMAT UNIT", "CLOSE"},
                               [this](const char* name) { return !Commands(name).empty(); });
}

void SimulatedDrive::ClearCommands()
{
    DeleteFile(PathOf("commands.log"));
}

} // namespace tolvane::test

/*
 * Answers questions about a simulated drive from the files in its folder, which are read anew at
 * each call; the object itself holds only the path. Tray and disc both rest on MediaStamp, which
 * identifies the present state of the media file. An eject records that stamp, and the tray counts
 * as open only while the record still matches. FindFault takes the first line of the faults file
 * that fits a command.
 */
#include "platform/simulator/drive_folder.h"

#include "base/file.h"
#include "base/file_system.h"
#include "base/format.h"

#include <sys/stat.h>

namespace tolvane::simulator {

bool DriveFolder::Has(std::string_view file) const
{
    return FileExists(PathOf(file));
}

std::string DriveFolder::ReadText(std::string_view file) const
{
    return std::string(Trim(ReadTextFileUtf8(PathOf(file)).value_or("")));
}

bool DriveFolder::SetMark(std::string_view mark, bool present) const
{
    return present ? FileWriter(PathOf(mark)).Close() : DeleteFile(PathOf(mark));
}

bool DriveFolder::IsTrayOpen() const
{
    // An empty drive has an empty stamp, and a missing file also reads as empty text, so without
    // the test for the mark an empty drive would always seem open.
    return Has(kEjectedMark) && ReadText(kEjectedMark) == MediaStamp();
}

bool DriveFolder::SetTrayOpen(bool open) const
{
    return open ? WriteWholeFile(PathOf(kEjectedMark), MediaStamp()) : DeleteFile(PathOf(kEjectedMark));
}

std::string DriveFolder::DescribeLoadedDisc() const
{
    return IsTrayOpen() ? std::string() : MediaStamp();
}

std::string DriveFolder::MediaStamp() const
{
    struct stat status {};
    if (stat(PathOf(kMediaFile).c_str(), &status) != 0 || status.st_size == 0)
        return {};
    // Replacing the file changes the inode and rewriting it changes the time, so a disc of the
    // same kind still gets a new stamp.
    return FormatString("%u %d.%09d", status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

std::optional<Fault> DriveFolder::FindFault(uint8_t opcode, int nth) const
{
    const std::string text = ReadText(kFaultsFile);
    for (const std::string_view line : SplitLines(text)) {
        const std::vector<std::string_view> words = Split(line, ' ');
        if (words.size() < 4 || ParseHex(words[0]) != opcode)
            continue;
        const int first = ParseInt(words[1]);
        const int count = ParseInt(words[2]);
        // A count of 0 sets no end. With first 3 and count 2 the third and fourth commands are
        // hit; for the fifth, 5 - 3 reaches the count.
        if (nth < first || (count > 0 && nth - first >= count))
            continue;
        if (words[3] == "vanish")
            return Fault{Fault::Kind::Vanish};
        if (words[3] == "drop" && words.size() <= 5)
            return Fault{.kind = Fault::Kind::Drop, .laterFailures = words.size() == 5 ? ParseInt(words[4]) : 0};
        if (words[3] == "flip")
            return Fault{Fault::Kind::FlipByte};
        if (words[3] == "sense" && (words.size() == 7 || (words.size() == 8 && words[7] == "deferred"))) {
            const auto byteAt = [&](size_t word) { return uint8_t(ParseHex(words[word])); };
            return Fault{Fault::Kind::Sense, {SenseKey(byteAt(4)), byteAt(5), byteAt(6), words.size() == 8}};
        }
    }
    return std::nullopt;
}

} // namespace tolvane::simulator

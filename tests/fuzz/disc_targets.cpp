/*
 * Feeds fuzz input to the code that queries disc drives and to the code that reads or lays out
 * disc images. Some targets pass the bytes straight to a parser, while the image targets need a
 * path and so go through FileTarget. For drive-replies the input is a script: QueryDrive sends its
 * commands through a DriveConnection, and ScriptedDrive answers them from the bytes in order.
 */
#include "burn/device/cd_text.h"
#include "burn/device/drive_state.h"
#include "burn/fs/disc_image.h"
#include "burn/fs/disc_image_reader.h"
#include "burn/fs/el_torito.h"
#include "platform/simulator/session_plan.h"
#include "tests/fuzz/fuzz_target.h"

namespace tolvane::fuzz {
namespace {

// Answers each command with the next stretch of the input: a length and that many bytes, or 0xFF for a refusal.
class ScriptedDrive : public ScsiTransport {
public:
    explicit ScriptedDrive(ByteSpan script) : m_script(script) {}

    ScsiResult Execute(const ScsiCommand& command) override
    {
        // With the script 02 41 42 FF, the first command gets the two bytes 41 42 and the second
        // is refused.
        const size_t length = m_script.U8();
        if (length == 0xFF)
            return {.status = ScsiStatus::CheckCondition, .sense = {SenseKey::IllegalRequest}};
        const ByteSpan reply = m_script.Bytes(length);
        // A reply longer than the command's buffer is cut to fit, yet its whole length is
        // consumed, so the next command still starts at a length byte.
        const size_t count = std::min(reply.size(), command.fromDrive.size());
        std::copy_n(reply.begin(), count, command.fromDrive.begin());
        return {.status = m_script.Ok() ? ScsiStatus::Good : ScsiStatus::DeviceGone, .transferred = count};
    }

private:
    ByteReader m_script;
};

void QueryDrive(ByteSpan input)
{
    ParseSense(input);
    ParseSenseProgress(input);

    LSilentTaskContext task;
    // All queries below draw on one script, so their order decides which bytes each one gets.
    DriveConnection drive(task, std::make_unique<ScriptedDrive>(input));
    DriveState state;
    std::ignore = ReadDriveState(drive, state);
    mmc::IsDiscPresent(drive);
    mmc::GetWriteSpeeds(drive);
    mmc::ReadToc(drive);
    mmc::ReadModePage(drive, 5);
    DecodeCdText(mmc::ReadCdTextPacks(drive).value_or(LByteBuffer()));
}

void ReadDiscImage(const std::string& path)
{
    LDiscImageReader(path).GetVolumeLabel();
    if (const OpenedSectorSource image = OpenImageFile(path); image.source)
        FindBootImage(*image.source);
}

// Laying out an image reads the user's boot image and the addresses in a VIDEO_TS folder.
void LayOutImages(const std::string& path)
{
    LSilentTaskContext task;
    LAbstractFileSystem tree("FUZZ");
    LFileSystemNode& folder = *tree.GetRoot().AddFolder("VIDEO_TS", 0);
    // Every name stands for the same input file, so the same bytes are met in each role.
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"})
        folder.AddFile(path, 0, 0)->SetName(name);
    LayOutDiscImage(task, tree, {.type = CompilationType::VideoDvd});
    LayOutDiscImage(task, tree, {.bootImagePath = path});
}

} // namespace

Targets DiscTargets()
{
    return {
        {"cd-text", [](ByteSpan input) { DecodeCdText(input); }},
        {"cue-sheet", [](ByteSpan input) { simulator::ParseCueSheet(input); }},
        {"lead-in", [](ByteSpan input) { simulator::ExtractCdTextPacks(input); }},
        {"disc-image", FileTarget(".iso", ReadDiscImage)},
        {"disc-layout", FileTarget(".ifo", LayOutImages)},
        {"drive-replies", QueryDrive},
    };
}

} // namespace tolvane::fuzz

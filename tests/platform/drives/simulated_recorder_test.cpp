/*
 * Sends raw SCSI commands to the simulated drive and compares the sense data that comes back,
 * written as key/asc/ascq in hexadecimal. Steps hold command and data as text, FromHex turns them
 * into bytes, and the opened drive's transport executes them. One test expects a particular
 * refusal for each mistake, the other checks how injected faults change what the drive accepts
 * afterwards.
 */
#include "base/format.h"
#include "platform/optical_drives.h"
#include "tests/support/simulated_drives.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// A command and its data in hexadecimal; the data is then filled up with zeros.
struct Step {
    std::string_view cdb;
    std::string_view data;
    size_t size = 0;
};

// Pads with zeros up to size but never cuts: 13 bytes with size 60 become 60, while 32 bytes with
// size 0 stay 32.
LByteBuffer FromHex(std::string_view text, size_t size = 0)
{
    LByteBuffer bytes;
    for (const std::string_view byte : Split(text, ' '))
        bytes.push_back(uint8_t(ParseHex(byte)));
    bytes.resize(std::max(size, bytes.size()));
    return bytes;
}

// The 3c is 60, the length of the data that goes with it, so steps using this command give 60 as
// their size.
constexpr std::string_view kModeSelect = "55 10 0 0 0 0 0 0 3c 0";
constexpr Step kDataTrackAtOnce{kModeSelect, "0 0 0 0 0 0 0 0 5 32 1 4 8", 60};
constexpr Step kAudioAtOnce{kModeSelect, "0 0 0 0 0 0 0 0 5 32 2 0 0", 60};
constexpr Step kDiscAtOnce{kModeSelect, "0 0 0 0 0 0 0 0 5 32 2 5 8", 60};
constexpr Step kWriteFirstBlock{"2a 0 0 0 0 0 0 0 1 0", "", 2048};
// The 20 is 32 in decimal, the length in bytes of both sheets below.
constexpr std::string_view kSendCueSheet = "5d 0 0 0 0 0 0 0 20 0";
constexpr Step kCueSheet{kSendCueSheet, "1 0 0 1 0 0 0 0 1 1 0 0 0 0 0 0 1 1 1 0 0 0 2 0 1 aa 1 1 0 0 6 0"};
// Differs from kCueSheet in a single byte, 5 for 6. The track starts at second 2 and so lasts 5 -
// 2 = 3 seconds, where the accepted sheet has 4.
constexpr Step kThreeSecondCueSheet{kSendCueSheet, "1 0 0 1 0 0 0 0 1 1 0 0 0 0 0 0 1 1 1 0 0 0 2 0 1 aa 1 1 0 0 5 0"};

// The burn engine's tests are worth only as much as the simulator is strict.
TEST(SimulatedRecorder, AnswersMistakesWithTheStandardSenseData)
{
    const struct {
        std::string_view media;
        std::vector<Step> steps; // the last is the mistake
        std::string_view sense;
    } cases[] = {
        {"CD-R", {kWriteFirstBlock}, "05/64/00"},
        {"CD-R", {{kModeSelect, "0 0 0 0 0 0 0 0 5 32 1 4 0", 60}}, "05/26/00"},
        {"CD-R", {kDataTrackAtOnce, {"2a 0 0 0 0 1 0 0 1 0", "", 2048}}, "05/21/02"},
        {"CD-R", {kDataTrackAtOnce, {kWriteFirstBlock.cdb, "", 2352}}, "05/64/00"},
        {"CD-R", {kDataTrackAtOnce, kCueSheet}, "05/2c/00"},
        {"CD-R", {kAudioAtOnce, kThreeSecondCueSheet}, "05/26/00"},
        {"CD-R", {kAudioAtOnce, kCueSheet, {kWriteFirstBlock.cdb, "", 2352}}, "05/21/02"},
        {"CD-R", {{"a1 1 0 0 0 0 0 0 0 0 0 0"}}, "05/30/05"},
        {"DVD-R", {kDiscAtOnce, kWriteFirstBlock}, "05/2c/00"},
        {"DVD+R", {kWriteFirstBlock, {"5b 0 5 0 0 0 0 0 0 0"}}, "05/72/03"},
        {"BD-R", {kWriteFirstBlock, {"5b 0 1 0 0 1 0 0 0 0"}, {"5b 0 5 0 0 0 0 0 0 0"}}, "05/24/00"},
        {"DVD+RW", {kWriteFirstBlock}, "05/30/10"},
        {"DVD-ROM", {kWriteFirstBlock}, "05/30/05"},
        {"CD-RW", {{"a1 11 0 0 0 0 0 0 0 0 0 0"}, {"0 0 0 0 0 0"}}, "02/04/07"},
        {"CD-R", {{"1e 0 0 0 1 0"}, {"1b 0 0 0 2 0"}}, "05/53/02"},
    };
    SimulatedDrive drive;
    for (const auto& mistake : cases) {
        SCOPED_TRACE(&mistake - cases);
        drive.InsertBlank(mistake.media);
        const OpenedDrive opened = OpenOpticalDrive(ListOpticalDrives().at(0), DriveAccess::Exclusive);
        ScsiResult result;
        for (const Step& step : mistake.steps) {
            // Checked before each step rather than after it, so every step but the last must
            // succeed, and the last may fail and is judged by its sense data.
            ASSERT_TRUE(result);
            result = opened.transport->Execute({FromHex(step.cdb), FromHex(step.data, step.size)});
        }
        EXPECT_EQ(FormatString("%02x/%02x/%02x", result.sense.key, result.sense.asc, result.sense.ascq), mistake.sense);
    }
}

std::string SenseText(const ScsiResult& result)
{
    return FormatString("%02x/%02x/%02x", result.sense.key, result.sense.asc, result.sense.ascq);
}

// A reset loses the write parameters and the track under way, a stopped drive needs starting, and a recovered error
// is told of a command that was carried out. A burn engine that ignores any of these fails against it.
TEST(SimulatedRecorder, IsResetStoppedAndRecoveredAsADriveIs)
{
    SimulatedDrive drive("A", "CD-R");
    const Step writeSecondBlock{"2a 0 0 0 0 1 0 0 1 0", "", 2048};
    // The number counts every write sent, refused ones included: the second is the first attempt
    // at writeSecondBlock, the third its repetition, and the fourth the first block after the
    // reset.
    drive.Fail(SimulatedDrive::kWrite, 2, {SenseKey::UnitAttention, 0x29, 0x00}, 1);
    drive.Fail(SimulatedDrive::kWrite, 4, {SenseKey::RecoveredError, 0x17, 0x01}, 1);
    drive.Fail(0x00, 1, {SenseKey::NotReady, 0x04, 0x02}, 1);
    const OpenedDrive opened = OpenOpticalDrive(ListOpticalDrives().at(0), DriveAccess::Exclusive);
    const auto run = [&](const Step& step) {
        return SenseText(opened.transport->Execute({FromHex(step.cdb), FromHex(step.data, step.size)}));
    };
    EXPECT_EQ(run({"0 0 0 0 0 0"}), "02/04/02");
    // The drive stays stopped until the start command, so asking again does not help.
    EXPECT_EQ(run({"0 0 0 0 0 0"}), "02/04/02");
    EXPECT_EQ(run({"1b 0 0 0 1 0"}), "00/00/00");
    EXPECT_EQ(run({"0 0 0 0 0 0"}), "00/00/00");

    EXPECT_EQ(run(kDataTrackAtOnce), "00/00/00");
    EXPECT_EQ(run(kWriteFirstBlock), "00/00/00");
    EXPECT_EQ(run(writeSecondBlock), "06/29/00");
    EXPECT_EQ(run(writeSecondBlock), "05/64/00"); // sent again as if nothing had happened
    // After the reset, the write parameters have to be sent again and the track begun anew from
    // its first block.
    EXPECT_EQ(run(kDataTrackAtOnce), "00/00/00");
    EXPECT_EQ(run(kWriteFirstBlock), "01/17/01");
    // Block 1 can follow only because the write that reported a recovered error did store block 0.
    EXPECT_EQ(run(writeSecondBlock), "00/00/00");
}

} // namespace
} // namespace tolvane::test

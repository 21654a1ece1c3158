/*
 * Runs the drive queries against simulated drives, which the code under test finds by scanning as
 * it would find real ones. Tests change a drive or its disc and then ask again, through
 * ScanBurnDrives for the whole list or GetSelectedDriveMediaSpace for the selected drive. The
 * selection is not an argument: it comes from the stored settings, so saving LDiskBurnSettings
 * changes later answers.
 */
#include "base/settings.h"
#include "burn/device/burner_list.h"
#include "burn/device/disc_info.h"
#include "burn/device/drive_thread.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

// Work that runs out of memory on the drive's thread fails as such, and the process goes on.
TEST(DriveThread, WorkThatRunsOutOfMemoryFailsForThat)
{
    LSilentTaskContext task;
    // An exception that left the thread's function would end the process through std::terminate,
    // so it has to come back to the caller as an error code.
    const BurnErrorCode outcome =
        RunOnDriveThread(task, [](LTaskContext&) -> BurnErrorCode { throw std::bad_alloc(); });
    EXPECT_TRUE(outcome.Is(BurnError::OutOfResources));
    EXPECT_THAT(outcome.first.message, testing::HasSubstr("not enough memory"));
}

// Three drives that differ in what they write: everything, CDs alone, and nothing. The last two
// also show that having no disc and having a disc that cannot be written are told apart.
TEST(BurnerList, TellsWhatEachDriveWritesAndHolds)
{
    SimulatedDrive full("A", "DVD+R DL");
    SimulatedDrive cdOnly("B");
    SimulatedDrive reader("C");
    cdOnly.LimitWriting("CD");
    reader.LimitWriting("");
    reader.InsertImage("BD-ROM", WriteTestFile("image", NoiseBytes(100'000)));

    LSilentTaskContext task;
    BurnerList list;
    ASSERT_EQ(ScanBurnDrives(task, list), TaskResult::Done);
    ASSERT_EQ(list.burners.size(), 3u);
    const Burner& a = list.burners[0];
    EXPECT_EQ(a.name, "SIM A");
    // All but DVD-RAM and HD DVD-RAM, which a drive tells only with such a disc loaded.
    EXPECT_EQ(a.capabilities.writableMedia.size(), 11u);
    EXPECT_EQ(a.mediaType, MediaType::DvdPlusRDl);
    EXPECT_TRUE(a.blank);
    // The speeds come fastest first, each here half of the one before.
    EXPECT_THAT(a.writeSpeeds, testing::ElementsAre(22160, 11080, 5540));
    const Burner& b = list.burners[1];
    EXPECT_THAT(b.capabilities.writableMedia, testing::ElementsAre(MediaType::CdR, MediaType::CdRw));
    EXPECT_TRUE(b.capabilities.sessionAtOnce);
    EXPECT_EQ(b.mediaType, MediaType::NoDisc);
    const Burner& c = list.burners[2];
    EXPECT_FALSE(c.capabilities.CanWriteAnything());
    EXPECT_EQ(c.mediaType, MediaType::BdRom);
    EXPECT_FALSE(c.blank);

    EXPECT_EQ(FindBurnerIndexByName("SIM B"), 1);
    // The image file has a name to be found by, but its index gives back an empty name, so the two
    // functions are not each other's reverse for it.
    EXPECT_EQ(FindBurnerIndexByName("Image File"), kImageFileDrive);
    EXPECT_EQ(GetBurnerNameByIndex(kImageFileDrive), "");
}

// A drive from before GET CONFIGURATION tells what it writes in its capabilities page alone, and the disc tells its
// own kind. That page knows no plus media, and no Session-At-Once.
TEST(BurnerList, KnowsADriveWithoutFeaturesByItsCapabilitiesAndItsDisc)
{
    SimulatedDrive drive("A");
    // 0x46 is GET CONFIGURATION and 0xAC is GET PERFORMANCE. Sense 0x20/0x00 with an illegal
    // request is how a drive refuses a command it does not know.
    for (const uint8_t opcode : {uint8_t{0x46}, uint8_t{0xAC}})
        drive.Fail(opcode, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    const struct {
        std::string_view media;
        MediaType type;
        bool blank;
        bool writable;
    } discs[] = {
        {"CD-R", MediaType::CdR, true, true},
        {"CD-RW", MediaType::CdRw, true, true},
        {"DVD-R", MediaType::DvdR, true, true},
        {"DVD+R", MediaType::DvdPlusR, true, false},
        {"DVD+R DL", MediaType::DvdPlusRDl, true, false},
        {"DVD-ROM", MediaType::DvdRom, false, false},
    };
    const std::string image = WriteTestFile("image", NoiseBytes(100'000));
    for (const auto& disc : discs) {
        SCOPED_TRACE(disc.media);
        if (disc.blank)
            drive.InsertBlank(disc.media);
        else
            drive.InsertImage(disc.media, image);
        LSilentTaskContext task;
        BurnerList list;
        ASSERT_EQ(ScanBurnDrives(task, list), TaskResult::Done);
        // With at(), a scan that found no drive fails the test by an exception instead of reading
        // past an empty list.
        const Burner& burner = list.burners.at(0);
        EXPECT_EQ(burner.mediaType, disc.type);
        EXPECT_EQ(burner.blank, disc.blank);
        EXPECT_EQ(burner.capabilities.CanWrite(disc.type), disc.writable);
        EXPECT_FALSE(burner.capabilities.sessionAtOnce);
        // Speeds are expected only where the drive can write the disc, so the DVD+R has none
        // although it is blank.
        EXPECT_EQ(burner.writeSpeeds.empty(), !disc.writable);
    }
}

TEST(BurnerList, NamesTheDrivesPastTheEighth)
{
    // The pointers keep all ten drives in being until the scan is over. The list takes eight, in
    // the order of the drives, and gives the other two by name alone.
    std::vector<std::unique_ptr<SimulatedDrive>> drives;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
        drives.push_back(std::make_unique<SimulatedDrive>(name));
    LSilentTaskContext task;
    BurnerList list;
    ASSERT_EQ(ScanBurnDrives(task, list), TaskResult::Done);
    ASSERT_EQ(list.burners.size(), 8u);
    EXPECT_EQ(list.burners.back().name, "SIM H");
    EXPECT_THAT(list.leftOut, testing::ElementsAre("SIM I", "SIM J"));
}

TEST(MediaSpace, FollowsTheDiscAndTheTray)
{
    SimulatedDrive drive("A", "CD-R");
    LSilentTaskContext task;
    // Asks afresh on each call and starts from a new MediaSpace, so nothing is carried over from
    // the disc before. On an error the space is compared too, and has to say that there is no disc
    // and no room.
    const auto ask = [&task] {
        MediaSpace space;
        const BurnError code = GetSelectedDriveMediaSpace(task, space).first.code;
        return std::tuple(code, space.mediaType, space.capacity, space.used);
    };
    EXPECT_EQ(ask(), std::tuple(BurnError::None, MediaType::CdR, 359'849, 0));
    ASSERT_TRUE(EjectOrCloseTray(0, TrayAction::Eject));
    EXPECT_EQ(ask(), std::tuple(BurnError::NoDisc, MediaType::NoDisc, 0, 0));
    ASSERT_TRUE(EjectOrCloseTray(0, TrayAction::Close));
    EXPECT_EQ(std::get<0>(ask()), BurnError::None);

    drive.InsertBlank("BD-RE");
    EXPECT_EQ(ask(), std::tuple(BurnError::None, MediaType::BdRe, 11'826'176, 0));
    // The image is 64 * 2048 = 131,072 bytes and the used space comes out as 64, so the space is
    // counted in sectors. The capacity is told even though the disc is refused as already burned.
    drive.InsertImage("DVD-RW", WriteTestFile("image", NoiseBytes(64 * 2048)));
    EXPECT_EQ(ask(), std::tuple(BurnError::AlreadyBurned, MediaType::DvdRw, 2'298'496, 64));
    drive.InsertBlank("Coaster");
    EXPECT_EQ(std::get<0>(ask()), BurnError::DiscUnreadable);
    drive.Vanish(0x00, 1);
    EXPECT_EQ(std::get<0>(ask()), BurnError::DriveGone);
    // Ask() takes no drive, yet this changes its answer, because the selected drive is read from
    // the settings. An image file is no drive to ask.
    LDiskBurnSettings{.drive = kImageFileDrive}.Save();
    EXPECT_EQ(std::get<0>(ask()), BurnError::NoDriveSelected);
}

TEST(BurnSettings, AreStoredInTenthsAndForgetADriveThatIsGone)
{
    SimulatedDrive drive;
    EXPECT_EQ(LDiskBurnSettings::LoadDefault().drive, 0);
    // A speed of 2.4 is stored as "24" and a pause of 3 as "30". Drive 1 does not exist beside the
    // single drive 0, so loading falls back to the image file, while loadEject is not named here
    // and keeps its default.
    LDiskBurnSettings{.drive = 1, .speed = 2.4, .audioPause = 3, .finalize = false}.Save();
    EXPECT_EQ(GetSetting("CDRecorder", "Speed"), "24");
    EXPECT_EQ(GetSetting("CDRecorder", "AudioPause"), "30");
    const LDiskBurnSettings loaded = LDiskBurnSettings::LoadDefault();
    EXPECT_EQ(loaded.drive, kImageFileDrive);
    EXPECT_DOUBLE_EQ(loaded.speed, 2.4);
    EXPECT_FALSE(loaded.finalize);
    EXPECT_TRUE(loaded.loadEject);
}

} // namespace
} // namespace tolvane::test

/*
 * Burns, saves and erases discs in a simulated drive and checks the error code, the task's result,
 * the commands the drive logged and the bytes on the disc. A test typically builds an image, puts
 * a disc in, arranges faults or settings, runs a job through the fixture's helpers and reads the
 * disc back for comparison. Drive, settings and task are shared by all steps of a test, so faults,
 * logged commands and changed settings carry over until something clears them. Faults are
 * described by an opcode, which of its commands is hit and the sense data returned.
 */
#include "base/clock.h"
#include "base/file_system.h"
#include "burn/device/burner_list.h"
#include "burn/device/disc_info.h"
#include "burn/device/drive_thread.h"
#include "burn/jobs/data_disc_job.h"
#include "burn/jobs/disc_file_job.h"
#include "burn/jobs/erase_job.h"
#include "burn/jobs/image_burner.h"
#include "burn/jobs/read_ahead.h"
#include "tests/burn/jobs/drive_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace tolvane::test {
namespace {

using enum BurnError;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr uint8_t kRead = SimulatedDrive::kRead;
constexpr uint8_t kWrite = SimulatedDrive::kWrite;

// Burn, Save and Erase return the job's error code and leave the task's result in the result
// field, so one run can be checked for both. The next of these calls overwrites the field, and
// ExpectDiscHolds makes such a call through Save, so a check of a burn's result has to come before
// it.
class DataDisc : public DriveTest {
protected:
    // Its length is no multiple of any block that a disc is written in.
    static std::string MakeIso(size_t fileSize, uint32_t seed = 1)
    {
        // The seed is part of the name, so images of different seeds exist side by side, while a
        // second call with the same seed replaces the first image. The noise file under files is
        // rewritten by each call.
        const std::string name = FormatString("image%u.iso", seed);
        WriteTestFile("files/noise.bin", NoiseBytes(fileSize, seed));
        RunTool({"genisoimage", "-quiet", "-no-pad", "-o", name, "files"});
        return TestPath(name);
    }

    // WriteDataDisc is not handed the settings, so they are saved first and a test may change them
    // right up to the call. The tree stays empty and the output path blank because the data comes
    // from the finished image.
    BurnErrorCode Burn(const std::string& image, CompilationType type = CompilationType::IsoDisc)
    {
        settings.Save();
        const LAbstractFileSystem tree;
        DataDiscBurnJob job(tree, "", type);
        job.SetSourceIso(image);
        result = WriteDataDisc(task, job);
        return job.error;
    }

    // The function to run is a parameter so that saving the whole disc and extracting its boot
    // image share one helper. Both write to the same file, "saved", and a test that looks for
    // leftovers must allow for an earlier run.
    BurnErrorCode Save(TaskResult (*run)(LTaskContext&, DiscFileJob&) = SaveDiscAsIsoImage)
    {
        settings.Save();
        DiscFileJob job(TestPath("saved"));
        result = run(task, job);
        return job.error;
    }

    BurnErrorCode Erase()
    {
        settings.Save();
        BurnErrorCode error;
        result = WaitMediaAndErase(task, error);
        return error;
    }

    // Unlike the helpers above, this neither saves the settings nor touches the result field, so
    // it can be called between a job and the check of its result.
    BurnErrorCode MediaStatus()
    {
        MediaSpace space;
        return GetSelectedDriveMediaSpace(task, space);
    }

    void ExpectDiscHolds(const std::string& image)
    {
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on
        // after a failed save, but the comparison below is skipped.
        ASSERT_THAT(Save(), EndsAs(None));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data. The whole
        // files must match, so surplus sectors at the end of the saved file fail the test as
        // surely as wrong bytes do.
        EXPECT_TRUE(ReadBytes(TestPath("saved")) == ReadBytes(image));
    }

    // Starts as a failure, so an expectation of Done cannot pass unless a job has really run.
    TaskResult result = TaskResult::Failed;
};

// A source that runs out of memory on the thread that reads ahead fails the recording as such, once the sectors read
// before it are taken, and the process goes on.
TEST(ReadAhead, ASourceThatRunsOutOfMemoryFailsTheRecordingForThat)
{
    LSilentTaskContext task;
    size_t taken = 0;
    // Atomic because it is set on the thread that reads ahead and polled on the drive thread.
    std::atomic<bool> ranShort = false;
    const BurnErrorCode outcome = RunOnDriveThread(task, [&](LTaskContext& work) {
        const auto fill = [&](uint32_t first, MutableByteSpan) -> BurnErrorCode {
            // The block at sector 0 succeeds and whatever block follows it throws, which makes one
            // good chunk followed by the failure.
            if (first == 0)
                return {};
            ranShort = true;
            throw std::bad_alloc();
        };
        ReadAhead ahead({{.count = 1000, .sectorSize = 2048, .fill = fill}, {.count = 1000, .sectorSize = 2048}});
        // Even where the reading has ended before the recording takes what it read.
        EXPECT_TRUE(WaitUntil([&] { return ranShort.load(); }));
        // The flag is set just before the throw, so seeing it does not mean that the exception has
        // been dealt with. The pause gives the reading thread time to end first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ReadAhead::Chunk chunk;
        for (BurnErrorCode error; !(error = ahead.Next(work, chunk)).Failed(); ++taken) {
        }
        // The loop also ends when Next returns an error, and this still returns success. The
        // OutOfResources expected below therefore cannot come from this return value; it has to
        // reach RunOnDriveThread as an exception.
        return BurnErrorCode();
    });
    // The chunk read before the failure is still delivered, although the failure was already there
    // when the first Next was called.
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(outcome.Is(BurnError::OutOfResources));
    EXPECT_THAT(outcome.first.message, testing::HasSubstr("not enough memory"));
}
TEST_F(DataDisc, EveryWritableMediumIsBurnedFinalisedAndReadBackEqual)
{
    const std::string image = MakeIso(2'500'000);
    const LByteBuffer bytes = ReadBytes(image);
    // With verify on, the job compares the disc itself before the test does. With loadEject on,
    // the tray is expected to be open after the burn.
    settings.verify = settings.loadEject = true;
    for (const char* media : {"CD-R", "CD-RW", "DVD-R", "DVD-RW", "DVD-RW RO", "DVD-R DL", "DVD+R", "DVD+R DL",
                              "DVD+RW", "DVD+RW DL", "DVD-RAM", "HD-DVD-RAM", "BD-R", "BD-RE"}) {
        SCOPED_TRACE(media);
        drive.InsertBlank(media);
        // Empties the log so that the search for refused commands below covers this medium's burn
        // alone.
        drive.ClearCommands();
        ASSERT_THAT(Burn(image), EndsAs(None));
        EXPECT_EQ(result, TaskResult::Done);
        EXPECT_DOUBLE_EQ(task.progress, 1);
        // Log lines end with the sense data as key/code/qualifier, and key 05 is ILLEGAL REQUEST.
        // No command of a normal burn may be one that the drive rejects as unsupported or
        // malformed.
        EXPECT_THAT(drive.Commands(), testing::Not(Contains(HasSubstr("-> 05/"))));
        EXPECT_TRUE(drive.IsTrayOpen());
        EXPECT_FALSE(FileExists(drive.PathOf("disc.unfinished")));
        // Only the beginning is compared, because the disc may hold padding behind the image. The
        // save below is stricter: it must find the end of the volume and give back exactly the
        // image's length.
        EXPECT_TRUE(AsText(ReadBytes(drive.PathOf("disc.iso"))).starts_with(AsText(bytes)));
        // The save starts with the tray still open from the burn, so the tray has to be checked
        // before this.
        ExpectDiscHolds(image);
        EXPECT_THAT(MediaStatus(), EndsAs(AlreadyBurned));
    }
}

TEST_F(DataDisc, AUsedRewritableDiscIsErasedOnlyWhenAllowed)
{
    const std::string large = MakeIso(3'000'000, 1);
    const std::string small = MakeIso(1000, 2);
    for (const char* media : {"CD-RW", "DVD-RW", "DVD-RW RO", "DVD+RW", "DVD-RAM", "BD-RE"}) {
        SCOPED_TRACE(media);
        drive.InsertImage(media, large);
        // Clears the log before the refused burn, so that the check for recording commands
        // concerns that burn.
        drive.ClearCommands();
        settings.eraseRewritable = false;
        EXPECT_THAT(Burn(small), EndsAs(DiscNotEmpty));
        EXPECT_FALSE(drive.WasAskedToRecord());
        settings.eraseRewritable = true;
        ASSERT_THAT(Burn(small), EndsAs(None));
        // The small image replaces one of 3,000,000 bytes. An exact match shows that no remains of
        // the larger image are saved behind the small one.
        ExpectDiscHolds(small);
    }
}

TEST_F(DataDisc, AUdfVolumeIsSavedWithoutWhatTheDiscHeldBefore)
{
    LAbstractFileSystem tree("Label");
    tree.GetRoot().AddFile(WriteTestFile("note.txt", "note"), 4, 0);
    for (const CompilationType type : {CompilationType::DataDvdUdf, CompilationType::DataBluRayUdf}) {
        // Given an output path and no source image, the job writes an image file from the tree.
        // That file is then the source of the burn below.
        DataDiscBurnJob job(tree, TestPath("udf.iso"), type);
        ASSERT_EQ(WriteDataDisc(task, job), TaskResult::Done);
        // Fills the disc with 8 MiB of noise, or 4096 sectors, so that old data not belonging to
        // the new volume would show up as extra bytes in the saved file.
        drive.InsertImage("BD-RE", WriteTestFile("old", NoiseBytes(8 << 20)));
        settings.eraseRewritable = true;
        ASSERT_THAT(Burn(job.outputPath), EndsAs(None));
        ExpectDiscHolds(job.outputPath);
    }
}

TEST_F(DataDisc, RefusalsComeBeforeAnythingIsWritten)
{
    const std::string image = MakeIso(1'000'000);
    // The default sense data stands for a refusal that the job decides on by itself, without any
    // command having failed.
    const ScsiSense none;
    // The rows run in order on one drive and nothing undoes them. LimitWriting and the changed
    // drive number would spoil the rows after them, so they come last. A capacity of 400 sectors
    // is 819,200 bytes, too little for the image's 1,000,000 bytes of file data, which alone need
    // 489 sectors.
    const struct {
        BurnError code;
        ScsiSense sense; // what the drive said, where it was the drive that refused
        std::function<void()> arrange;
    } cases[] = {
        {NoDisc, {SenseKey::NotReady, 0x3A, 0x01}, [&] { drive.RemoveDisc(); }},
        {DiscUnreadable, {SenseKey::NotReady, 0x30, 0x00}, [&] { drive.InsertBlank("Coaster"); }},
        {WrongDisc, none, [&] { drive.InsertBlank("CD-R"); }},
        {DiscNotEmpty, none, [&] { drive.InsertImage("DVD+R", image); }},
        {DiscNotEmpty, none, [&] { drive.InsertImage("DVD-ROM", image); }},
        {DiscTooSmall, none, [&] { drive.InsertBlank("DVD+RW", 400); }},
        {DiscTooSmall, none,
         [&] {
             // The disc is filled first and its capacity lowered afterwards. It is used, may be
             // erased and is too small, and the size has to be what is reported, before anything
             // is recorded.
             drive.InsertImage("DVD-RW", MakeIso(10, 2));
             WriteTestFile("recorders/A/capacity", "400");
         }},
        {DriveCannotWrite, none,
         [&] {
             drive.InsertBlank("DVD-R");
             drive.LimitWriting("CD");
         }},
        {NoDriveSelected, none, [&] { settings.drive = 3; }},
    };
    // Both permissions are given so that they cannot be the reason for a refusal. It also shows
    // their limits: a used DVD+R is still refused although erasing is allowed, and a DVD+RW that
    // is too small is refused although overburning is on.
    settings.eraseRewritable = settings.overburn = true;
    for (const auto& refusal : cases) {
        // The address of the row minus the start of the table is the row's index, which is what a
        // failure prints.
        SCOPED_TRACE(&refusal - cases);
        refusal.arrange();
        const BurnErrorCode error = Burn(image, CompilationType::DataDvdIso);
        EXPECT_THAT(error, EndsAs(refusal.code));
        EXPECT_EQ(SenseOf(error), refusal.sense);
        EXPECT_EQ(result, TaskResult::Failed);
        EXPECT_FALSE(drive.WasAskedToRecord());
        EXPECT_FALSE(drive.IsLocked());
    }
}

// A drive tells of its tray by MECHANISM STATUS, and otherwise perhaps by the sense of TEST UNIT READY.
TEST_F(DataDisc, TheTrayIsClosedForABurnWhenItIsOpenOrNotKnownToBeShut)
{
    const std::string image = MakeIso(1000);
    // 05/20/00 says that the drive does not know the command. Below, 3A/00 says that there is no
    // disc without telling where the tray is, whereas 3A/01 means shut and 3A/02 means open.
    const ScsiSense refused{SenseKey::IllegalRequest, 0x20, 0x00};
    const ScsiSense noMedium{SenseKey::NotReady, 0x3A, 0x00};
    const struct {
        std::string_view media;
        bool trayOpen;
        bool loadEject;
        // Pairs of opcode and sense data. 0xBD is MECHANISM STATUS and 0x00 is TEST UNIT READY.
        // With both answers withheld in the last row the position is unknown, and the job is
        // expected to close the tray to be sure.
        std::vector<std::pair<uint8_t, ScsiSense>> faults;
        BurnError code;
        bool closes;
        bool saysOpen;
    } cases[] = {
        {"DVD+R", true, true, {}, None, true, false},
        {"", false, true, {}, NoDisc, false, false},
        {"", true, true, {}, NoDisc, true, false},
        {"", true, false, {}, NoDisc, false, true},
        {"", true, false, {{0xBD, refused}}, NoDisc, false, true},
        {"", false, true, {{0xBD, refused}, {0x00, noMedium}}, NoDisc, true, false},
    };
    for (const auto& trial : cases) {
        SCOPED_TRACE(&trial - cases);
        if (trial.media.empty())
            drive.RemoveDisc();
        else
            drive.InsertBlank(trial.media);
        // Has to come before the faults are set and the log is cleared, so that the eject is
        // neither disturbed by the faults nor counted among the burn's commands.
        if (trial.trayOpen) {
            ASSERT_TRUE(EjectOrCloseTray(0, TrayAction::Eject));
        }
        for (const auto& [opcode, sense] : trial.faults)
            drive.Fail(opcode, 1, sense);
        drive.ClearCommands();
        settings.loadEject = trial.loadEject;
        const BurnErrorCode error = Burn(image);
        drive.ClearFaults();
        EXPECT_THAT(error, EndsAs(trial.code));
        EXPECT_EQ(error.first.message == "the tray is open", trial.saysOpen) << error.first.message;
        // The last byte, 03, sets the load and the start bit together, which pulls the tray in.
        // The comparison works both ways: a close that was not called for fails the row too.
        EXPECT_EQ(!drive.Commands("START STOP UNIT: 1b 00 00 00 03").empty(), trial.closes);
    }
}

TEST_F(DataDisc, AnImageThatEndsBeforeItsVolumeIsNotBurned)
{
    const LByteBuffer whole = ReadBytes(MakeIso(1'000'000));
    const auto withVolumeSize = [&whole](uint32_t sectors) {
        LByteBuffer image = whole;
        // Sector 16 holds the primary volume descriptor, and the volume's size in sectors is at
        // byte 80 of it: four bytes little-endian, then the same number big-endian.
        constexpr size_t kVolumeSpaceSize = 16 * 2048 + 80; // in both byte orders
        for (size_t i = 0; i < 4; ++i) {
            image[kVolumeSpaceSize + i] = uint8_t(sectors >> (8 * i));
            // Mirrors the loop into the big-endian half. For 0x7FFFFFFF, i = 0 puts FF at offset 7
            // and i = 3 puts 7F at offset 4, so both halves hold the same number.
            image[kVolumeSpaceSize + 7 - i] = uint8_t(sectors >> (8 * i));
        }
        return image;
    };
    // In the first row the volume is whole but half of the file is gone; in the second the file is
    // whole but the stated size is far beyond it. A stated size of 0 says nothing about the
    // length, and such an image is expected to burn in full.
    const struct {
        LByteBuffer image;
        bool burned;
    } cases[] = {
        {LByteBuffer(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)), false},
        {withVolumeSize(0x7FFF'FFFF), false},
        {withVolumeSize(0), true},
        {NoiseBytes(300'000), false},
    };
    for (const auto& trial : cases) {
        SCOPED_TRACE(&trial - cases);
        drive.InsertBlank("DVD+R");
        drive.ClearCommands();
        const std::string path = WriteTestFile("trial.iso", trial.image);
        const BurnErrorCode error = Burn(path);
        if (trial.burned) {
            ASSERT_THAT(error, EndsAs(None));
            EXPECT_TRUE(AsText(ReadBytes(drive.PathOf("disc.iso"))).starts_with(AsText(trial.image)));
            continue;
        }
        EXPECT_THAT(error, EndsAs(ImageUnreadable));
        // Either message will do for a refused row. The noise has no file system to be recognised,
        // while the cut image and the one with the huge size end too early.
        EXPECT_THAT(error.first.message, testing::AnyOf(HasSubstr("the image file ends before its volume does"),
                                                        HasSubstr("neither an ISO 9660 nor a UDF file system")));
        EXPECT_FALSE(drive.WasAskedToRecord());
    }
}

// Each of these drives lists a feature that others use for the disc, but not the bit or the current state that says
// it writes the disc itself.
TEST_F(DataDisc, ADriveIsRefusedAtTheCheckForADiscThatItCannotWrite)
{
    const std::string image = MakeIso(1'000'000);
    const struct {
        std::string_view writes;
        std::string_view media;
        bool burns;
    } cases[] = {
        {"BD", "DVD-RAM", false},       {"BD", "HD-DVD-RAM", false},   {"DVD-RAM", "BD-RE", false},
        {"CD-R", "CD-RW", false},       {"BD-R", "BD-RE", false},      {"BD-RE", "BD-R", false},
        {"DVD-R", "DVD-RW", false},     {"DVD-R", "DVD-RW RO", false}, {"DVD-RAM, BD-RE", "DVD-RAM", true},
        {"CD-R, CD-RW", "CD-RW", true}, {"BD-RE", "BD-RE", true},      {"DVD-RW", "DVD-RW RO", true},
    };
    for (const auto& trial : cases) {
        SCOPED_TRACE(FormatString("%s in a drive that writes %s", trial.media, trial.writes));
        // The limit stays until the next row replaces it, so each row has to set its own before
        // the burn.
        drive.LimitWriting(trial.writes);
        drive.InsertBlank(trial.media);
        drive.ClearCommands();
        const BurnErrorCode error = Burn(image);
        if (trial.burns) {
            ASSERT_THAT(error, EndsAs(None));
            ExpectDiscHolds(image);
            continue;
        }
        EXPECT_THAT(error, EndsAs(DriveCannotWrite));
        // The message names the kind of disc. A DVD-RW in restricted overwrite mode is named as a
        // DVD-RW, since the mode is not part of the disc's name.
        EXPECT_EQ(error.first.message, trial.media == "DVD-RW RO" ? "DVD-RW" : std::string(trial.media));
        EXPECT_FALSE(drive.WasAskedToRecord());
    }
}

TEST_F(DataDisc, OverburningGoesPastTheEndOfACd)
{
    // The file data alone needs 489 sectors, so the image cannot fit the 400 of the disc. The
    // refused burn leaves the disc blank, which is why the second one can use it again.
    const std::string image = MakeIso(1'000'000);
    drive.InsertBlank("CD-R", 400);
    EXPECT_THAT(Burn(image), EndsAs(DiscTooSmall));
    settings.overburn = true;
    ASSERT_THAT(Burn(image), EndsAs(None));
    ExpectDiscHolds(image);

    // A drive that will not go past the end says so only by refusing the WRITE that does.
    const int writes = int(drive.Commands("WRITE:").size());
    drive.InsertBlank("CD-R", 400);
    // The only burn so far that recorded anything sent this many WRITEs, so the number picks the
    // last one. It lies beyond sector 400, and 05/21/00 says that the address is out of range.
    drive.Fail(kWrite, writes, {SenseKey::IllegalRequest, 0x21, 0x00});
    const BurnErrorCode refused = Burn(image);
    EXPECT_THAT(refused, EndsAs(WriteFailed));
    EXPECT_THAT(refused.first.message,
                HasSubstr("the drive does not write past the capacity that the disc states, 400 sectors"));
}

TEST_F(DataDisc, EachFaultHasItsOwnCodeAndSenseData)
{
    const std::string image = MakeIso(1'000'000);
    const ScsiSense writeError{SenseKey::MediumError, 0x0C, 0x00};
    const ScsiSense readError{SenseKey::MediumError, 0x11, 0x05};
    const ScsiSense fixationError{SenseKey::MediumError, 0x72, 0x01};
    const ScsiSense reset{SenseKey::UnitAttention, 0x29, 0x00};
    const struct {
        BurnError code;
        ScsiSense sense;
        std::function<void()> arrange;
    } cases[] = {
        {WriteFailed, writeError, [&] { drive.Fail(kWrite, 3, writeError); }},
        {WriteFailed, reset, [&] { drive.Fail(kWrite, 3, reset); }},
        {WriteFailed, writeError, [&] { drive.Fail(0x00, 4, writeError); }}, // deferred, while the cache is flushed
        {FinalizeFailed, fixationError, [&] { drive.Fail(0x5B, 2, fixationError); }},
        {DriveGone, {}, [&] { drive.Vanish(kWrite, 3); }},
        {VerificationFailed, {}, [&] { drive.FlipByte(kWrite, 7); }},
        {VerificationFailed, readError, [&] { drive.Fail(kRead, 2, readError); }},
    };
    settings.verify = true;
    // One of each way of writing that ends with CLOSE TRACK/SESSION, which the finalising fault needs.
    for (const char* media : {"CD-R", "DVD+R", "BD-R"}) {
        for (const auto& fault : cases) {
            SCOPED_TRACE(FormatString("%s, case %d", media, int(&fault - cases)));
            drive.InsertBlank(media);
            // Faults of the row before must go first, or they would hit this burn as well.
            drive.ClearFaults();
            fault.arrange();
            const BurnErrorCode error = Burn(image);
            EXPECT_THAT(error, EndsAs(fault.code));
            EXPECT_EQ(SenseOf(error), fault.sense);
            EXPECT_EQ(result, TaskResult::Failed);
            // A drive that has vanished cannot receive the command that unlocks it, so the lock
            // stays. After every other failure in the table the disc must be free to be taken out.
            EXPECT_EQ(drive.IsLocked(), fault.code == DriveGone);
        }
    }
}

TEST_F(DataDisc, AFailedWriteNamesTheSectorThatFailed)
{
    const std::string image = MakeIso(3'000'000);
    // A command carries 32 sectors and a block of the source 512, so the 20th falls in the second block.
    const std::pair<int, const char*> cases[] = {{1, "near sector 0"}, {3, "near sector 64"}, {20, "near sector 608"}};
    for (const char* media : {"CD-R", "DVD+R"}) {
        for (const auto& [nth, text] : cases) {
            SCOPED_TRACE(FormatString("%s, write %d", media, nth));
            drive.InsertBlank(media);
            drive.ClearFaults();
            drive.Fail(kWrite, nth, {SenseKey::MediumError, 0x0C, 0x00});
            const BurnErrorCode error = Burn(image);
            ASSERT_THAT(error, EndsAs(WriteFailed));
            // The complete line is compared, so neither the prefix nor the text after it may
            // change unnoticed.
            EXPECT_EQ(FormatBurnErrorLine(error.first), std::string("Error Writing to Disc - ") + text);
        }
    }
}

// Real drives and the bridges of USB and SATA send these now and then.
TEST_F(DataDisc, ResetsAndRetriesAreTreatedAsRealDrivesNeed)
{
    const std::string image = MakeIso(2'500'000);
    constexpr uint8_t kTestUnitReady = 0x00;
    constexpr uint8_t kModeSelect = 0x55;
    // 29/00 reports a reset, after which data the drive had accepted may be gone. Late in a burn
    // it is therefore fatal, while before the first data or write parameters the command can just
    // be sent again.
    const ScsiSense reset{SenseKey::UnitAttention, 0x29, 0x00};
    const ScsiSense discChanged{SenseKey::UnitAttention, 0x28, 0x00};
    const ScsiSense aborted{SenseKey::AbortedCommand, 0x47, 0x00};
    const ScsiSense recovered{SenseKey::RecoveredError, 0x17, 0x01};
    const ScsiSense notStarted{SenseKey::NotReady, 0x04, 0x02};
    const struct {
        std::string_view media;
        uint8_t opcode;
        // Which command with this opcode is the first to fail, and below it how many in a row do.
        // One aborted WRITE is repeated successfully, but two in a row end the burn, and the third
        // WRITE is reported as sector (3 - 1) * 32 = 64.
        int nth;
        int count;
        ScsiSense sense;
        const char* failure; // what the message names; none for a burn that succeeds
    } cases[] = {
        {"DVD+R", kWrite, 10, 1, reset, "the drive was reset"},
        {"CD-R", kWrite, 10, 1, discChanged, "the disc may have been exchanged"},
        {"DVD-R", kWrite, 10, 1, reset, "the drive was reset"},
        {"CD-R", kWrite, 1, 1, reset, "the drive was reset"}, // after the write parameters
        {"DVD+R", kWrite, 1, 1, reset, nullptr},              // before anything was given to the drive
        {"CD-R", kModeSelect, 1, 1, reset, nullptr},
        {"DVD+R", kWrite, 3, 1, aborted, nullptr},
        {"CD-R", kWrite, 3, 1, {SenseKey::AbortedCommand, 0x4B, 0x00}, nullptr},
        {"DVD-R", kWrite, 3, 1, {SenseKey::AbortedCommand, 0x00, 0x06}, nullptr},
        {"DVD+RW", kWrite, 3, 1, aborted, nullptr},
        {"DVD+R", kWrite, 3, 2, aborted, "near sector 64"},
        {"CD-R", kWrite, 3, 1, recovered, nullptr},
        {"BD-R", kWrite, 3, 1, recovered, nullptr},
        {"DVD+R", kRead, 2, 1, recovered, nullptr},
        {"BD-R", kTestUnitReady, 1, 40, notStarted, nullptr},
    };
    // The row with a recovered error on READ needs this, because the reading is done by the
    // verification.
    settings.verify = true;
    for (const auto& trial : cases) {
        SCOPED_TRACE(&trial - cases);
        drive.InsertBlank(trial.media);
        drive.ClearFaults();
        // The log then holds one row's commands at a time. The check after the loop looks at what
        // the last row left there, so the drive that has to be started must remain the last row.
        drive.ClearCommands();
        drive.Fail(trial.opcode, trial.nth, trial.sense, trial.count);
        const BurnErrorCode error = Burn(image);
        if (!trial.failure) {
            ASSERT_THAT(error, EndsAs(None));
            // Faults are removed before the disc is read back, so that a fault that is left over
            // does not strike the save.
            drive.ClearFaults();
            ExpectDiscHolds(image);
            continue;
        }
        EXPECT_THAT(error, EndsAs(WriteFailed));
        EXPECT_THAT(error.first.message, HasSubstr(trial.failure));
        EXPECT_EQ(SenseOf(error), trial.sense);
        EXPECT_EQ(result, TaskResult::Failed);
    }
    // The drive that said it needed starting was started, and nothing else moved.
    EXPECT_THAT(drive.Commands("START STOP UNIT"), Contains(HasSubstr("1b 00 00 00 01 00")));
}

// The drive's answers to the polls that follow SYNCHRONIZE CACHE: a deferred error is the cache's, any other is the
// poll's own.
TEST_F(DataDisc, AFailedPollAfterTheDataIsNamedForTheCommandWhoseErrorItIs)
{
    // A first burn without faults shows how many polls precede the flush. The later burns use the
    // same image on the same kind of blank and are taken to send the same commands up to that
    // point.
    const std::string image = MakeIso(1'000'000);
    drive.InsertBlank("DVD+R");
    drive.ClearCommands();
    ASSERT_THAT(Burn(image), EndsAs(None));
    // A copy is kept because the iterator found below points into it and is still used after later
    // burns have added to the drive's own log.
    const LStringList log = drive.Commands();
    const auto synchronize =
        std::ranges::find_if(log, [](const std::string& line) { return line.starts_with("SYNCHRONIZE CACHE"); });
    // Without a match the iterator would be the end of the log, and every poll of the whole burn
    // would be counted as coming before the flush.
    ASSERT_NE(synchronize, log.end());
    const auto pollsBefore = [&](std::string_view name) {
        return int(
            std::count_if(log.begin(), synchronize, [&](const std::string& line) { return line.starts_with(name); }));
    };
    const ScsiSense current{SenseKey::MediumError, 0x0C, 0x00};
    ScsiSense deferred = current;
    // The two differ in this flag and in nothing else, so the command that the message names can
    // depend on it alone.
    deferred.deferred = true;
    const struct {
        uint8_t opcode;
        const char* poll;
        ScsiSense sense;
        const char* named;
    } cases[] = {
        {0x51, "READ DISC INFORMATION", current, "READ DISC INFORMATION failed"},
        {0x51, "READ DISC INFORMATION", deferred, "SYNCHRONIZE CACHE failed"},
        {0x00, "TEST UNIT READY", current, "TEST UNIT READY failed"},
        {0x00, "TEST UNIT READY", deferred, "SYNCHRONIZE CACHE failed"},
    };
    for (const auto& trial : cases) {
        SCOPED_TRACE(FormatString("%s, deferred %d", trial.poll, trial.sense.deferred));
        drive.InsertBlank("DVD+R");
        drive.ClearFaults();
        // Hits the first poll after the flush: with three TEST UNIT READY commands before it in
        // the log, the fault goes to the fourth.
        drive.Fail(trial.opcode, pollsBefore(trial.poll) + 1, trial.sense, 1);
        const BurnErrorCode error = Burn(image);
        EXPECT_THAT(error, EndsAs(WriteFailed));
        EXPECT_EQ(error.first.message, trial.named);
    }
}

TEST_F(DataDisc, BusyDrivesAndRefusedOptionalCommandsDoNotStopABurn)
{
    const std::string image = MakeIso(1'000'000);
    drive.InsertBlank("DVD-R");
    // 04/01 is a drive that is becoming ready and 04/08 one that is busy with a long write. Both
    // are passing states that the job must wait out, here for three and four answers in a row.
    drive.Fail(0x00, 1, {SenseKey::NotReady, 0x04, 0x01}, 3);
    drive.Fail(0x51, 1, {SenseKey::UnitAttention, 0x29, 0x00}, 2);
    drive.Fail(kWrite, 5, {SenseKey::NotReady, 0x04, 0x08}, 4);
    drive.Fail(0x35, 1, {SenseKey::IllegalRequest, 0x24, 0x00}, 1); // no immediate return
    // In order: PREVENT ALLOW MEDIUM REMOVAL, GET PERFORMANCE, SET STREAMING, SET CD SPEED and
    // MECHANISM STATUS. A burn can do without them, so 05/20/00 for an unknown command must not
    // end it.
    for (const uint8_t optional : {0x1E, 0xAC, 0xB6, 0xBB, 0xBD})
        drive.Fail(optional, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    ASSERT_THAT(Burn(image), EndsAs(None));
    ExpectDiscHolds(image);
}

TEST_F(DataDisc, SpeedAndUnderRunProtectionReachTheDrive)
{
    const std::string image = MakeIso(1000);
    // CD speed counts in steps of 176.4 kB/s, so 16x is 2822 kB/s, or 0x0B06 in the command. The
    // read speed before it is FFFF, the highest the drive has. In the mode page, the 0x40 within
    // 0x41 turns the under-run protection on.
    settings.speed = 16;
    drive.InsertBlank("CD-R");
    ASSERT_THAT(Burn(image), EndsAs(None));
    EXPECT_THAT(drive.Commands("SET CD SPEED"), ElementsAre(HasSubstr("bb 00 ff ff 0b 06"))); // 2822 kB/s
    EXPECT_THAT(drive.Commands("MODE SELECT"), ElementsAre(HasSubstr("05 32 41 04 08")));

    // The command asks for 0x2B48 = 11,080 kB in each 0x03E8 = 1000 ms, which is 8 times 1385
    // kB/s, the nearest speed below the requested 10x. With the protection off the byte is 0x02,
    // without the 0x40.
    settings.speed = 10;
    settings.bufferUnderRun = false;
    drive.InsertBlank("DVD-R");
    ASSERT_THAT(Burn(image), EndsAs(None));
    EXPECT_THAT(drive.Commands("SET STREAMING"), ElementsAre(HasSubstr("00 00 2b 48 00 00 03 e8"))); // 8x
    // The log still contains the CD's MODE SELECT, so the last one is taken here.
    EXPECT_THAT(drive.Commands("MODE SELECT").back(), HasSubstr("05 32 02 05 08"));
}

TEST_F(DataDisc, ACancelLeavesTheDriveUsable)
{
    const std::string image = MakeIso(3'000'000);
    drive.InsertBlank("CD-RW");
    CancelWhenStalled(kWrite, 20);
    EXPECT_THAT(Burn(image), EndsAs(Cancelled));
    EXPECT_EQ(result, TaskResult::Cancelled);
    EXPECT_FALSE(drive.IsLocked());
    // The cache is flushed exactly once after a cancel, and the drive is unlocked, as checked
    // above.
    EXPECT_THAT(drive.Commands("SYNCHRONIZE CACHE"), testing::SizeIs(1));

    // The stalled WRITE, the cancel condition and the cancelled flag would each stop the next
    // burn. The disc is already partly written, so erasing must be allowed as well.
    drive.ClearFaults();
    task.cancelWhen = {};
    task.cancelled = false;
    settings.eraseRewritable = true;
    ASSERT_THAT(Burn(image), EndsAs(None));
    ExpectDiscHolds(image);
}

TEST_F(DataDisc, ACancelStopsTheBackgroundFormat)
{
    drive.InsertBlank("DVD+RW");
    CancelWhenStalled(kWrite, 2);
    EXPECT_THAT(Burn(MakeIso(1'000'000)), EndsAs(Cancelled));
    // Function 2 with the immediate bit set is what ends the background format on a DVD+RW, and it
    // must be the only CLOSE sent.
    EXPECT_THAT(drive.Commands("CLOSE"), ElementsAre(HasSubstr("5b 01 02")));
}

TEST_F(DataDisc, ACancelledVerificationIsToldFromAFailedOne)
{
    drive.InsertBlank("BD-R");
    settings.verify = true;
    CancelWhenStalled(kRead, 2);
    const BurnErrorCode error = Burn(MakeIso(1'000'000));
    EXPECT_THAT(error, EndsAs(VerificationCancelled));
    // The number is fixed from outside the enumeration, so inserting a value before it has to fail
    // here.
    EXPECT_EQ(int(error.first.code), 30); // as callers know it
    EXPECT_EQ(result, TaskResult::Cancelled);
    // The recording was complete before the verification began, so the cancel must not leave the
    // disc marked as unfinished.
    EXPECT_FALSE(FileExists(drive.PathOf("disc.unfinished")));
}

// Longer than the read-ahead buffer. Each sector begins with its number.
class NumberedSectors : public SectorSource {
public:
    // At 2048 bytes a sector this is 49,152,000 bytes.
    uint32_t SectorCount() const override { return 24'000; }

    // The span must be a whole number of sectors long, because subspan may not step past its end.
    // Sectors ahead of the unreadable one are still filled in before the failure is returned.
    BurnErrorCode Read(uint32_t first, std::span<uint8_t> out) override
    {
        for (uint32_t sector = first; !out.empty(); ++sector, out = out.subspan(kSectorSize)) {
            if (sector == unreadable)
                return SourceUnreadable;
            // Writes the number in the host's byte order. The test reads it back as little-endian,
            // so the two agree on a little-endian host.
            std::memcpy(out.data(), &sector, sizeof sector);
        }
        return {};
    }

    // The number of the sector that fails; when it is not set, the whole source can be read.
    std::optional<uint32_t> unreadable;
};

TEST_F(DataDisc, ASourceThatFailsIsReportedAndCostsNoDiscWhenItFailsEarly)
{
    NumberedSectors source;
    drive.InsertBlank("DVD+R");
    // Sector 5000 is among what is read ahead before the recording begins, so the failure is known
    // in time and the disc stays blank. The next burn uses the same disc.
    source.unreadable = 5000;
    EXPECT_THAT(BurnImageToDrive(task, source, CompilationType::IsoDisc, settings), EndsAs(SourceUnreadable));
    EXPECT_FALSE(drive.WasAskedToRecord());

    // The last sector is read long after the recording has begun. The disc is lost then, but it
    // must not be closed as if it were complete, and the burn after this needs a new blank.
    source.unreadable = 23'999;
    EXPECT_THAT(BurnImageToDrive(task, source, CompilationType::IsoDisc, settings), EndsAs(SourceUnreadable));
    EXPECT_THAT(drive.Commands("CLOSE"), IsEmpty());

    drive.InsertBlank("DVD+R");
    source.unreadable.reset();
    settings.verify = true;
    EXPECT_THAT(BurnImageToDrive(task, source, CompilationType::IsoDisc, settings), EndsAs(None));
    const LByteBuffer disc = ReadBytes(drive.PathOf("disc.iso"));
    // Fatal, because taking the last sector of a shorter buffer would reach outside it.
    ASSERT_EQ(disc.size(), size_t{24'000} * kSectorSize);
    EXPECT_EQ(ByteReader(ByteSpan(disc).last(kSectorSize)).U32Le(), 23'999u);
}

TEST_F(DataDisc, ADriveInUseIsLeftAlone)
{
    drive.InsertBlank("CD-R");
    // Has to stay in scope until the end of the test, as the drive is in use for as long as this
    // handle is open.
    const OpenedDrive other = OpenOpticalDrive(*CopyBurnerDeviceByIndex(0), DriveAccess::Exclusive);
    EXPECT_THAT(Burn(MakeIso(1000)), EndsAs(DriveInUse));
    // Exclusive use shuts out shared opening as well.
    EXPECT_EQ(OpenOpticalDrive(*CopyBurnerDeviceByIndex(0), DriveAccess::Shared).error, DriveOpenError::InUse);
    EXPECT_THAT(drive.Commands(), IsEmpty());
}

TEST_F(DataDisc, ErasingEmptiesEveryRewritableMedium)
{
    const std::string image = MakeIso(3'000'000);
    for (const bool full : {false, true}) {
        settings.fullErase = full;
        for (const std::string_view media : {"CD-RW", "DVD-RW", "DVD-RW RO", "DVD+RW", "DVD-RAM", "BD-RE"}) {
            SCOPED_TRACE(media);
            drive.InsertImage(media, image);
            // Caps the disc at 4000 sectors, or 8,192,000 bytes, which still holds the image and
            // keeps a full erase short.
            WriteTestFile("recorders/A/capacity", "4000");
            ASSERT_THAT(Erase(), EndsAs(None));
            EXPECT_THAT(MediaStatus(), EndsAs(None));
            // Matches CD-RW and DVD-RW, which are erased by BLANK: 0x10 is the immediate bit, with
            // type 0 for the whole disc and 1 for the minimal form. DVD-RW RO and DVD+RW do not
            // end this way and go to the other branch, where a full erase must leave all 4000
            // sectors zero and a quick one must not.
            if (media.ends_with("-RW"))
                EXPECT_THAT(drive.Commands("BLANK").back(), HasSubstr(full ? "a1 10" : "a1 11"));
            else
                EXPECT_EQ(ReadBytes(drive.PathOf("disc.iso")) == LByteBuffer(4000 * kSectorSize), full);
        }
    }
    drive.InsertImage("CD-R", image);
    EXPECT_THAT(Erase(), EndsAs(NotErasable));
    drive.InsertImage("CD-RW", image);
    drive.Fail(0xA1, 1, {SenseKey::MediumError, 0x51, 0x00});
    EXPECT_THAT(Erase(), EndsAs(EraseFailed));
}

// Whatever the last step of a burn or an erase is, its failure fails the job.
TEST_F(DataDisc, TheLastCommandOfEveryJobFailsItWhenItFails)
{
    const std::string image = MakeIso(1'000'000);
    for (const char* media :
         {"CD-R", "CD-RW", "DVD-R", "DVD-RW", "DVD-RW RO", "DVD+R", "DVD+RW", "DVD-RAM", "BD-R", "BD-RE"}) {
        SCOPED_TRACE(FormatString("burn of %s", media));
        // The first function puts in a fresh disc, the second runs the job and returns its error
        // code.
        ExpectItsLastStepsToFailIt([&] { drive.InsertBlank(media); },
                                   [&] {
                                       const BurnErrorCode error = Burn(image);
                                       // The result has to agree with the error code on each run,
                                       // whether a fault struck or not.
                                       EXPECT_EQ(result, error.Failed() ? TaskResult::Failed : TaskResult::Done);
                                       return error;
                                   });
    }
    for (const char* media : {"CD-RW", "DVD-RW", "DVD-RW RO", "DVD+RW", "DVD-RAM", "BD-RE"}) {
        SCOPED_TRACE(FormatString("erase of %s", media));
        ExpectItsLastStepsToFailIt([&] { drive.InsertImage(media, image); },
                                   [&] {
                                       const BurnErrorCode error = Erase();
                                       EXPECT_EQ(result, error.Failed() ? TaskResult::Failed : TaskResult::Done);
                                       return error;
                                   });
    }
}

// A drive that keeps media events is asked for nothing else while the tray is empty.
TEST_F(DataDisc, ErasingWaitsForADisc)
{
    const std::string image = MakeIso(1000);
    for (const bool keepsMediaEvents : {true, false}) {
        SCOPED_TRACE(keepsMediaEvents);
        drive.RemoveDisc();
        if (!keepsMediaEvents)
            drive.Fail(0x4A, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
        drive.ClearCommands();
        std::optional<Deadline> waited; // from when the job asks for a disc
        // The job polls this to learn whether to stop. It always answers no, and serves as a way
        // to act while the job waits: one second after the request for a disc it puts one in.
        task.cancelWhen = [&] {
            if (!waited && !task.statuses.empty() && task.statuses.back().starts_with("Please insert"))
                waited.emplace(1000);
            if (waited && waited->HasPassed()) {
                waited.reset();
                // Without this, the old request would start the timer again and exchange the disc
                // a second time during the erase.
                task.statuses.clear();
                drive.InsertImage("DVD-RW", image);
            }
            return false;
        };
        EXPECT_THAT(Erase(), EndsAs(None));
        EXPECT_FALSE(FileExists(drive.PathOf("disc.iso")));
        const LStringList commands = drive.Commands();
        const auto isEvent = [](const std::string& line) { return line.starts_with("GET EVENT STATUS"); };
        const auto first = std::ranges::find_if(commands, isEvent);
        // The base of the reverse iterator is one past the last matching line, so the range runs
        // from the first event poll to the last one inclusive.
        const auto last = std::ranges::find_if(commands.rbegin(), commands.rend(), isEvent).base();
        ASSERT_LT(first, last);
        // An equality covers both passes: with media events there may be no TEST UNIT READY in
        // between, and without them there must be at least one.
        EXPECT_EQ(std::none_of(first, last, [](const std::string& line) { return line.starts_with("TEST UNIT"); }),
                  keepsMediaEvents);
        drive.ClearFaults();
    }

    drive.RemoveDisc();
    // Stops the job as soon as it asks for a disc, so the wait itself has to respond to a cancel.
    task.cancelWhen = [&] { return task.statuses.back().starts_with("Please insert"); };
    EXPECT_THAT(Erase(), EndsAs(Cancelled));
}

TEST_F(DataDisc, ADriveThatOnlyReadsSavesAnOverwritableDisc)
{
    const std::string image = MakeIso(1000);
    drive.LimitWriting("");
    drive.InsertImage("DVD+RW", image);
    // READ FORMAT CAPACITIES and READ DISC INFORMATION, which a drive that only reads may not
    // know. The size of the disc has to be found without them.
    for (const uint8_t unknownToReaders : {0x23, 0x51})
        drive.Fail(unknownToReaders, 1, {SenseKey::IllegalRequest, 0x20, 0x00});
    ExpectDiscHolds(image);
}

TEST_F(DataDisc, AMixedModeCdIsSavedAsItsDataTrack)
{
    const std::string image = MakeIso(1'000'000);
    // 400 audio sectors of 2352 bytes. The disc has no data track until the image is copied into
    // the drive's folder below.
    drive.InsertAudioCd({NoiseBytes(400 * 2352)});
    EXPECT_THAT(Save(), EndsAs(NoDataOnDisc));
    ASSERT_TRUE(CopyFileReplacing(image, drive.PathOf("disc.iso")));
    ExpectDiscHolds(image);
}

TEST_F(DataDisc, ADiscThatCannotBeSavedLeavesNoFile)
{
    drive.InsertImage("DVD-ROM", MakeIso(3'000'000));
    drive.Fail(kRead, 30, {SenseKey::MediumError, 0x11, 0x00});
    const BurnErrorCode error = Save();
    EXPECT_THAT(error, EndsAs(DiscUnreadable));
    // The message names the sector where the failed command began, not where the image's step began.
    const LStringList failed = drive.Commands("READ:");
    const auto read = std::ranges::find_if(failed, [](const std::string& line) { return line.ends_with("03/11/00"); });
    ASSERT_NE(read, failed.end());
    // Drops the five characters of "READ:" and splits the command into its bytes. Bytes 2 to 5 are
    // the address with the highest first, so 00 00 02 60 gives sector 608.
    const std::vector<std::string_view> bytes = Split(Trim(std::string_view(*read).substr(5)), ' ');
    uint32_t sector = 0;
    for (size_t i = 2; i < 6; ++i)
        sector = sector << 8 | uint32_t(ParseHex(bytes.at(i)));
    // If the failed READ began on a multiple of 512, both readings of the message would give the
    // same number and the check below would prove nothing.
    ASSERT_NE(sector % 512, 0u);
    EXPECT_EQ(error.first.message, FormatString("near sector %u", sector));
    drive.ClearFaults();
    EXPECT_THAT(Save(ExtractBootSectors), EndsAs(NotBootable));
    drive.MarkCopyProtected();
    EXPECT_THAT(Save(), EndsAs(CopyProtected));
    // The file is looked for once, after three kinds of failure: an unreadable sector, a disc
    // without a boot image and a copy-protected one.
    EXPECT_FALSE(FileExists(TestPath("saved")));
}

// A READ that fails is tried again; one that keeps failing fails the job, wherever it lies, and is never taken for
// the end of the disc. Both images end in file data, and a CD-R has two unreadable sectors after its track.
TEST_F(DataDisc, AReadThatFailsIsTriedAgainAndNeverEndsTheImage)
{
    const std::string iso = MakeIso(1'000'000);
    LAbstractFileSystem tree("Label");
    tree.GetRoot().AddFile(WriteTestFile("noise.bin", NoiseBytes(1'000'000, 3)), 1'000'000, 0);
    DataDiscBurnJob udfJob(tree, TestPath("udf.iso"), CompilationType::DataDvdUdf);
    ASSERT_EQ(WriteDataDisc(task, udfJob), TaskResult::Done);

    const ScsiSense senses[] = {{SenseKey::MediumError, 0x11, 0x00}, {SenseKey::HardwareError, 0x44, 0x00}};
    for (const char* media : {"CD-ROM", "CD-R", "DVD-ROM"}) {
        for (const std::string& image : {iso, udfJob.outputPath}) {
            drive.InsertImage(media, image);
            drive.ClearFaults();
            drive.ClearCommands();
            ASSERT_THAT(Save(), EndsAs(None));
            // The undisturbed save shows how many READs there are, so that the last one can be
            // picked by its number. The log was cleared before it to count no others.
            const int reads = int(drive.Commands("READ:").size());
            for (const bool atTheEnd : {false, true}) {
                for (const int failures : {2, 3}) {
                    SCOPED_TRACE(FormatString("%s %s, %d failures of the %s READ", media, image.c_str(), failures,
                                              atTheEnd ? "last" : "first"));
                    drive.ClearFaults();
                    // Two failures leave a third attempt that succeeds, and three use up all
                    // attempts. The index also varies the error: 2 % 2 picks the medium error and
                    // 3 % 2 the hardware error.
                    drive.Fail(kRead, atTheEnd ? reads : 1, senses[failures % 2], failures);
                    // A file left by the previous round would otherwise hide that nothing was
                    // saved, or be taken for one that a failed job left behind.
                    DeleteFile(TestPath("saved"));
                    const BurnErrorCode error = Save();
                    if (failures < 3) {
                        ASSERT_THAT(error, EndsAs(None));
                        EXPECT_TRUE(ReadBytes(TestPath("saved")) == ReadBytes(image));
                        continue;
                    }
                    EXPECT_THAT(error, EndsAs(DiscUnreadable));
                    EXPECT_EQ(SenseOf(error), senses[failures % 2]);
                    EXPECT_EQ(result, TaskResult::Failed);
                    EXPECT_FALSE(FileExists(TestPath("saved")));
                }
            }
        }
    }
}

// A blank overwritable disc is blank, whatever its first READ says once.
TEST_F(DataDisc, ABlankOverwritableDiscIsBlankThoughAReadFailsOnce)
{
    const std::string image = MakeIso(100'000);
    for (const char* media : {"DVD+RW", "BD-RE", "DVD-RAM", "DVD-RW RO"}) {
        SCOPED_TRACE(media);
        drive.InsertBlank(media);
        ASSERT_THAT(Erase(), EndsAs(None));
        // Strikes the first READ once. The failure must neither end the burn nor make the disc
        // count as used.
        drive.Fail(kRead, 1, {SenseKey::MediumError, 0x11, 0x00}, 1);
        ASSERT_THAT(Burn(image), EndsAs(None));
        drive.ClearFaults();
        ExpectDiscHolds(image);
    }
}

TEST_F(DataDisc, TheBootImageIsExtracted)
{
    // Exactly four sectors, so the extracted image needs no padding and can be compared in full.
    // Without a load size, genisoimage records the length of the entire boot file.
    const LByteBuffer boot = NoiseBytes(4 * kSectorSize);
    WriteTestFile("files/boot.img", boot);
    RunTool({"genisoimage", "-quiet", "-no-emul-boot", "-b", "boot.img", "-o", "boot.iso", "files"});
    drive.InsertImage("CD-R", TestPath("boot.iso"));
    ASSERT_THAT(Save(ExtractBootSectors), EndsAs(None));
    EXPECT_TRUE(ReadBytes(TestPath("saved")) == boot);
}

} // namespace
} // namespace tolvane::test

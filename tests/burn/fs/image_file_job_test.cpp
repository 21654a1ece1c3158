/*
 * Runs the data disc job with a file as its target and checks both the image written and what is
 * left after a failure. The fixture puts a source file of 3,000,000 bytes into a folder, scans it
 * into a tree and sets up a job over an earlier image. Tests then change the source, the limits or
 * the settings, some of them through InterferingTask after the layout is done. ExpectFailure()
 * holds the common rule that a failed or cancelled job leaves the earlier image as it was and no
 * other file beside it.
 */
#include "base/descriptor.h"
#include "base/file_system.h"
#include "burn/device/burn_settings.h"
#include "burn/fs/el_torito.h"
#include "burn/jobs/data_disc_job.h"
#include "tests/burn/fs/image_fixture.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/needs_root.h"
#include "tests/support/recording_task.h"
#include "tests/support/small_disk.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Lets a test act between the layout and the first write.
class InterferingTask : public RecordingTask {
public:
    void SetStatusText(std::string_view text, int /*line*/) override
    {
        // The text has to match the status that the job reports, or the hook never runs. An empty
        // hook is skipped, as calling an empty std::function throws.
        if (text == "Writing image file" && beforeWriting)
            beforeWriting();
    }

    std::function<void()> beforeWriting;
};

class ImageFileJob : public testing::Test {
protected:
    // Runs the job itself, so a test prepares the fault first. The output must still hold "earlier
    // image" at that point, and an empty file name matches any message.
    void ExpectFailure(TaskResult result, BurnError code, const std::string& file)
    {
        EXPECT_EQ(WriteDataDisc(task, job), result);
        EXPECT_EQ(job.error.first.code, code);
        EXPECT_THAT(job.error.first.message, HasSubstr(file));
        EXPECT_THAT(ListTree(TestPath("out")), ElementsAre("disc.iso"));
        EXPECT_TRUE(ReadText(output) == "earlier image");
    }

    const std::string source = WriteTestFile("tree/source", NoiseBytes(3'000'000));
    const std::string output = WriteTestFile("out/disc.iso", "earlier image");
    // Members are initialised in the order they are declared: the source must be on disk before
    // the folder is scanned, and the job below needs both the tree and the output path.
    const LAbstractFileSystem tree = ScanFolder("tree");
    DataDiscBurnJob job{tree, output, CompilationType::DataCdUdf};
    InterferingTask task;
};

TEST_F(ImageFileJob, ReplacesTheImageAndBootsWhenTheSettingsSaySo)
{
    LDiskBurnSettings settings{.bootableSectors = WriteTestFile("boot", "code")};
    // The bootable image is made last, so it is the one whose files are compared after the loop.
    for (const bool bootable : {false, true}) {
        settings.bootable = bootable;
        settings.Save();
        ASSERT_EQ(WriteDataDisc(task, job), TaskResult::Done);
        EXPECT_EQ(task.progress, 1);
        EXPECT_EQ(FindBootImage(*OpenImageFile(output).source).has_value(), bootable);
    }
    EXPECT_EQ(Extract(output, Reader::XorrisoJoliet), TakeSnapshot(TestPath("tree")));
}

TEST_F(ImageFileJob, CopiesAnImageAndFillsUpItsLastSector)
{
    // Comes first, while the earlier image is still there for ExpectFailure() to find.
    job.SetSourceIso(TestPath("missing.iso"));
    ExpectFailure(TaskResult::Failed, BurnError::ImageUnreadable, "missing.iso");

    RunTool({"genisoimage", "-quiet", "-o", TestPath("source.iso"), TestPath("tree")});
    // Four bytes past a sector boundary, so the copy must end with 2044 bytes of filling.
    const std::string image = WriteTestFile("odd.iso", std::string(AsText(ReadBytes(TestPath("source.iso")))) + "tail");
    job.SetSourceIso(image);
    ASSERT_EQ(WriteDataDisc(task, job), TaskResult::Done);
    LByteBuffer expected = ReadBytes(image);
    expected.resize(SectorsFor(expected.size()) * kSectorSize);
    EXPECT_TRUE(ReadBytes(output) == expected);
}

TEST_F(ImageFileJob, RecordsAllOfASourceThatHasGrownSinceItWasAdded)
{
    // Leaves a gap between the old end at 3,000,000 and the new bytes, for a size of 4,000,004.
    // The tree still records the old size.
    Overwrite(source, 4'000'000, "more");
    ASSERT_EQ(WriteDataDisc(task, job), TaskResult::Done);
    EXPECT_EQ(UdfImage(output).Read("source", 4'000'000), "more");
}

TEST_F(ImageFileJob, NamesASourceThatIsLostBeforeOrDuringTheJob)
{
    const std::vector<std::pair<std::function<void()>, BurnError>> mishaps = {
        {[&] { DeleteFile(source); }, BurnError::SourceUnreadable},
        {[&] { WriteTestFile("tree/source", "short"); }, BurnError::SourceChanged},
        {[&] { DeleteFile(source) && CreateFolderRecursive(source); }, BurnError::SourceUnreadable},
    };
    // Each mishap is met twice: first by the hook, after the layout, and then by a new job that
    // finds the source already spoilt. Both must give the same error.
    for (const auto& [mishap, code] : mishaps) {
        DeleteFolderTree(source);
        WriteTestFile("tree/source", NoiseBytes(3'000'000));
        task.beforeWriting = mishap;
        ExpectFailure(TaskResult::Failed, code, source);

        task.beforeWriting = [] { ADD_FAILURE() << "the layout should have noticed"; };
        ExpectFailure(TaskResult::Failed, code, source);
    }

    // Another file put in its place, of the same size and time, is noticed all the same.
    DeleteFolderTree(source);
    // The last mishap left a folder under this name, which had to go before a file could be
    // written here.
    WriteTestFile("tree/source", NoiseBytes(3'000'000));
    task.beforeWriting = [&] {
        LByteBuffer other = ReadBytes(source);
        other[0] ^= 1;
        // The copy has the size of the source and is given its times, so neither tells them apart.
        // After the rename the path leads to another inode.
        const std::string copy = WriteTestFile("copy", other);
        struct stat status = {};
        ASSERT_EQ(stat(source.c_str(), &status), 0);
        const std::array times = {status.st_atim, status.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times.data(), 0), 0);
        ASSERT_EQ(rename(copy.c_str(), source.c_str()), 0);
    };
    ExpectFailure(TaskResult::Failed, BurnError::SourceChanged, source);
}

// The records of a file system grow with its files, on the thread that lays it out: where memory runs short, the
// job fails for that, and the earlier image stays.
TEST_F(ImageFileJob, ATreeThatCannotBeLaidOutInMemoryFailsTheJobAsSuch)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
    LAbstractFileSystem many;
    for (int folder = 0; folder < 100; ++folder) {
        LFileSystemNode* added = many.GetRoot().AddFolder(FormatString("folder %d", folder), 0);
        // Each file is added as "source" and renamed before the next one, so no clash is numbered.
        // The 300,000 entries share one real file, as the layout is meant to fail before any
        // content matters.
        for (int file = 0; file < 3000; ++file)
            added->AddFile(source, 3'000'000, 0)->SetName(FormatString("a file of a long name %d", file));
    }
    DataDiscBurnJob large{many, output, CompilationType::DataDvdIso};
    // The tree is built before the limit applies, so it is the job that runs short. 96 MiB come to
    // about 335 bytes for each file.
    EXPECT_TRUE(PassesWithRoom(uint64_t{96} << 20, [&] {
        return WriteDataDisc(task, large) == TaskResult::Failed && large.error.Is(BurnError::OutOfResources) &&
               large.error.first.message.find("not enough memory") != std::string::npos &&
               ReadText(output) == "earlier image" && ListTree(TestPath("out")) == LStringList{"disc.iso"};
    }));
}

TEST_F(ImageFileJob, ReportsAnImageThatCannotBeWritten)
{
    // Half the size of the source, so the limit is met in the middle of writing.
    const FileSizeLimit limit(1'500'000);
    ExpectFailure(TaskResult::Failed, BurnError::ImageWriteFailed, output);

    // The message cannot hold all of this path.
    job.outputPath = TestPath(std::string(250, 'a') + '/' + std::string(250, 'b') + "/name.iso");
    // The end of a path that is too long must survive the shortening, as it holds the file name.
    ExpectFailure(TaskResult::Failed, BurnError::ImageWriteFailed, "/name.iso: ");
}

TEST_F(ImageFileJob, ReportsAFullDisk)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    // Full while the first sectors are written, or only once the data of the file is copied.
    for (const char* size : {"1m", "2m"}) {
        const SmallDisk disk(TestPath("out"), size);
        // The small disk now covers "out", so the earlier image has to be written again on it.
        WriteTestFile("out/disc.iso", "earlier image");
        ExpectFailure(TaskResult::Failed, BurnError::ImageDiskFull, output);
    }
}

TEST_F(ImageFileJob, CanBeCancelledInEitherStep)
{
    // The flag stays set after the first run, which is what cancels the second one.
    task.beforeWriting = [&] { task.cancelled = true; };
    ExpectFailure(TaskResult::Cancelled, BurnError::Cancelled, "");
    ExpectFailure(TaskResult::Cancelled, BurnError::Cancelled, ""); // now from the start
}

} // namespace
} // namespace tolvane::test

/*
 * Unpacks archives of zeros that are small when packed and large when not, and checks that
 * extraction stops at the disk's free space or at the caller's limit. A refused archive must
 * report one error that names it and leave the folder empty; one that fits must come out complete.
 */
#include "base/file_system.h"
#include "base/zip.h"
#include "tests/support/files.h"
#include "tests/support/needs_root.h"
#include "tests/support/recording_task.h"
#include "tests/support/small_disk.h"
#include "tests/support/web_server.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Rules out the caller's limit, so that only the space on the disk can refuse.
constexpr uint64_t kNoLimit = UINT64_MAX;

TEST(Zip, RefusesAnArchiveThatWouldFillTheDiskBeforeWritingAnything)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    // Each file fits by itself; all three do not. Zeros pack small, as in an archive made to fill a disk.
    const std::string zeros(400'000, '\0');
    const std::string bomb = WriteTestFile("bomb.zip", MakeZip({{"a", zeros}, {"b", zeros}, {"c", zeros}}));
    const std::string fitting = WriteTestFile("fitting.zip", MakeZip({{"a", zeros}, {"b", zeros}}));
    const std::string folder = TestPath("out");
    ASSERT_TRUE(CreateFolderRecursive(folder));
    // Mounted over the folder, which therefore has to exist already. Two files take 800,000 bytes
    // and fit into 1 MiB; three take 1,200,000 and do not.
    const SmallDisk disk(folder, "1m");

    RecordingTask task;
    EXPECT_EQ(ExtractZipTask(task, bomb, folder, kNoLimit), TaskResult::Failed);
    EXPECT_THAT(task.errors, ElementsAre(HasSubstr("bomb.zip")));
    EXPECT_THAT(ListTree(folder), IsEmpty());

    // Goes into the same folder, so leftovers of the refused archive would take room and show up
    // in the list.
    EXPECT_EQ(ExtractZipTask(task, fitting, folder, kNoLimit), TaskResult::Done);
    EXPECT_THAT(ListTree(folder), ElementsAre("a", "b"));
}

TEST(Zip, UnpacksNoMoreThanItsLimitWhateverTheHeadersSay)
{
    constexpr uint64_t kLimit = 1'000'000;
    // Zeros pack a thousand to one, as in an archive made to fill a disk.
    const std::string zeros(400'000, '\0');
    const std::string honest = MakeZip({{"a", zeros}, {"b", zeros}, {"c", zeros}});
    // The headers claim 1000 bytes for 1,200,000, so a check of the announced sizes would let it
    // pass. The limit has to hold while the data is unpacked, and what was written by then has to
    // go.
    const std::string lying = WithFalseSizes(MakeZip({{"a", zeros + zeros + zeros}}), 1000);
    const struct {
        std::string name;
        std::string archive;
    } bombs[] = {{"honest.zip", honest}, {"lying.zip", lying}};

    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const std::string folder = TestPath(bomb.name + ".out");
        ASSERT_TRUE(CreateFolderRecursive(folder));
        RecordingTask task;
        EXPECT_EQ(ExtractZipTask(task, WriteTestFile(bomb.name, bomb.archive), folder, kLimit), TaskResult::Failed);
        EXPECT_THAT(task.errors, ElementsAre(HasSubstr(bomb.name)));
        EXPECT_THAT(ListTree(folder), IsEmpty());
    }

    const std::string folder = TestPath("fitting");
    RecordingTask task;
    const std::string fitting = WriteTestFile("fitting.zip", MakeZip({{"a", zeros}, {"b", zeros}}));
    // 800,000 bytes stay under the limit of 1,000,000.
    EXPECT_EQ(ExtractZipTask(task, fitting, folder, kLimit), TaskResult::Done);
    EXPECT_THAT(ListTree(folder), ElementsAre("a", "b"));
}

} // namespace
} // namespace tolvane::test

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

TEST(Zip, RefusesAnArchiveThatWouldFillTheDiskBeforeWritingAnything)
{
    TOLVANE_NEEDS_ROOT("mounting a small disk");
    // Each file fits by itself; all three do not. Zeros pack small, as in an archive made to fill a disk.
    const std::string zeros(400'000, '\0');
    const std::string bomb = WriteTestFile("bomb.zip", MakeZip({{"a", zeros}, {"b", zeros}, {"c", zeros}}));
    const std::string fitting = WriteTestFile("fitting.zip", MakeZip({{"a", zeros}, {"b", zeros}}));
    const std::string folder = TestPath("out");
    ASSERT_TRUE(CreateFolderRecursive(folder));
    const SmallDisk disk(folder, "1m");

    RecordingTask task;
    EXPECT_EQ(ExtractZipTask(task, bomb, folder), TaskResult::Failed);
    EXPECT_THAT(task.errors, ElementsAre(HasSubstr("bomb.zip")));
    EXPECT_THAT(ListTree(folder), IsEmpty());

    EXPECT_EQ(ExtractZipTask(task, fitting, folder), TaskResult::Done);
    EXPECT_THAT(ListTree(folder), ElementsAre("a", "b"));
}

} // namespace
} // namespace tolvane::test

/*
 * Runs EmptyTrash on a trash folder inside the test's own data folder, first before anything has
 * been put there, then with nested entries and a symbolic link in it.
 */
#include "base/file_system.h"
#include "base/folders.h"
#include "gui/controls/trash.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvane {
namespace {

using namespace test;

TEST(Trash, IsEmptiedWithoutFollowingLinks)
{
    setenv("XDG_DATA_HOME", TestPath("data").c_str(), 1);
    // XDG_DATA_HOME has to take effect before the first EmptyTrash. Otherwise the calls below
    // would empty another trash, so a mismatch ends the test here.
    ASSERT_EQ(GetAppSupportFolder(), TestPath("data"));
    const std::string trash = TestPath("data/Trash");
    EXPECT_TRUE(EmptyTrash(nullptr));

    for (const char* name : {"files/a.txt", "info/a.txt.trashinfo", "files/__MACOSX/b", "info/__MACOSX.trashinfo"})
        WriteTestFile(std::string("data/Trash/") + name, "x");
    const std::string kept = WriteTestFile("kept/c.txt", "x");
    std::filesystem::create_directory_symlink(TestPath("kept"), trash + "/files/link");

    EXPECT_TRUE(EmptyTrash(nullptr));
    EXPECT_TRUE(std::filesystem::is_empty(trash + "/files") && std::filesystem::is_empty(trash + "/info"));
    EXPECT_TRUE(FileExists(kept));
}

} // namespace
} // namespace tolvane

#include "base/file_system.h"
#include "base/folders.h"
#include "base/settings.h"
#include "gui/controls/promised_files.h"
#include "gui/controls/trash.h"
#include "tests/gui/support/driver.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvane {
namespace {

using namespace test;

// In place of each pause, the program that writes the files takes its next step.
struct SteppedTask : RecordingTask {
    WaitResult WaitForPollSet(LPollSet&, int) override
    {
        if (next < steps.size())
            steps[next++]();
        return WaitResult::TimedOut;
    }

    std::vector<std::function<void()>> steps;
    size_t next = 0;
};

TEST(PromisedFiles, AreMovedOnceAllHaveStoppedGrowing)
{
    WriteTestFile("in/a.wav", "half");
    WriteTestFile("out/a.wav", "older");
    SteppedTask task;
    task.steps = {[] {}, [] { WriteTestFile("in/b.wav", "b"); }, [] { WriteTestFile("in/a.wav", "the whole"); }};
    PromisedFiles files{TestPath("in"), TestPath("out"), 2};

    EXPECT_EQ(MovePromisedFiles(task, files), TaskResult::Done);
    EXPECT_EQ(files.paths, (LStringList{TestPath("out/a_0.wav"), TestPath("out/b.wav")}));
    EXPECT_EQ(ReadText(TestPath("out/a_0.wav")), "the whole");
    EXPECT_EQ(ReadText(TestPath("out/a.wav")), "older");
    EXPECT_EQ(task.errors.size(), 1u);
    EXPECT_FALSE(FileExists(TestPath("in")));
}

TEST(PromisedFiles, OneThatCannotBeMovedStaysButACancelDeletesAll)
{
    const std::string path = WriteTestFile("in/a.wav", "only copy");
    SteppedTask task;
    PromisedFiles files{TestPath("in"), WriteTestFile("not a folder", ""), 1};
    EXPECT_EQ(MovePromisedFiles(task, files), TaskResult::Done);
    EXPECT_EQ(files.paths, LStringList{path});
    EXPECT_EQ(ReadText(path), "only copy");
    EXPECT_TRUE(task.errors.at(0).starts_with("Failed to move"));

    files.expectedCount = 2;
    task.steps = {[&] { task.cancelled = true; }};
    EXPECT_EQ(MovePromisedFiles(task, files), TaskResult::Cancelled);
    EXPECT_FALSE(FileExists(TestPath("in")));
}

// A move to another volume is a copy, and the original may go only once the copy is whole.
TEST(PromisedFiles, ReachAnotherVolumeByCopyingAndStayWhenTheCopyFails)
{
    const std::string memory = "/dev/shm";
    if (GetFileInfo(memory).value_or(FileInfo()).device == GetFileInfo(TestPath("")).value_or(FileInfo()).device)
        GTEST_SKIP() << memory << " is on the volume of the tests";

    const std::string path = WriteTestFile("in/a.wav", "sound");
    SteppedTask task;
    PromisedFiles files{TestPath("in"), "/proc", 1}; // files cannot be made there
    EXPECT_EQ(MovePromisedFiles(task, files), TaskResult::Done);
    EXPECT_EQ(files.paths, LStringList{path});
    EXPECT_EQ(ReadText(path), "sound");
    EXPECT_TRUE(task.errors.at(0).starts_with("Failed to move"));

    const TemporaryFolder elsewhere(memory, "promised");
    ASSERT_TRUE(elsewhere);
    const std::string& destination = elsewhere.Path();
    files.destination = destination;
    EXPECT_EQ(MovePromisedFiles(task, files), TaskResult::Done);
    EXPECT_EQ(files.paths, LStringList{destination + "/a.wav"});
    EXPECT_EQ(ReadText(destination + "/a.wav"), "sound");
    EXPECT_FALSE(FileExists(TestPath("in")));
}

TEST(PromisedFiles, TheUserChoosesWhereTheyGo)
{
    WriteTestFile("in/a.wav", "a");
    CreateFolderRecursive(TestPath("out"));
    PromisedFiles files{.receiveFolder = TestPath("in"), .expectedCount = 1};
    Script script;
    script.AnswerMessageBox("Destination Folder", "Move to folder...");
    script.AnswerFilePanel({});
    script.AnswerMessageBox("Destination Folder", "Move to folder...");
    script.AnswerFilePanel({TestPath("out")});
    script.AnswerMessageBox("finished successfully", "Cancel");

    EXPECT_EQ(ReceivePromisedFiles(nullptr, files), TaskResult::Done);
    EXPECT_EQ(files.paths, LStringList{TestPath("out/a.wav")});
    EXPECT_EQ(GetSetting("Settings", "PasteboardPromisedFilesDestinationFolder"), TestPath("out"));
}

TEST(Trash, IsEmptiedWithoutFollowingLinks)
{
    setenv("XDG_DATA_HOME", TestPath("data").c_str(), 1);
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

// Hidden runs in which the disc has to be changed, or the drive fails.
#include "base/file_system.h"
#include "base/folders.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;

class HiddenRun {
public:
    HiddenRun(const SimulatedDrive& drive, LStringList arguments)
    {
        arguments.insert(arguments.begin(), {BuildPath("bin/tolvane"), "-hide", "-exit", "-drive", drive.Name()});
        m_program = ChildProcess::Start(arguments, {.errors = ChildProcess::Stream::Pipe, .folder = TestPath()});
    }

    // Empty once the program has ended.
    std::string ReadErrorLine()
    {
        std::string line;
        for (char c = 0; read(m_program->Errors().Get(), &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }

    int WaitForStatus()
    {
        EXPECT_TRUE(WaitUntil([this] { return !m_program->IsRunning(); }));
        return m_program->ExitCode().value_or(-1);
    }

private:
    std::optional<ChildProcess> m_program;
};

std::string MakeImage()
{
    WriteTestFile("files/a.txt", "content");
    RunTool({"genisoimage", "-quiet", "-J", "-o", "source.iso", "files"});
    return TestPath("source.iso");
}

std::string ReadBurnedFile(const SimulatedDrive& drive)
{
    return RunTool({"isoinfo", "-J", "-x", "/a.txt", "-i", drive.PathOf("disc.iso")});
}

TEST(HiddenJobs, EachCopyWaitsForItsOwnDisc)
{
    SimulatedDrive drive("A", "CD-R");
    HiddenRun run(drive, {"-type", "datacd", "-copies", "2", "-file", WriteTestFile("a.txt", "content"), "-burn"});
    ASSERT_THAT(run.ReadErrorLine(), HasSubstr("Please insert a new disc"));
    EXPECT_EQ(ReadBurnedFile(drive), "content");

    drive.InsertBlank("CD-R");
    EXPECT_EQ(run.WaitForStatus(), 0);
    EXPECT_EQ(ReadBurnedFile(drive), "content");
}

TEST(HiddenJobs, ACopyInOneDriveSparesItsSource)
{
    SimulatedDrive drive;
    drive.InsertImage("DVD-RW", MakeImage());
    SetSettingBool("CDRecorder", "EraseCDRW", true);
    HiddenRun run(drive, {"-copy", drive.Name()});
    ASSERT_THAT(run.ReadErrorLine(), HasSubstr("Please insert a new disc"));
    EXPECT_FALSE(drive.WasAskedToRecord());

    drive.InsertBlank("DVD+R");
    EXPECT_EQ(run.WaitForStatus(), 0);
    EXPECT_EQ(ReadBurnedFile(drive), "content");
    EXPECT_THAT(LDirectoryIterator(GetCachesFolder(), "copy*").Names(), testing::IsEmpty());
}

TEST(HiddenJobs, WhatTheDriveOrTheDiscRefusesFailsTheRun)
{
    const std::string image = MakeImage();
    SimulatedDrive drive;
    const auto expectFailure = [&](const LStringList& arguments, const std::string& reason) {
        HiddenRun run(drive, arguments);
        EXPECT_THAT(run.ReadErrorLine(), HasSubstr(reason));
        EXPECT_EQ(run.WaitForStatus(), 1) << reason;
    };
    expectFailure({"-erase"}, "no disc");
    expectFailure({"-isocreate", "out.iso"}, "no disc");

    drive.InsertBlank("DVD+R");
    expectFailure({"-erase"}, "must be rewritable");
    expectFailure({"-isocreate", "out.iso"}, "blank");
    expectFailure({"-isowrite", "missing.iso"}, "missing.iso");
    drive.Fail(SimulatedDrive::kWrite, 1, {SenseKey::MediumError, 0x0C, 0});
    expectFailure({"-isowrite", image}, "Error Writing to Disc");

    constexpr uint8_t kBlank = 0xA1;
    drive.InsertImage("DVD-RW", image);
    drive.Fail(kBlank, 1, {SenseKey::MediumError, 0x51, 0});
    expectFailure({"-isowrite", image}, "not empty");
    expectFailure({"-copy", "SIM nowhere"}, "SIM nowhere");
    expectFailure({"-erase"}, "Error Erasing the Disc");
    drive.InsertImage("DVD-ROM", image);
    drive.MarkCopyProtected();
    expectFailure({"-copy", drive.Name()}, "copyrighted");
    EXPECT_FALSE(FileExists(TestPath("out.iso")));
}

} // namespace
} // namespace tolvane::test

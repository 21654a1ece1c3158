/*
 * Checks how command-line arguments become a parsed line, without opening a window.
 * ParseCommandLine sorts them into ordered steps, single settings such as the disc type and the
 * drive, and a record of what follows a project. MakePathsAbsolute works on the raw arguments
 * instead and hands them back with the file paths completed.
 */
#include "app/mainwindow/command_line.h"
#include "base/path.h"
#include "tests/support/simulated_drives.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using Action = CommandLine::Action;
using Step = CommandLine::Step;
using testing::ElementsAre;

TEST(CommandLine, KeepsTheOrderOfStepsAndTheValuesOfJobsApart)
{
    const CommandLine line =
        ParseCommandLine({"first.wav", "-installer", "-BURN", "-copies", "0", "-label", "-exit", "-isowrite", "in.iso",
                          "-drive", "out.iso", "-type", "udfdvd", "-copies", "3", "-file"});
    // Of the two copy counts only the 3 becomes a step, and the 0 yields none. -installer adds no
    // step either, and -BURN counts as -burn because case is ignored.
    EXPECT_THAT(line.steps, ElementsAre(Step{Action::AddPath, "first.wav"}, Step{Action::SetCopies, "", 3}));
    EXPECT_EQ(line.type, CompilationType::DataDvdUdf);
    EXPECT_EQ(line.imageToWrite, "in.iso");
    EXPECT_EQ(line.drive, "out.iso");
    EXPECT_TRUE(line.burn);
    // A value never swallows the next switch.
    EXPECT_TRUE(line.exit);
    // The final -file lacks a value too, but the first such switch is the one reported.
    EXPECT_EQ(line.switchWithoutValue, "-label");
    EXPECT_EQ(ParseCommandLine({"-label", "A"}).switchWithoutValue, std::nullopt);
    EXPECT_EQ(ParseCommandLine({"-burn", "-file"}).switchWithoutValue, "-file");
    // An empty value counts as a missing one.
    EXPECT_EQ(ParseCommandLine({"-drive", "", "-burn"}).switchWithoutValue, "-drive");
}

// Whatever follows a project refuses the line, and is still read for the switches that say how to end.
TEST(CommandLine, ProjectEndsTheLine)
{
    using AfterProject = CommandLine::AfterProject;
    for (const LStringList& arguments : {LStringList{"-load", "p.tvp", "-burn"}, LStringList{"p.tvp", "-burn"}}) {
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.steps.front(), (Step{Action::LoadProject, "p.tvp"}));
        EXPECT_EQ(line.afterProject, (AfterProject{"p.tvp", {"-burn"}}));
        EXPECT_TRUE(line.IsWrong());
    }
    const CommandLine line =
        ParseCommandLine({"-hide", "-file", "x", "a.tvp", "", "-drive", "o.iso", "b.tvp", "-exit"});
    // The empty argument is left out of the rest, while -exit stays in it and still takes effect.
    EXPECT_EQ(line.afterProject, (AfterProject{"a.tvp", {"-drive", "o.iso", "b.tvp", "-exit"}}));
    EXPECT_TRUE(line.exit);
    for (const LStringList& alone : {LStringList{"-file", "x", "p.tvp"}, LStringList{"-load", "p.tvp", ""}})
        EXPECT_FALSE(ParseCommandLine(alone).IsWrong());
}

TEST(CommandLine, OnlyPathsAreMadeAbsolute)
{
    // With this drive present, SIM A names a drive and stays as it is, whereas c names none and is
    // completed as a file path.
    const SimulatedDrive drive("A");
    EXPECT_THAT(
        MakePathsAbsolute({"a", "-label", "b", "-drive", "SIM A", "-drive", "c", "-burn", "-list", "d", "-file"}),
        ElementsAre(GetAbsolutePath("a"), "-label", "b", "-drive", "SIM A", "-drive", GetAbsolutePath("c"), "-burn",
                    "-list", GetAbsolutePath("d"), "-file"));
}

} // namespace
} // namespace tolvane::test

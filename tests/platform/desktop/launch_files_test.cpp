/*
 * Writes systemd units and desktop entries into the user's folders, then has systemd-analyze and
 * desktop-file-validate judge them besides comparing key lines. FakeProgram stands in for
 * systemctl and records its calls, so the tests can also tell when commands run and what a failing
 * one does.
 */
#include "base/file_system.h"
#include "base/folders.h"
#include "platform/desktop_entry.h"
#include "platform/scheduled_launch.h"
#include "tests/support/fake_program.h"

#include <gmock/gmock.h>

namespace tolvane {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kUnit = "com.qorsoftware.tolvane.schedule.Test";
const LDateTime kMoment = MakeTime(2041, 3, 14, 9, 5);

// Space, percent and dollar need care in unit files or desktop entries, so a missing escape shows.
// The file must be executable, because the unit check looks at that.
std::string ProgramAtAwkwardPath()
{
    const std::string path = WriteTestFile("my 100%d $HOME/bin/tolvane", "#!/bin/sh\n");
    chmod(path.c_str(), S_IRWXU);
    return path;
}

std::string UnitPath(const std::string& kind)
{
    return GetConfigFolder() + "/systemd/user/" + kUnit + kind;
}

TEST(ScheduledLaunch, WritesUnitsThatSystemdAccepts)
{
    using Repeat = ScheduleSpec::Repeat;
    const FakeProgram systemctl("systemctl");
    // Only the single launch uses the date; the repeating ones take just 09:05 from kMoment.
    // Weekly days are bits: 0b1010 sets bits 1 and 3, Monday and Wednesday.
    const std::pair<ScheduleSpec, const char*> cases[] = {
        {{Repeat::Once}, "OnCalendar=2041-03-14 09:05:00\n"},
        {{Repeat::Daily}, "OnCalendar=*-*-* 09:05:00\n"},
        {{Repeat::Weekly, 0b1010}, "OnCalendar=Mon,Wed *-*-* 09:05:00\n"},
    };
    for (const auto& [schedule, line] : cases) {
        ASSERT_TRUE(CreateScheduledLaunch(schedule, "Test", ProgramAtAwkwardPath(), "-surveysched", kMoment));
        EXPECT_THAT(ReadText(UnitPath(".timer")), HasSubstr(line));

        // It also checks that the command, as systemd reads it, is an executable file.
        const ProgramResult verdict =
            TryTool({"systemd-analyze", "--user", "verify", UnitPath(".timer"), UnitPath(".service")});
        EXPECT_EQ(verdict.exitCode, 0) << verdict.errors;
        EXPECT_THAT(verdict.errors, testing::Not(HasSubstr(kUnit)));
    }
    EXPECT_FALSE(CreateScheduledLaunch({Repeat::Weekly, 0}, "Test", "/bin/true", "", kMoment));

    RemoveScheduledLaunch("Test");
    EXPECT_EQ(systemctl.Calls().back(), "--user|stop|" + kUnit + ".timer");
    EXPECT_THAT(ListTree(GetConfigFolder() + "/systemd/user"), IsEmpty());
}

TEST(ScheduledLaunch, TellsSystemdOnlyAtTheEndOfAScheduledRunAndReportsItsFailure)
{
    // The second argument is the verb, after --user, so the script fails for restart and succeeds
    // otherwise.
    const FakeProgram systemctl("systemctl", "test \"$2\" != restart");
    SetScheduledLaunchFlag();
    EXPECT_TRUE(CreateScheduledLaunch({}, "Test", "/bin/true", "", kMoment));
    RemoveScheduledLaunch("Test");
    EXPECT_TRUE(CreateScheduledLaunch({}, "Test", "/bin/true", "", kMoment));
    EXPECT_THAT(systemctl.Calls(), IsEmpty());

    // Of the create, remove and create above, only the final state reaches systemctl, without a
    // stop.
    EXPECT_FALSE(RunQueuedScheduleCommands());
    EXPECT_THAT(systemctl.Calls(), ElementsAre(HasSubstr("|enable|"), HasSubstr("|restart|")));
    // With the flag off the commands run at once, so the failed restart comes back from the call
    // itself.
    SetScheduledLaunchFlag(false);
    EXPECT_FALSE(CreateScheduledLaunch({}, "Test", "/bin/true", "", kMoment));
}

TEST(DesktopEntry, IsValidAndCountsOnlyWhileItsProgramExists)
{
    const std::string program = ProgramAtAwkwardPath();
    ASSERT_TRUE(WriteApplicationEntry(program));
    ASSERT_TRUE(SetLaunchAtLogin(program));
    for (const std::string& folder : {GetAppSupportFolder() + "/applications", GetConfigFolder() + "/autostart"}) {
        const std::string entry = folder + "/com.qorsoftware.tolvane.desktop";
        EXPECT_EQ(RunTool({"desktop-file-validate", entry}), "");
        // Percent is doubled so that it isn't taken for a field code. The dollar needs a backslash
        // inside quotes, and that backslash is itself escaped in the entry's value. The %F outside
        // the quotes remains a real field code.
        EXPECT_THAT(ReadText(entry), HasSubstr(R"(/my 100%%d \\$HOME/bin/tolvane" %F)"));
    }
    EXPECT_TRUE(HasApplicationEntry());
    DeleteFile(program);
    EXPECT_FALSE(HasApplicationEntry());
}

} // namespace
} // namespace tolvane

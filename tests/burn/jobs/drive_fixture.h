// One simulated drive, and what the tests of all jobs ask of it.
#pragma once

#include "burn/burn_error.h"
#include "burn/device/burn_settings.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <functional>

namespace tolvane::test {

MATCHER_P(EndsAs, code, "")
{
    *result_listener << FormatBurnErrorLine(arg.first)
                     << FormatString(" (%02x/%02x/%02x)", arg.first.senseKey, arg.first.asc, arg.first.ascq);
    return arg.Is(code);
}

inline ScsiSense SenseOf(const BurnErrorCode& error)
{
    return {SenseKey(error.first.senseKey), error.first.asc, error.first.ascq};
}

class DriveTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(drive.IsLocked()); }

    void CancelWhenStalled(uint8_t opcode, int nth)
    {
        drive.Stall(opcode, nth);
        task.cancelWhen = [this] { return drive.HasStalled(); };
    }

    // Runs a job once as it should go, then again with each of the last WRITE, SYNCHRONIZE CACHE, CLOSE TRACK/SESSION,
    // FORMAT UNIT and BLANK that it sent failing: refused, refused in a later answer, or the drive gone there. Each
    // of them must fail the job, and a refusal must name its command, or the sectors that a WRITE held.
    void ExpectItsLastStepsToFailIt(const std::function<void()>& insertDisc, const std::function<BurnErrorCode()>& run)
    {
        const std::pair<uint8_t, const char*> lastSteps[] = {{SimulatedDrive::kWrite, "WRITE"},
                                                             {0x35, "SYNCHRONIZE CACHE"},
                                                             {0x5B, "CLOSE TRACK/SESSION"},
                                                             {0x04, "FORMAT UNIT"},
                                                             {0xA1, "BLANK"}};
        const ScsiSense refused{SenseKey::MediumError, 0x72, 0x03};
        ScsiSense refusedLater = refused;
        refusedLater.deferred = true;

        insertDisc();
        drive.ClearFaults();
        drive.ClearCommands();
        ASSERT_THAT(run(), EndsAs(BurnError::None));
        const LStringList log = drive.Commands();
        for (const auto& [opcode, name] : lastSteps) {
            const int count = int(std::ranges::count_if(
                log, [&](const std::string& line) { return line.starts_with(std::string(name) + ":"); }));
            for (const int fault : {0, 1, 2}) {
                if (count == 0)
                    break;
                SCOPED_TRACE(FormatString("%s %s", name, std::array{"refused", "refused later", "gone"}[fault]));
                insertDisc();
                drive.ClearFaults();
                if (fault == 2)
                    drive.Vanish(opcode, count);
                else
                    drive.Fail(opcode, count, fault == 0 ? refused : refusedLater);
                const BurnErrorCode error = run();
                EXPECT_TRUE(error.Failed());
                if (fault == 0) {
                    EXPECT_THAT(error.first.message, testing::AnyOf(testing::HasSubstr(std::string(name) + " failed"),
                                                                    testing::HasSubstr("near sector")));
                }
            }
        }
        // A drive that vanished keeps its tray locked until a job ends well.
        insertDisc();
        drive.ClearFaults();
        EXPECT_THAT(run(), EndsAs(BurnError::None));
    }

    SimulatedDrive drive;
    LDiskBurnSettings settings{.loadEject = false};
    RecordingTask task;
};

} // namespace tolvane::test

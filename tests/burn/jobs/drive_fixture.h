// One simulated drive, and what the tests of all jobs ask of it.
#pragma once

#include "burn/burn_error.h"
#include "burn/device/burn_settings.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/simulated_drives.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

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

    SimulatedDrive drive;
    LDiskBurnSettings settings{.loadEject = false};
    RecordingTask task;
};

} // namespace tolvane::test

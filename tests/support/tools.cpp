#include "tests/support/tools.h"

#include "base/main_loop.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

namespace tolvane::test {

std::string RunTool(const LStringList& arguments)
{
    ProgramResult run = TryTool(arguments);
    EXPECT_EQ(run.exitCode, 0) << Join(arguments, " ") << '\n' << run.errors << CutUtf8(run.output, 2000);
    return std::move(run.output);
}

ProgramResult TryTool(const LStringList& arguments, const LStringMap& environment)
{
    LSilentTaskContext task;
    return RunProgram(task, arguments, {.folder = TestPath(), .environment = environment});
}

std::optional<ChildProcess> StartSoundServer()
{
    std::optional<ChildProcess> server =
        ChildProcess::Start({"pulseaudio", "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm",
                             "--realtime=no", "-L", "module-native-protocol-unix", "-L",
                             "module-null-sink sink_name=sink format=s16le rate=44100 channels=2 norewinds=1"},
                            {});
    EXPECT_TRUE(WaitUntil([] { return TryTool({"pactl", "info"}).exitCode == 0; }));
    return server;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return RunMainLoopUntil(condition, timeoutMs);
}

} // namespace tolvane::test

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

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return RunMainLoopUntil(condition, timeoutMs);
}

} // namespace tolvane::test

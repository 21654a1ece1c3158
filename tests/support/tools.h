// Running the independent programs that make our fixtures and judge our output.
#pragma once

#include "base/process.h"

#include <functional>

namespace tolvane::test {

// Runs in the test's scratch folder. The test fails unless the program ends with status 0. Returns what it printed.
std::string RunTool(const LStringList& arguments);

// The same without judging the outcome.
ProgramResult TryTool(const LStringList& arguments, const LStringMap& environment = {});

// A PulseAudio server of this test's own, whose one output is the null sink "sink". It runs while the result lives.
[[nodiscard]] std::optional<ChildProcess> StartSoundServer();

// Polls, and dispatches base/main_loop.h meanwhile. The time-out only ends a test that has gone wrong.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60'000);

} // namespace tolvane::test

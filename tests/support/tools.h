// Running the independent programs that make our fixtures and judge our output.
#pragma once

#include "base/process.h"

#include <functional>

namespace tolvane::test {

struct ProgramResult {
    TaskResult result = TaskResult::Failed; // Done for exit status 0
    int exitCode = -1;                      // -1 when it did not start or was cancelled
    std::string output;
    std::string errors;
};

// Runs a program to its end and collects what it prints. A cancel kills it. The options' streams are not used.
ProgramResult RunProgram(LTaskContext& task, const LStringList& arguments, const ChildProcess::Options& options = {});

// Runs in the test's scratch folder. The test fails unless the program ends with status 0. Returns what it printed.
std::string RunTool(const LStringList& arguments);

// The same without judging the outcome.
ProgramResult TryTool(const LStringList& arguments, const LStringMap& environment = {});

// A PNG of one colour at one bit a pixel, `side` by `side`: 30000 takes some 100 KB, and 3.6 GB decoded. Returns its
// path.
std::string WriteOneColourPng(std::string_view name, int side);

// A PulseAudio server of this test's own, whose one output is the null sink "sink". It runs while the result lives.
[[nodiscard]] std::optional<ChildProcess> StartSoundServer();

// What a program that has ended left in a pipe of its output.
std::string ReadUntilEnd(int descriptor);

// Polls, and dispatches base/main_loop.h meanwhile. The time-out only ends a test that has gone wrong.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60'000);

} // namespace tolvane::test

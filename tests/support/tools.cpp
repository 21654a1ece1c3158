/*
 * Starts other programs, gathers what they print and reports how they ended. RunProgram does the
 * work; TryTool gives it the scratch folder and a silent task, and RunTool adds the demand for
 * status 0. The sound server is started directly, since it must go on running, and TryTool is used
 * to ask whether it answers yet.
 */
#include "tests/support/tools.h"

#include "base/main_loop.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <unistd.h>

namespace tolvane::test {
namespace {

// Closes the pipe at its end.
void CollectOutput(Descriptor& pipe, std::string& text)
{
    std::array<char, 64 * 1024> block;
    const ssize_t count = read(pipe.Get(), block.data(), block.size());
    // An interrupted read leaves the pipe open for the next round; the end of the output or
    // another error closes it, which is what ends the loop in RunProgram.
    if (count > 0)
        text.append(block.data(), size_t(count));
    else if (count == 0 || errno != EINTR)
        pipe.Close();
}

} // namespace

ProgramResult RunProgram(LTaskContext& task, const LStringList& arguments, const ChildProcess::Options& options)
{
    using Stream = ChildProcess::Stream;
    auto child =
        ChildProcess::Start(arguments, {Stream::Null, Stream::Pipe, Stream::Pipe, options.folder, options.environment});
    if (!child)
        return {.errors = SystemErrorText(errno)};

    ProgramResult run;
    // Both pipes are watched at once: a program that fills one while only the other is read would
    // block and never end.
    while (child->Output() || child->Errors()) {
        LPollSet pipes(child->Output().Get());
        pipes.Add(child->Errors().Get());
        if (task.WaitForPollSet(pipes, kWaitForever) == WaitResult::Stopped)
            return {.result = TaskResult::Cancelled};
        if (pipes.IsReady(child->Output().Get()))
            CollectOutput(child->Output(), run.output);
        if (pipes.IsReady(child->Errors().Get()))
            CollectOutput(child->Errors(), run.errors);
    }
    // A program can close its output and still run, so its end is awaited separately, and the exit
    // code is read only after that.
    if (child->Wait(task) == WaitResult::Stopped)
        return {.result = TaskResult::Cancelled};

    run.exitCode = *child->ExitCode();
    run.result = run.exitCode == 0 ? TaskResult::Done : TaskResult::Failed;
    return run;
}

std::string RunTool(const LStringList& arguments)
{
    ProgramResult run = TryTool(arguments);
    EXPECT_EQ(run.exitCode, 0) << Join(arguments, " ") << '\n' << run.errors << CutUtf8(run.output, 2000);
    // A member is not moved from by a plain return, so this needs the std::move. After a failed
    // check the output is still returned.
    return std::move(run.output);
}

ProgramResult TryTool(const LStringList& arguments, const LStringMap& environment)
{
    LSilentTaskContext task;
    return RunProgram(task, arguments, {.folder = TestPath(), .environment = environment});
}

std::optional<ChildProcess> StartSoundServer()
{
    // With -n the server skips its default script and loads just the two modules named here.
    std::optional<ChildProcess> server =
        ChildProcess::Start({"pulseaudio", "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm",
                             "--realtime=no", "-L", "module-native-protocol-unix", "-L",
                             "module-null-sink sink_name=sink format=s16le rate=44100 channels=2 norewinds=1"},
                            {});
    // Start does not wait for the server to listen, so this asks until a client gets an answer.
    EXPECT_TRUE(WaitUntil([] { return TryTool({"pactl", "info"}).exitCode == 0; }));
    return server;
}

std::string ReadUntilEnd(int descriptor)
{
    std::string text;
    std::array<char, 4096> buffer{};
    // Ends at the end of the pipe or at an error. It blocks for as long as a process holds the
    // writing end open.
    for (ssize_t count; (count = read(descriptor, buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), size_t(count));
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return RunMainLoopUntil(condition, timeoutMs);
}

std::string WriteOneColourPng(std::string_view name, int side)
{
    const std::string path = TestPath(name);
    // Each row is a filter byte and its pixels, eight to a byte, all zero: a side of 30000 gives
    // 3751 bytes a row, about 112 MB before compression.
    RunTool(
        {"python3", "-c",
         "import struct, sys, zlib\n"
         "def chunk(kind, data):\n"
         "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
         "side = int(sys.argv[2])\n"
         "header = struct.pack('>IIBBBBB', side, side, 1, 0, 0, 0, 0)\n"
         "rows = zlib.compress(bytes(side * (1 + (side + 7) // 8)), 9)\n"
         "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', header) + chunk(b'IDAT', rows) + "
         "chunk(b'IEND', b''))\n",
         path, IntToString(side)});
    return path;
}

} // namespace tolvane::test

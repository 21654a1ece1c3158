// Hidden runs that are given files which take long to open: a signal ends the run promptly however far the file has
// been read, and the run stays within its memory.
#include "base/format.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tolvane::test {
namespace {

// Under AddressSanitizer, which reserves terabytes up front, the program has no limit.
#ifdef __SANITIZE_ADDRESS__
constexpr const char* kAddressSpaceKiB = "unlimited";
#else
constexpr const char* kAddressSpaceKiB = "800000";
#endif

// The start of an MPEG-2 program stream, then zeros to a size that no test could write: a download that broke off.
std::string MakeUnfinishedDownload(std::string_view name = "unfinished.mpg")
{
    constexpr size_t kWrittenBytes = 4096;
    constexpr uint64_t kClaimedBytes = uint64_t{100} << 30;
    LByteBuffer start = ReadBytes(MakeClip(
        "whole.mpg", {.seconds = 0.4, .size = "64x48", .withSound = false, .options = "-c:v mpeg2video -f mpeg"}));
    start.resize(std::min(start.size(), kWrittenBytes));
    const std::string path = WriteTestFile(name, start);
    RunTool({"truncate", "-s", std::to_string(kClaimedBytes), path});
    return path;
}

// How far the program has read into the files of the folder that it has open; 0 when it has none open.
uint64_t GetReadPosition(int process, const std::string& folder)
{
    uint64_t furthest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FormatString("/proc/%d/fd", process), error)) {
        if (!std::filesystem::read_symlink(entry.path(), error).string().starts_with(folder + "/"))
            continue;
        // It may be closed meanwhile.
        std::ifstream info(FormatString("/proc/%d/fdinfo/%s", process, entry.path().filename().string()));
        std::string field;
        uint64_t position = 0;
        info >> field >> position;
        furthest = std::max(furthest, field == "pos:" ? position : 0);
    }
    return furthest;
}

std::optional<ChildProcess> StartVideoDiscRun(const LStringList& paths)
{
    LStringList arguments{"bash",
                          "-c",
                          FormatString(R"(ulimit -v %s && exec "$0" "$@")", kAddressSpaceKiB),
                          BuildPath("bin/tolvane"),
                          "-hide",
                          "-exit",
                          "-type",
                          "videodvd"};
    for (const std::string& path : paths)
        arguments.insert(arguments.end(), {"-file", path});
    arguments.insert(arguments.end(), {"-drive", TestPath("film.iso"), "-burn"});
    return ChildProcess::Start(arguments, {.errors = ChildProcess::Stream::Pipe, .folder = TestPath()});
}

TEST(OpeningFiles, AnUnfinishedDownloadIsRefused)
{
    std::optional<ChildProcess> run = StartVideoDiscRun({MakeUnfinishedDownload()});
    ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning(); }));
    EXPECT_EQ(run->ExitCode(), 1);
    EXPECT_THAT(ReadUntilEnd(run->Errors().Get()), testing::HasSubstr("This does not appear to be a valid video file"));
}

TEST(OpeningFiles, ASignalEndsAHiddenRunWhileItReadsAFile)
{
    constexpr uint64_t kWellInside = uint64_t{8} << 20; // of the 64 MiB that opening may read
    // Far below the 30 seconds after which a process that did not see its signal is ended all the same.
    constexpr int kPromptlyMs = 10'000;
    // Each is opened in a moment; so many take long enough to be caught at it.
    constexpr int kFiles = 40;
    LStringList paths;
    for (int file = 0; file < kFiles; ++file)
        paths.push_back(MakeUnfinishedDownload(FormatString("downloads/%d.mpg", file)));
    const std::string folder = std::filesystem::canonical(TestPath("downloads")).string();

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::optional<ChildProcess> run = StartVideoDiscRun(paths);
        ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning() || GetReadPosition(run->Id(), folder) > kWellInside; }));
        ASSERT_TRUE(run->IsRunning()) << ReadUntilEnd(run->Errors().Get());

        run->SendSignal(signal);
        EXPECT_TRUE(WaitUntil([&] { return !run->IsRunning(); }, kPromptlyMs)) << signal;
        run->Kill();
        EXPECT_EQ(run->ExitCode(), 128 + signal);
    }
}

} // namespace
} // namespace tolvane::test

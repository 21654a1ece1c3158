#include "base/format.h"
#include "base/interruption.h"
#include "codec/ffmpeg.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/memory_peak.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sched.h>
#include <unistd.h>

namespace tolvane {
namespace {

using namespace test;
using namespace testing;

TEST(CodecIds, NameTheRightCodecsOfTheLinkedFFmpeg)
{
    const std::pair<int, std::string> stored[] = {{2, "mpeg2video"},    {13, "mpeg4"},        {28, "h264"},
                                                  {141, "vp8"},         {86017, "mp3"},       {86024, "wmav2"},
                                                  {0x48323635, "hevc"}, {65560, "pcm_bluray"}};
    for (const auto& [number, name] : stored) {
        EXPECT_EQ(avcodec_get_name(ToFFmpegCodec(static_cast<CodecId>(number))), name);
    }
    EXPECT_FALSE(FFmpegFindEncoder(static_cast<CodecId>(12345)));
}

TEST(CodecThreads, AreSharedAmongTheOpenCodecs)
{
    constexpr uint64_t kPlenty = 700 << 20;
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 0, 31}), 8);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 1, 31}), 7);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 1, 4}), 4);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::Mpeg4, {8, kPlenty, 2, 4}), 2);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::H264, {1, kPlenty, 1, 31}), 1);
    EXPECT_EQ(ChooseCodecThreadCount(CodecId::H264, {8, kPlenty - 1, 0, 31}), 1);

    CodecContext decoder = CodecContext::Decoder(CodecId::Mpeg2Video);
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(OpenCodecCount(), 1);
    decoder = {};
    EXPECT_EQ(OpenCodecCount(), 0);
}

TEST(CodecThreads, AreNoMoreThanTheProcessorsThatTheProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int processor = 0; processor < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++processor) {
        if (CPU_ISSET(processor, &all))
            CPU_SET(processor, &two);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int threads = ChooseCodecThreadCount(CodecId::H264);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_LE(threads, CPU_COUNT(&two));
}

TEST(OpenLocalInput, NeverTakesAPathForAUrl)
{
    const std::string path = TestPath("a.wav");
    RunTool({"sox", "-n", path, "synth", "0.1", "sine"});
    EXPECT_TRUE(OpenLocalInput(path));
    EXPECT_FALSE(OpenLocalInput("concat:" + path + "|" + path));
    EXPECT_FALSE(OpenLocalInput("file:" + path));
}

std::string Playlist(std::string_view segment)
{
    return FormatString("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.1,\n%s\n#EXT-X-ENDLIST\n", segment);
}

// The input is opened only when it is a regular file: a pipe that nobody writes to would hold FFmpeg's open for ever.
// A format that names other files is refused whatever it names, as a playlist that names itself would be read
// without end, and some of them open what they name past our own opening.
TEST(OpenLocalInput, OpensOnlyRegularFilesAndNoFormatThatNamesOthers)
{
    RunTool({"sox", "-n", TestPath("a.wav"), "synth", "0.1", "sine"});
    RunTool({"ffmpeg", "-v", "error", "-i", TestPath("a.wav"), "-f", "mpegts", TestPath("a.ts")});
    RunTool({"mkfifo", TestPath("pipe.wav"), TestPath("pipe.ts"), TestPath("pipe.sub")});
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n%s\n";
    WriteTestFile("b.m3u", FormatString(master.c_str(), "c.m3u"));
    WriteTestFile("c.m3u", FormatString(master.c_str(), "b.m3u"));
    const std::pair<std::string, bool> cases[] = {
        {TestPath("a.wav"), true},
        {TestPath("pipe.wav"), false},
        {WriteTestFile("pipe.m3u8", Playlist("pipe.ts")), false},
        {WriteTestFile("a.m3u8", Playlist("a.ts")), false},
        {WriteTestFile("self.m3u", FormatString(master.c_str(), "self.m3u")), false},
        {TestPath("b.m3u"), false},
        {WriteTestFile("pipe.ffconcat", "ffconcat version 1.0\nfile 'pipe.wav'\n"), false},
        {WriteTestFile("pipe.idx", "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\n"), false},
    };
    constexpr uint64_t kMostGrowth = 64 << 20; // FFmpeg may fail for want of memory, which is no refusal
    for (const auto& [path, opens] : cases) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            const MemoryPeak peak;
            const InputFormatPtr input = OpenLocalInput(path);
            return bool(input) == opens && peak.GrowthBytes() < kMostGrowth;
        })) << path;
    }
}

class CancelledTask final : public LTaskContext {
public:
    bool IsCancelled() override { return true; }
};

TEST(OpenLocalInput, StopsReadingOnceTheTaskIsCancelledOrASignalHasCome)
{
    const std::string path = TestPath("a.wav");
    RunTool({"sox", "-n", path, "synth", "0.1", "sine"});
    {
        CancelledTask cancelled;
        const FFmpegTaskScope scope(cancelled);
        EXPECT_FALSE(OpenLocalInput(path));
    }
    EXPECT_TRUE(OpenLocalInput(path));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CatchInterruptions();
            raise(SIGTERM);
            alarm(0); // no end by the signal after all
            std::exit(OpenLocalInput(path) ? 1 : 0);
        },
        ExitedWithCode(0), "");
}

} // namespace
} // namespace tolvane

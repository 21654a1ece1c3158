#include "codec/ffmpeg.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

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

TEST(OpenLocalInput, NeverTakesAPathForAUrl)
{
    const std::string path = TestPath("a.wav");
    RunTool({"sox", "-n", path, "synth", "0.1", "sine"});
    EXPECT_TRUE(OpenLocalInput(path));
    EXPECT_FALSE(OpenLocalInput("concat:" + path + "|" + path));
    EXPECT_FALSE(OpenLocalInput("file:" + path));
}

} // namespace
} // namespace tolvane

#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/video_clips.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <gtest/gtest.h>

#include <random>

namespace tolvane::test {
namespace {

constexpr int kRounds = 40;

// Cut short, or with bits flipped: mostly near the two ends, where the headers and indexes are.
LByteBuffer Damage(LByteBuffer bytes, int round)
{
    std::mt19937 random(round);
    if (round % 4 == 0) {
        bytes.resize(random() % bytes.size());
        return bytes;
    }
    const size_t span = round % 4 == 1 ? bytes.size() : std::min<size_t>(bytes.size(), 1500);
    for (int flips = round % 4 == 1 ? 60 : 6; flips > 0; --flips) {
        const size_t offset = random() % span;
        bytes[round % 4 == 2 ? offset : bytes.size() - 1 - offset] ^= 1 << random() % 8;
    }
    return bytes;
}

// Returns the number of frames.
size_t Exercise(const std::string& path, ReaderOrder order)
{
    LSilentTaskContext task;
    const MediaSources media = OpenMediaFile(task, path, order);
    const LVideoSource video = BuildVideoFilterChain(media.video, {ImagePixelFormat::Yuv420p, 48, 48});
    const std::vector<int64_t> times = ReadFrameTimes(video);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    if (video.Seek(200))
        ReadFrameTimes(video);

    std::vector<float> samples(20'000 * media.audio->GetChannels());
    for (const int64_t start : {0, 30'000, 100}) {
        media.audio->Seek(start);
        media.audio->Read(samples.data(), 20'000);
    }
    return times.size();
}

// A file that states its duration and ends well before it is cut short; one that states none cannot tell.
TEST(CutShortFiles, AreNoticedWhereTheFileStatesItsDuration)
{
    const ClipRecipe recipe{.seconds = 6, .size = "64x48", .options = "-c:v libx264 -g 25"};
    const struct {
        std::string path;
        bool cutShort;
    } cases[] = {
        {MakeCutShortClip("cut.mkv", recipe), true},
        {MakeClip("whole.mkv", recipe), false},
        {MakeCutShortClip("cut.ts", {.seconds = 6, .size = "64x48", .options = "-c:v mpeg2video"}), false},
    };
    for (const auto& [path, cutShort] : cases) {
        LSilentTaskContext task;
        const LVideoSource video = OpenMediaFile(task, path).video;
        ASSERT_TRUE(video.IsValid()) << path;
        ReadFrameTimes(video);
        EXPECT_EQ(video.GetError() == VideoError::CutShort, cutShort) << path;
    }
}

// A download that broke off leaves its file at the stated size, with zeros for what did not come. Pictures and sound
// that are lost from some point on cut the file short; what is lost between good parts is counted.
TEST(UnfinishedDownloads, AreCutShortWhereTheyEndAndCountWhatIsLostBetween)
{
    SetSetting("Conversions", "UseLibavcodec", "1");
    const std::vector<DamagedDownload> files = MakeDamagedDownloads(8);
    const std::string &cut = files[0].path, &sound = files[1].path, &middle = files[2].path, &mov = files[3].path,
                      &mkv = files[4].path;
    constexpr int64_t kAboutAFifth = 1600; // of 8 s
    const struct {
        std::string path;
        ReaderOrder order;
        VideoError error;
        bool soundCutShort;
        int64_t lostMs;
    } cases[] = {
        {cut, ReaderOrder::FFmpegFirst, VideoError::CutShort, true, 0},
        {cut, ReaderOrder::OwnFirst, VideoError::CutShort, false, 0},
        {sound, ReaderOrder::FFmpegFirst, VideoError::None, true, 0},
        {middle, ReaderOrder::FFmpegFirst, VideoError::None, false, kAboutAFifth},
        {mov, ReaderOrder::FFmpegFirst, VideoError::None, false, kAboutAFifth},
        // Its reader passes over the zeros to the next cluster: the packets jump ahead by 2.7 s, as ffprobe shows.
        {mkv, ReaderOrder::FFmpegFirst, VideoError::None, false, 2700},
        // Our own reader's decoder stops at the first packet that it refuses.
        {middle, ReaderOrder::OwnFirst, VideoError::CannotDecode, false, 0},
    };
    for (const auto& [path, order, error, soundCutShort, lostMs] : cases) {
        SCOPED_TRACE(testing::Message() << path << (order == ReaderOrder::OwnFirst ? " (own reader)" : ""));
        LSilentTaskContext task;
        const MediaSources media = OpenMediaFile(task, path, order);
        ASSERT_TRUE(media.video.IsValid());
        ReadFrameTimes(media.video);
        ReadSoundToEnd(media.audio);
        EXPECT_EQ(media.video.GetError(), error);
        if (order == ReaderOrder::FFmpegFirst) {
            EXPECT_EQ(media.audio->GetState() == SoundState::Corrupt, soundCutShort);
        }
        if (error != VideoError::None || soundCutShort)
            continue;
        int64_t soundLostMs = 0;
        media.audio->Query(SoundQuery::LostMilliseconds, soundLostMs);
        // Pictures come back at the next key frame, up to a second later.
        EXPECT_NEAR(double(media.video->GetLostMs()), double(lostMs), 1000);
        EXPECT_NEAR(double(soundLostMs), double(lostMs), 500);
    }
}

// Honest files lose nothing, also where their pictures come at uneven times.
TEST(WholeFiles, LoseNoPicturesNorSound)
{
    const std::string h264 = "-c:v libx264 -g 25 ";
    const struct {
        std::string name;
        std::string options;
        std::string rate = "25";
    } cases[] = {
        {"whole.mkv", h264},
        {"whole.webm", "-c:v libvpx -c:a libopus"},
        {"whole.ts", "-c:v mpeg2video"},
        {"whole.avi", "-c:v mjpeg"},
        {"whole.mp4", h264},
        {"variable.mkv", h264 + "-vf select='gte(t,4)+not(mod(n,7))' -vsync vfr"},
        {"slides.mkv", h264 + "-vf select='not(mod(n,50))' -vsync vfr"},
        {"telecined.mkv", h264 + "-vf telecine", "24000/1001"},
    };
    for (const auto& [name, options, rate] : cases) {
        SCOPED_TRACE(name);
        LSilentTaskContext task;
        const MediaSources media =
            OpenMediaFile(task, MakeClip(name, {.seconds = 8, .size = "64x48", .rate = rate, .options = options}));
        ASSERT_TRUE(media.video.IsValid());
        ReadFrameTimes(media.video);
        ReadSoundToEnd(media.audio);
        int64_t soundLostMs = -1;
        media.audio->Query(SoundQuery::LostMilliseconds, soundLostMs);
        EXPECT_EQ(media.video.GetError(), VideoError::None);
        EXPECT_EQ(media.video->GetLostMs(), 0);
        EXPECT_EQ(soundLostMs, 0);
    }
}

class DamagedFiles : public testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(DamagedFiles, NeitherCrashNorHang)
{
    SetSetting("Conversions", "UseLibavcodec", "1");
    const auto& [name, options] = GetParam();
    const LByteBuffer whole = ReadBytes(MakeClip(name, {.seconds = 0.4, .size = "64x48", .options = options}));

    size_t frames = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string path = WriteTestFile(name, Damage(whole, round));
        frames += Exercise(path, ReaderOrder::OwnFirst);
        LSilentTaskContext task;
        VideoIndex index;
        IndexVideoFile(task, path, index);
    }
    EXPECT_GT(frames, size_t(kRounds)) << "most of a damaged file should still play";
}

INSTANTIATE_TEST_SUITE_P(
    Containers, DamagedFiles,
    testing::Values(std::pair("prores.mov",
                              "-c:v prores_ks -pix_fmt yuva444p10le -flags +ildct -c:a pcm_s24le -ar 8000"),
                    std::pair("h264.mp4", "-c:v libx264 -g 4"),
                    std::pair("fragments.mp4", "-c:v libx264 -g 4 -movflags frag_keyframe+empty_moov"),
                    std::pair("h264.mkv", "-c:v libx264 -g 4"), std::pair("mpeg2.ts", "-flags +ildct -g 4"),
                    std::pair("mjpeg.avi", "-c:v mjpeg"), std::pair("flash.swf", "-c:v flv -ar 22050")),
    [](const auto& each) { return ReplaceAll(each.param.first, ".", "_"); });

} // namespace
} // namespace tolvane::test

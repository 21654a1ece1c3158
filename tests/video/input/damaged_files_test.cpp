#include "base/bytes.h"
#include "base/file_system.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/damage.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/open_media.h"
#include "video/input/video_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include <sched.h>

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
    const ClipRecipe vorbis{.seconds = 8, .options = "-c:v libx264 -g 25 -c:a libvorbis"};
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
        // Vorbis codes silence in a few zero bits, but never a tone, nor in packets as long as those.
        {MakeZeroedClip("vorbis.mp4", vorbis, 0.3, 0.5), ReaderOrder::FFmpegFirst, VideoError::None, false,
         kAboutAFifth},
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

// Whether the pictures and the sound of the file, read to their end within the limits, are cut short as `cutShort`
// says.
bool ReadsToItsEnd(const std::string& path, bool cutShort)
{
    return PassesWithinLimits([&] {
        LSilentTaskContext task;
        const MediaSources media = OpenMediaFile(task, path);
        if (!media.video.IsValid())
            return false;
        ReadFrameTimes(media.video);
        ReadSoundToEnd(media.audio);
        return (media.video.GetError() == VideoError::CutShort) == cutShort &&
               (media.audio->GetState() == SoundState::Corrupt) == cutShort;
    });
}

// A download that broke off in a stream without an index, as a client leaves it: zeros from some point to the size
// that the file was to have. Each fails where its zeros begin; one that is only shorter makes a shorter title, though
// its end cuts a picture or a sound frame short, and is judged alike every time.
TEST(UnfinishedDownloads, ThatEndInZerosAreCutShortInStreamsWithoutAnIndex)
{
    const ClipRecipe recipe{.seconds = 10, .size = "320x240", .options = "-c:v mpeg2video -c:a mp2"};
    ClipRecipe programStream = recipe;
    programStream.options += " -f vob";
    const std::string transportStream = MakeClip("whole.ts", recipe);
    const std::string wholeProgramStream = MakeClip("whole.mpg", programStream);
    // Inside a packet of the stream, whichever lies there in the encoder's layout: the end cuts that packet short.
    const auto cutInsidePacket = [](const std::string& name, const std::string& from, const std::string& stream) {
        const std::string packets = RunTool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                             "packet=pos,size", "-of", "csv=p=0", from});
        std::vector<std::string_view> lines = SplitLines(packets);
        std::erase_if(lines, [](std::string_view line) { return line.empty(); });
        // FFprobe gives the size before the position.
        const std::vector<std::string_view> fields = Split(lines.at(lines.size() * 3 / 5), ',');
        const int position = ParseInt(fields.at(1));
        const int size = ParseInt(fields.at(0));
        return WriteTestFile(name, ByteSpan(ReadBytes(from)).first(size_t(position + size / 2)));
    };
    const struct {
        std::string path;
        bool cutShort;
    } cases[] = {
        {MakeZeroedClip("zeros.ts", recipe, 0.6, 1), true},
        {MakeZeroedClip("zeros.m2ts", recipe, 0.6, 1), true},
        {MakeZeroedClip("zeros.mpg", programStream, 0.6, 1), true},
        {MakeZeroedClip("last-tenth.ts", recipe, 0.9, 1), true},
        {cutInsidePacket("cut-in-picture.ts", transportStream, "v"), false},
        {cutInsidePacket("cut-in-sound.ts", transportStream, "a"), false},
        {cutInsidePacket("cut-in-picture.mpg", wholeProgramStream, "v"), false},
        {transportStream, false},
        {wholeProgramStream, false},
    };
    for (const auto& [path, cutShort] : cases) {
        for (int run = 0; run < 3; ++run) {
            EXPECT_TRUE(ReadsToItsEnd(path, cutShort)) << path << ", read " << run + 1;
        }
    }
}

// What a download that broke off leaves at its end, however little: zeros over the last two hundredths of the file or
// only its last two thousandths, in streams without an index and in Matroska; and a Matroska, MP4 or AVI file that
// holds fewer bytes than its segment, its boxes or its RIFF chunk state, as an AVI that lacks only the end of its
// index. Each is judged alike every time it is read, whatever the decoder's threads do; the whole file beside it is not
// cut short, nor one that a tool added bytes to that are no box.
TEST(UnfinishedDownloads, AreCutShortHoweverLittleIsMissingAtTheEnd)
{
    const ClipRecipe recipe{.seconds = 10, .size = "320x240", .options = "-c:v libx264 -g 25 -c:a aac"};
    const ClipRecipe programStream{.seconds = 10, .size = "320x240", .options = "-c:v mpeg2video -c:a mp2 -f vob"};
    const ClipRecipe avi{.seconds = 10, .size = "320x240", .options = "-c:v mpeg4 -c:a libmp3lame"};
    ClipRecipe indexInFront = recipe;
    indexInFront.options += " -movflags +faststart";
    const auto cut = [](const std::string& name, const ClipRecipe& from, double kept) {
        const LByteBuffer bytes = ReadBytes(MakeClip(name, from));
        return WriteTestFile(name, ByteSpan(bytes).first(size_t(double(bytes.size()) * kept)));
    };
    const auto zeroEnd = [](const std::string& name, const ClipRecipe& from, size_t zeros) {
        LByteBuffer bytes = ReadBytes(MakeClip(name, from));
        std::fill(bytes.end() - ptrdiff_t(zeros), bytes.end(), uint8_t{0});
        return WriteTestFile(name, bytes);
    };
    const struct {
        std::string path;
        bool cutShort;
    } cases[] = {
        {MakeClip("whole.ts", recipe), false},
        {MakeZeroedClip("last-hundredths.ts", recipe, 0.98, 1), true},
        {MakeZeroedClip("last-thousandths.ts", recipe, 0.998, 1), true},
        {MakeClip("whole.m2ts", recipe), false},
        {MakeZeroedClip("last-thousandths.m2ts", recipe, 0.998, 1), true},
        {MakeClip("whole.mpg", programStream), false},
        {MakeZeroedClip("last-hundredths.mpg", programStream, 0.98, 1), true},
        {MakeZeroedClip("last-thousandths.mpg", programStream, 0.998, 1), true},
        {MakeClip("whole.mkv", recipe), false},
        {MakeZeroedClip("last-hundredths.mkv", recipe, 0.99, 1), true},
        {cut("cut.mkv", recipe, 0.99), true},
        {MakeClip("whole.mp4", indexInFront), false},
        {WriteTestFile("tagged.mp4", ReadText(TestPath("whole.mp4")) + "TAG" + std::string(125, '\x01')), false},
        {cut("cut.mp4", indexInFront, 0.99), true},
        {MakeClip("index-at-end.mov", recipe), false},
        {zeroEnd("index-zeroed.mov", recipe, 100), true},
        {MakeClip("whole.avi", avi), false},
        {cut("cut.avi", avi, 0.999), true},
    };
    for (const auto& [path, cutShort] : cases) {
        for (int run = 0; run < 3; ++run) {
            EXPECT_TRUE(ReadsToItsEnd(path, cutShort)) << path << ", read " << run + 1;
        }
    }
}

// A writer may end a file in room that it kept, or a tagger in the space of what it took out, stated as such: a
// Matroska Void element in the segment, an AVI JUNK chunk in the RIFF list. Their zeros are no download that broke
// off; the same zeros without them are.
TEST(UnfinishedDownloads, AreNotTakenForPaddingThatTheContainerStates)
{
    constexpr uint64_t kPadding = 200'000;
    const ClipRecipe recipe{.seconds = 6, .size = "320x240"};
    const auto padded = [&](const std::string& name) {
        ByteWriter file(ReadBytes(MakeClip(name, recipe)));
        const size_t size = file.Data().size();
        if (name.ends_with(".mkv")) {
            // The segment's size comes after its id in 8 bytes, as FFmpeg writes it.
            const size_t segment = AsText(file.Data()).find("\x18\x53\x80\x67") + 4;
            file.Seek(segment + 1);
            file.BigEndian(size + 9 + kPadding - (segment + 8), 7);
            file.SeekToEnd();
            file.U8(0xEC);
            file.U8(0x01);
            file.BigEndian(kPadding, 7);
        } else {
            file.Seek(4);
            file.U32Le(size + 8 + kPadding - 8);
            file.SeekToEnd();
            file.Text("JUNK");
            file.U32Le(kPadding);
        }
        file.Zeros(kPadding);
        return WriteTestFile("padded " + name, file.Data());
    };
    const struct {
        std::string path;
        bool cutShort;
    } cases[] = {
        {padded("a.mkv"), false},
        {padded("a.avi"), false},
        {MakeZeroedClip("zeros.mkv", recipe, 0.6, 1), true},
        {MakeZeroedClip("zeros.avi", recipe, 0.6, 1), true},
    };
    for (const auto& [path, cutShort] : cases) {
        EXPECT_TRUE(ReadsToItsEnd(path, cutShort)) << path;
    }
}

// Neither subtitles nor a second sound track that run on past the pictures and the sound that are read make a file
// cut short, nor lengthen it; and a last picture stays while its sound goes on, in every container alike.
TEST(WholeFiles, LastAsLongAsThePicturesAndTheSoundThatAreRead)
{
    WriteTestFile("cue.srt", "1\n00:00:01,000 --> 00:00:20,000\nA cue that runs on\n");
    const std::string picture = "-f lavfi -i testsrc2=s=64x48:r=25:d=";
    const std::string sound = " -f lavfi -i sine=r=48000:d=";
    const auto make = [](const std::string& name, const std::string& arguments) {
        RunFFmpeg(arguments + " " + name);
        return TestPath(name);
    };
    const std::string subtitled = picture + "12" + sound + "12 -i cue.srt -map 0 -map 1 -map 2 -c:v libx264 ";
    const std::string twoSounds = picture + "12" + sound + "12" + sound + "20 -map 0 -map 1 -map 2 -c:v libx264 ";
    const std::string longSound = picture + "10" + sound + "14 -c:v libx264 ";
    const std::string slides =
        picture + "14" + sound + "14 -vf select='not(mod(n,50))*lt(t,7)' -fps_mode vfr -c:v libx264 ";
    SetSetting("Conversions", "UseLibavcodec", "1");
    constexpr ReaderOrder kOwn = ReaderOrder::OwnFirst;
    const struct {
        std::string path;
        int64_t lengthMs;
        ReaderOrder order = ReaderOrder::FFmpegFirst;
    } cases[] = {
        {make("subtitled.mkv", subtitled + "-c:s srt"), 12'000},
        {make("subtitled.mp4", subtitled + "-c:s mov_text"), 12'000},
        {TestPath("subtitled.mp4"), 12'000, kOwn},
        {make("two-sounds.mp4", twoSounds), 12'000},
        {TestPath("two-sounds.mp4"), 12'000, kOwn},
        {make("two-sounds.mkv", twoSounds), 12'000},
        {make("long-sound.mp4", longSound), 14'000},
        {TestPath("long-sound.mp4"), 14'000, kOwn},
        {make("long-sound.mkv", longSound), 14'000},
        {make("slides.mp4", slides), 14'000},
        {TestPath("slides.mp4"), 14'000, kOwn},
        {make("slides.mkv", slides), 14'000},
    };
    for (const auto& [path, lengthMs, order] : cases) {
        SCOPED_TRACE(order == kOwn ? "own reader" : "FFmpeg");
        EXPECT_TRUE(PassesWithinLimits([&] {
            LSilentTaskContext task;
            const MediaSources media = OpenMediaFile(task, path, order);
            if (!media.video.IsValid())
                return false;
            ReadFrameTimes(media.video);
            // Told here: the child's failures do not reach the test.
            EXPECT_EQ(media.video.GetError(), VideoError::None) << path;
            EXPECT_NEAR(double(media.video.GetLength()), double(lengthMs), 60) << path;
            return media.video.GetError() == VideoError::None && std::abs(media.video.GetLength() - lengthMs) <= 60;
        })) << path;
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
        // Pictures and sound that pause for longer later on than they did at first: a screen recording that idles,
        // with reordered pictures and without, a slide that stands long, sound that pauses, a still scene with no
        // frames.
        {"idle.mp4", "-c:v libx264 -bf 2 -vf select='lt(mod(t,6),1)' -fps_mode vfr"},
        {"screencast.webm", "-c:v libvpx -c:a libopus -vf select='lt(mod(t,6),1)' -fps_mode vfr"},
        {"long-slide.mkv", h264 + "-vf select='not(mod(n,25))*(lt(t,2)+gte(t,7))' -fps_mode vfr"},
        {"sound-pause.mkv", h264 + "-af aselect='not(between(t,3,6))'"},
        {"still-scene.avi", "-c:v mjpeg -vf select='not(between(t,3,6))' -fps_mode vfr"},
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

// The pictures of a transport stream around zeros that its reader passed over, in milliseconds, as a decoder gives
// them: the last before the zeros was decoded from a packet that ran into them, and may come out concealed or not, as
// its threads happen to decode it; the decoder holds back up to three pictures, so that the packet after the zeros may
// be fed before some of those before them come out; and the picture of the packet that ran into the zeros may be
// shown before the stretch that they cost or after it. What is lost is the same in every case.
TEST(DamagedStretches, AreCountedByWhatThePicturesWereNotByWhatTheDecoderSaysOfThoseBeforeBytesPassedOver)
{
    struct Picture {
        int64_t time;
        int64_t position;
    };
    constexpr int64_t kAfterZeros = 573'000;
    const struct {
        std::string name;
        std::vector<Picture> pictures;
        size_t straddling; // of the packet that ran into the zeros
        int64_t lost;
    } cases[] = {
        {"shown before the stretch",
         {{5900, 323'000},
          {5940, 332'000},
          {5980, 334'000},
          {6020, 336'000},
          {10060, 578'000},
          {10100, 576'000},
          {10140, 579'000},
          {10180, 573'000}},
         3,
         4000},
        {"shown after the stretch",
         {{5900, 323'000},
          {5940, 332'000},
          {5980, 334'000},
          {10020, 341'000},
          {10060, 578'000},
          {10100, 576'000},
          {10140, 579'000},
          {10180, 573'000}},
         3,
         4000},
    };
    for (const auto& [name, pictures, straddling, lost] : cases) {
        for (const bool concealed : {false, true}) {
            // A decoder that holds back no picture works on one thread, and says the same of it every time.
            for (size_t heldBack = concealed ? 1 : 0; heldBack <= 3; ++heldBack) {
                SCOPED_TRACE(testing::Message()
                             << name << (concealed ? ", concealed" : "") << ", " << heldBack << " held back");
                DamagedStretches damage;
                for (size_t i = 0; i < pictures.size(); ++i) {
                    if (i + heldBack == straddling + 1)
                        damage.DamagedBefore(kAfterZeros, pictures[straddling].position);
                    const auto& [time, position] = pictures[i];
                    if (concealed && i == straddling)
                        damage.Concealed(time, time + 40, position);
                    else
                        damage.Recovered(time, time + 40, position);
                }
                EXPECT_FALSE(damage.EndsCutShort());
                EXPECT_EQ(damage.GetLost(), lost);
            }
        }
    }
}

// Zeros over a fifth of a transport stream, in its middle: how much of its pictures and of its sound are lost is told
// alike in every read, however many processors the decoder's threads share and whenever they return their pictures.
TEST(DamagedInTheMiddle, IsToldAlikeInEveryRead)
{
    const std::string path = MakeZeroedClip(
        "middle.m2ts", {.seconds = 20, .size = "320x240", .options = "-c:v libx264 -g 25 -c:a aac"}, 0.3, 0.5);
    std::set<std::pair<int64_t, int64_t>> told;
    for (const int processors : {2, 3}) {
        for (int run = 1; run <= 5; ++run) {
            SCOPED_TRACE(testing::Message() << processors << " processors, read " << run);
            const std::string figures = TestPath("figures");
            DeleteFile(figures);
            EXPECT_TRUE(PassesWithinLimits([&] {
                cpu_set_t set;
                CPU_ZERO(&set);
                for (int processor = 0; processor < processors; ++processor)
                    CPU_SET(processor, &set);
                sched_setaffinity(0, sizeof(set), &set);
                LSilentTaskContext task;
                const MediaSources media = OpenMediaFile(task, path);
                if (!media.video.IsValid())
                    return false;
                ReadFrameTimes(media.video);
                ReadSoundToEnd(media.audio);
                int64_t soundLostMs = 0;
                media.audio->Query(SoundQuery::LostMilliseconds, soundLostMs);
                WriteTestFile("figures", FormatString("%lld %lld", media.video->GetLostMs(), soundLostMs));
                return media.video.GetError() == VideoError::None;
            }));
            const std::string text = ReadText(figures);
            const std::vector<std::string_view> lost = Split(text, ' ');
            ASSERT_EQ(lost.size(), 2u);
            told.emplace(ParseInt(lost[0]), ParseInt(lost[1]));
        }
    }
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    // ffmpeg's freezedetect and silencedetect find 4.0 s frozen and 4.1 s silent on the disc.
    EXPECT_NEAR(double(told.begin()->first), 4000, 500);
    EXPECT_NEAR(double(told.begin()->second), 4100, 500);
}

// Whether the pictures and the sound of a clip from MakeClipWithSilences are whole, and none of them is lost.
bool LosesNothing(const std::string& path, double seconds)
{
    LSilentTaskContext task;
    const MediaSources media = OpenMediaFile(task, path);
    if (!media.video.IsValid() || !media.audio.IsUsable())
        return false;
    ReadFrameTimes(media.video);
    const std::vector<float> samples = ReadSoundToEnd(media.audio);
    int64_t soundLostMs = -1;
    media.audio->Query(SoundQuery::LostMilliseconds, soundLostMs);
    // Told here: the child's failures do not reach the test.
    EXPECT_EQ(soundLostMs, 0);
    EXPECT_EQ(media.video->GetLostMs(), 0);
    const testing::AssertionResult kept =
        KeepsItsSilences(samples, media.audio->GetSampleRate(), media.audio->GetChannels(), seconds);
    EXPECT_TRUE(kept);
    return soundLostMs == 0 && media.video->GetLostMs() == 0 && kept && media.video.GetError() == VideoError::None &&
           media.audio->GetState() != SoundState::Corrupt;
}

// Sound that starts with digital silence, pauses in silence and ends in it, as every sound encoder of FFmpeg here codes
// it, in the containers that hold it with pictures. Some code silence in a few bytes, or in packets that are all zero
// bits: such a file is whole, and none of its sound is lost.
TEST(WholeFiles, LoseNoSoundWhereItIsSilent)
{
    const std::map<std::string, std::string> kPictures = {{"mp4", "-c:v libx264"},   {"mov", "-c:v libx264"},
                                                          {"mkv", "-c:v libx264"},   {"3gp", "-c:v libx264"},
                                                          {"flv", "-c:v flv"},       {"ts", "-c:v mpeg2video"},
                                                          {"m2ts", "-c:v libx264"},  {"mpg", "-c:v mpeg2video -f vob"},
                                                          {"avi", "-c:v mpeg4"},     {"webm", "-c:v libvpx"},
                                                          {"ogv", "-c:v libtheora"}, {"asf", "-c:v wmv2"},
                                                          {"mxf", "-c:v mpeg2video"}};
    const struct {
        std::string name;
        std::string sound;
    } cases[] = {
        {"aac.mp4", "-c:a aac -ac 2"},
        {"aac.3gp", "-c:a aac -ar 16000 -ac 1"},
        {"aac.flv", "-c:a aac -ar 44100"},
        {"ac3.mpg", "-c:a ac3 -ac 2"},
        {"eac3.mkv", "-c:a eac3"},
        {"mp2.ts", "-c:a mp2"},
        {"mp2-twolame.mpg", "-c:a libtwolame"},
        {"mp3.avi", "-c:a libmp3lame"},
        {"mp3-shine.mov", "-c:a libshine"},
        {"mp3.flv", "-c:a libmp3lame -ar 44100"},
        {"dts.m2ts", "-c:a dca -strict -2 -ac 2"},
        {"truehd.mkv", "-c:a truehd -strict -2 -ac 2"},
        {"mlp.mkv", "-c:a mlp -strict -2"},
        {"pcm.m2ts", "-c:a pcm_bluray -ac 2"},
        {"pcm.mpg", "-c:a pcm_dvd"},
        {"s302m.ts", "-c:a s302m -strict -2 -ac 2"},
        {"vorbis.ogv", "-c:a libvorbis -ac 2"},
        {"vorbis-mono.ogv", "-c:a libvorbis"},
        {"vorbis-5.1.ogv", "-c:a libvorbis -ac 6"},
        {"vorbis.webm", "-c:a libvorbis -ac 2"},
        {"vorbis.mkv", "-c:a libvorbis"},
        {"vorbis.mp4", "-c:a libvorbis"},
        {"vorbis-ffmpeg.ogv", "-c:a vorbis -strict -2 -ac 2"},
        {"opus.webm", "-c:a libopus -ac 2"},
        {"opus.mp4", "-c:a libopus"},
        {"opus-ffmpeg.mkv", "-c:a opus -strict -2"},
        {"speex.ogv", "-c:a libspeex -ar 16000 -ac 1"},
        {"speex.flv", "-c:a libspeex -ar 16000 -ac 1"},
        {"flac.ogv", "-c:a flac"},
        {"flac.mp4", "-c:a flac -strict -2"},
        {"alac.mov", "-c:a alac"},
        {"wavpack.mkv", "-c:a wavpack"},
        {"tta.mkv", "-c:a tta"},
        {"wma1.asf", "-c:a wmav1 -ar 44100"},
        {"wma2.asf", "-c:a wmav2 -ar 44100"},
        {"nellymoser.flv", "-c:a nellymoser -ar 44100 -ac 1"},
        {"adpcm.flv", "-c:a adpcm_swf -ar 44100"},
        {"amr.3gp", "-c:a libopencore_amrnb -ar 8000 -ac 1"},
        {"amr-wb.3gp", "-c:a libvo_amrwbenc -ar 16000 -ac 1"},
        {"gsm.mov", "-c:a libgsm -ar 8000 -ac 1"},
        {"gsm.avi", "-c:a libgsm_ms -ar 8000 -ac 1"},
        {"g722.mkv", "-c:a g722 -ar 16000"},
        {"g726.avi", "-c:a g726 -ar 8000 -ac 1"},
        {"g723.avi", "-c:a g723_1 -ar 8000 -ac 1"},
        {"ra144.mkv", "-c:a real_144 -ar 8000 -ac 1"},
        {"dfpwm.mkv", "-c:a dfpwm -ac 1"},
        {"ima.mov", "-c:a adpcm_ima_qt"},
        {"ima.avi", "-c:a adpcm_ima_wav"},
        {"ms-adpcm.avi", "-c:a adpcm_ms"},
        {"yamaha.avi", "-c:a adpcm_yamaha"},
        {"alaw.mov", "-c:a pcm_alaw -ar 8000 -ac 1"},
        {"mulaw.avi", "-c:a pcm_mulaw -ar 8000 -ac 1"},
        {"u8.avi", "-c:a pcm_u8"},
        {"s16be.mov", "-c:a pcm_s16be"},
        {"s24le.mxf", "-c:a pcm_s24le"},
        {"f32le.mkv", "-c:a pcm_f32le"},
    };
    constexpr double kSeconds = 2;
    for (const auto& [name, sound] : cases) {
        const std::string options = kPictures.at(name.substr(name.rfind('.') + 1)) + " " + sound;
        const std::string path = MakeClipWithSilences(name, {.seconds = kSeconds, .options = options});
        EXPECT_TRUE(PassesWithinLimits([&] { return LosesNothing(path, kSeconds); })) << path;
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

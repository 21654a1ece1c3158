/*
 * These tests make small clips with the FFmpeg command, open them through OpenMediaFile or one of
 * the narrower openers, and compare the result with an independent measure. That measure is either
 * what the command itself decodes, held by Reference, or the time at which a flash is seen and a
 * beep is heard. Other tests damage, join or rename the bytes of a clip and check which error
 * comes back. A source keeps its reading position, so a check that reads frames or sound goes on
 * from where the one before it stopped. Files are made under fixed names in the test directory,
 * and later commands refer to them by those names.
 */
#include "audio/open_audio.h"
#include "audio/sources/sample_conversion.h"
#include "base/scope_exit.h"
#include "base/settings.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/avi_probe.h"
#include "video/input/open_media.h"
#include "video/input/swf_parser.h"
#include "video/input/video_index.h"

#include <gmock/gmock.h>

#include <cstring>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

// Uses the default order of readers and a task that records nothing. A test that needs the
// reported errors or another order calls OpenMediaFile itself.
MediaSources Open(const std::string& path)
{
    LSilentTaskContext task;
    return OpenMediaFile(task, path);
}

// Advances the source by one frame. EXPECT is used because ASSERT cannot return from a function
// with a result, so after a failure the caller gets a frame that may hold no image.
LVideoFrame NextFrame(const LVideoSource& video)
{
    LSilentTaskContext task;
    LVideoFrame frame;
    EXPECT_TRUE(video.GetFrame(task, frame));
    return frame;
}

// Joins the bytes as they are, without muxing again, so the second part keeps its own clock and
// stream headers. That is what the tests of joined files need.
std::string Concatenate(std::string_view name, const std::string& first, const std::string& second)
{
    return WriteTestFile(name, ReadText(first) + ReadText(second));
}

// Replaces every occurrence in the file. Callers pass two texts of equal length, since a change of
// length would shift the offsets and box sizes stored in the file.
std::string Patched(std::string_view name, const std::string& path, std::string_view from, std::string_view to)
{
    return WriteTestFile(name, ReplaceAll(ReadText(path), from, to));
}

// What the ffmpeg command decodes from a file of 25 frames a second.
struct Reference {
    explicit Reference(const std::string& name)
    {
        // Passthrough stops the command from repeating or dropping frames to reach an even rate,
        // so the pixels hold exactly the frames that the file has.
        RunFFmpeg("-i " + name + " -an -vsync passthrough -f rawvideo reference.raw");
        pixels = ReadBytes(TestPath("reference.raw"));
        const std::string listing = RunFFmpeg("-i " + name +
                                              " -map 0:v -map 0:a -vsync passthrough "
                                              "-enc_time_base:v 1/1000 -f framemd5 -");
        // A framemd5 line lists stream, dts, pts, duration, size and hash, so field 2 is the
        // presentation time, in milliseconds because of the encoder time base above. The video is
        // mapped first and its lines start with "0,". The sound is mapped as well, so a clip
        // without sound makes the command fail.
        for (const std::string_view line : SplitLines(listing))
            if (line.starts_with("0,"))
                times.push_back(ParseNumber(Split(line, ',')[2]));
    }

    bool Is(size_t index, const LVideoFrame& frame) const
    {
        // The raw file has no headers and its frames are equally large, so the total divided by
        // the number of frames gives the size of one. At 160x120 in 4:2:0 that is 28800 bytes, and
        // frame 3 starts at byte 86400. There must be at least one time, and the index must be
        // below their number.
        const size_t size = pixels.size() / times.size();
        const LByteBuffer ours = RawPixels(frame.GetImage());
        return ours.size() == size && std::memcmp(ours.data(), &pixels[index * size], size) == 0;
    }

    LByteBuffer pixels;
    std::vector<int64_t> times;
};

// The name is also the file name, and its extension tells the command which container to write.
struct Encoding {
    std::string name;
    std::string options;
};

class MediaDecoding : public testing::TestWithParam<Encoding> {};

// Reads the clip once from start to end, then again by seeking, and compares both with the same
// reference. The frame count is asserted first, because the later loops index up to frame 99.
TEST_P(MediaDecoding, GivesTheFramesOfFFmpegAlsoAfterSeeks)
{
    const LVideoSource video = Open(MakeClip(GetParam().name, {.seconds = 4, .options = GetParam().options})).video;
    ASSERT_TRUE(video.IsValid());
    const Reference reference(GetParam().name);
    ASSERT_EQ(reference.times.size(), 100u);

    // All are held at once, so each must keep its own pixels alive.
    std::vector<LVideoFrame> frames;
    for (size_t i = 0; i < reference.times.size(); ++i)
        frames.push_back(NextFrame(video));
    // All 100 frames have been taken, so nothing may be left: a reader that repeats a frame or
    // flushes its decoder twice would show here.
    EXPECT_THAT(ReadFrameTimes(video), testing::IsEmpty());
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(reference.Is(i, frames[i])) << i;
        // Containers count time in units of their own, so rounding to milliseconds may differ by
        // one.
        ASSERT_NEAR(frames[i].GetTime(), reference.times[i], 1) << i;
        ASSERT_EQ(frames[i].GetImage().GetStore()->GetKind(), ImageStoreKind::PixelBuffer);
    }
    // The length includes the time for which the last frame stays up: 3960 + 40 = 4000 ms when the
    // first frame is at 0.
    EXPECT_NEAR(video.GetLength(), reference.times.back() + 40, 1);

    // Each seek aims 20 ms into a frame of 40 ms and must give the frame showing then: index 60
    // asks for 2420 ms and gets the frame of 2400 ms, not the next. The order jumps back and
    // forth, and 29 and 30 lie on either side of a key frame where the options set -g 30. The
    // highest index is 98, because the frame after it is read too.
    for (const size_t index : {60, 3, 4, 8, 29, 30, 98, 0, 45, 89}) {
        ASSERT_TRUE(video.Seek(reference.times[index] + 20));
        EXPECT_TRUE(reference.Is(index, NextFrame(video))) << index;
        EXPECT_TRUE(reference.Is(index + 1, NextFrame(video))) << index;
    }
}

// GoogleTest allows only letters, digits and underscores in these names and wants them to be
// distinct, so h264.mp4 becomes h264_mp4.
INSTANTIATE_TEST_SUITE_P(
    Codecs, MediaDecoding,
    testing::Values(Encoding{"h264.mp4", "-c:v libx264 -preset veryfast -g 30"},
                    Encoding{"h264.mkv", "-c:v libx264 -preset veryfast -g 30 -c:a aac"},
                    Encoding{"h264.ts", "-c:v libx264 -preset veryfast -g 30"},
                    Encoding{"fragmented.mp4",
                             "-c:v libx264 -preset veryfast -g 30 -movflags frag_keyframe+empty_moov"},
                    Encoding{"mpeg2.mpg", "-c:v mpeg2video -bf 2 -q:v 2"},
                    Encoding{"mpeg4.avi", "-c:v mpeg4 -c:a pcm_s16le"},
                    Encoding{"hevc.mp4", "-c:v libx265 -preset ultrafast -g 30 -x265-params log-level=none"},
                    Encoding{"vp9.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 30"},
                    Encoding{"mjpeg.avi", "-c:v mjpeg -pix_fmt yuvj420p -c:a pcm_s16le"}),
    [](const auto& each) { return ReplaceAll(each.param.name, ".", "_"); });

// Each clip flashes and beeps at 2 s, while its options make one stream start late, leave a gap or
// vary the rate. Reading either stream from its first sample without regard to its timestamps
// would move the two apart.
TEST(MediaReader, KeepsFlashAndBeepTogether)
{
    struct Case {
        std::string name;
        std::string options;
        ReaderOrder order = ReaderOrder::FFmpegFirst;
    };
    const std::string h264 = "-c:v libx264 -preset veryfast ";
    const std::string prores = "-c:v prores_ks -c:a pcm_s24le ";
    // The trims drop the first 0.8 s without moving the later times, so one stream starts after
    // the other. The select filter keeps each seventh frame before 2 s and every one from there
    // on: at 25 frames a second that is 0, 7 and so on to 49, then 50, 51, 52.
    const Case cases[] = {
        {"late_video.ts", h264 + "-vf trim=start=0.8"},
        {"late_video.mkv", h264 + "-vf trim=start=0.8 -c:a libopus"},
        {"late_sound.mkv", h264 + "-af atrim=start=0.8 -c:a ac3"},
        {"variable.mp4", h264 + "-vf select='gte(t,2)+not(mod(n,7))' -vsync vfr"},
        {"sound_gap.mkv", h264 + "-af aselect='not(between(t,0.5,1.5))' -c:a pcm_s16le"},
        {"mp3.mp4", h264 + "-c:a libmp3lame"},
        {"hour.ts", h264 + "-output_ts_offset 3600"},
        {"late_video.mov", prores + "-vf trim=start=0.8", ReaderOrder::OwnFirst},
        {"variable.mov", prores + "-vf select='gte(t,2)+not(mod(n,7))' -vsync vfr", ReaderOrder::OwnFirst},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LSilentTaskContext task;
        const MediaSources media = OpenMediaFile(
            task, MakeFlashAndBeepClip(each.name, 2, {.seconds = 3, .options = each.options}), each.order);
        const int64_t flash = FindFlash(media.video);
        // The picture can only be placed to within a frame, 40 ms. The sound is then held to the
        // flash that was found, not to 2000, so it is the distance between the two that must stay
        // small.
        EXPECT_NEAR(flash, 2000, 40);
        EXPECT_NEAR(FindBeep(media.audio), flash, 10);

        // The position is in sample frames, 48000 to the second. The beep must come out at the
        // same time of the clip whether reading starts at 1 s or, after going back, at 0.
        for (const int64_t second : {1, 0}) {
            media.audio->Seek(second * 48000);
            EXPECT_NEAR(FindBeep(media.audio), flash, 10);
        }
    }
}

// Transport streams can be joined byte by byte, which leaves a jump of the clock at the seam. The
// three pairs make it start again from the beginning, fall from about 102 s to 20 s, and leap from
// 2 s to 32 s.
TEST(MediaReader, ClosesJumpsOfTheClockForBothStreamsAlike)
{
    const std::string h264 = "-c:v libx264 -preset veryfast -output_ts_offset ";
    for (const auto& [first, second] : {std::pair("0", "0"), std::pair("100", "20"), std::pair("0", "32")}) {
        SCOPED_TRACE(FormatString("from %s to %s", first, second));
        // The flash of the first part is set at 9 s, past its end, so only the second part
        // flashes. Its flash at 1 s follows the 2 s of the first part, hence 3000 ms.
        const std::string path =
            Concatenate("joined.ts", MakeFlashAndBeepClip("a.ts", 9, {.seconds = 2, .options = h264 + first}),
                        MakeFlashAndBeepClip("b.ts", 1, {.seconds = 2, .options = h264 + second}));
        const MediaSources media = Open(path);
        const int64_t flash = FindFlash(media.video);
        EXPECT_NEAR(flash, 3000, 100);
        EXPECT_NEAR(FindBeep(media.audio), flash, 40);
        // FindFlash has read up to the flash, which is frame 75 of 100, so frames 76 to 99 are
        // left.
        EXPECT_EQ(ReadFrameTimes(media.video).size(), 24u);
        EXPECT_NEAR(media.video.GetLength(), 4000, 100);

        // The index finds the length by its own pass over the file, and must close the jump in the
        // same way.
        RecordingTask task;
        VideoIndex index;
        ASSERT_EQ(IndexVideoFile(task, path, index), TaskResult::Done);
        EXPECT_NEAR(index.durationMs, 4000, 100);
    }
}

// The first part is 160x120 in 4:2:0 with sound at 48000 Hz. The second changes size, pixel format
// and sample rate, yet whoever reads the source must see no change of format.
TEST(MediaReader, ConvertsWhatChangesInMidStreamToWhatCameFirst)
{
    const std::string second = MakeFlashAndBeepClip(
        "b.ts", 0.4, {.size = "96x64", .options = "-c:v libx264 -pix_fmt yuv444p -c:a mp2 -ar 32000 -ac 2"});
    const MediaSources media = Open(Concatenate(
        "joined.ts", MakeFlashAndBeepClip("a.ts", 9, {.seconds = 8, .options = "-c:v libx264 -c:a mp2"}), second));

    // 8 s of the first part and 0.4 s of the second make 8400 ms.
    const int64_t flash = FindFlash(media.video);
    EXPECT_NEAR(flash, 8400, 100);
    const LVideoFrame frame = NextFrame(media.video);
    EXPECT_EQ(frame.GetImage().GetSize(), (LSize{160, 120}));
    EXPECT_EQ(frame.GetImage().GetPixelFormat(), ImagePixelFormat::Yuv420p);
    // The second part is only 96x64, so the last corner at 159, 119 is bright only if the picture
    // was stretched over the whole frame.
    EXPECT_GT(GreenOf(ColorAt(frame, 159, 119)), 240);
    EXPECT_EQ(media.audio->GetSampleRate(), 48000);
    EXPECT_NEAR(FindBeep(media.audio), flash, 61);
}

// The ffv1 codec is lossless and keeps the format it is given, so an error in the colour comes
// from the conversion. Red and blue differ widely, which shows swapped channels, and 69, 49 is the
// last pixel of the last row.
TEST(MediaReader, KeepsTheColoursOfPixelFormatsThatItHasToConvert)
{
    for (const char* format : {"yuv420p10le", "yuv422p", "yuva420p", "bgr0"}) {
        RunFFmpeg(FormatString("-f lavfi -i color=0xC04020:s=70x50:d=0.1 -pix_fmt %s -c:v ffv1 clip.mkv", format));
        const Argb color = ColorAt(NextFrame(Open(TestPath("clip.mkv")).video), 69, 49);
        EXPECT_NEAR(RedOf(color), 0xC0, 5) << format;
        EXPECT_NEAR(BlueOf(color), 0x20, 5) << format;
    }
}

TEST(MediaReader, RemovesTheCombFromInterlacedPictures)
{
    for (const auto& [name, codec] :
         {std::pair("comb.mpg", "mpeg2video -q:v 1"), {"deep.mkv", "libx264 -qp 4 -pix_fmt yuv420p10le"}}) {
        // The even rows have a luma of 40 and the odd rows 200, and the flags mark the picture as
        // interlaced. Once the comb is gone, row 31 must have taken the 40 of its neighbours. The
        // second clip has 10-bit samples, so the conversion to 8 bits has to work together with
        // the removal.
        RunFFmpeg(FormatString("-f lavfi -i color=s=64x64:d=0.2,geq=lum='40+160*mod(Y,2)':cb=128:cr=128 -c:v %s "
                               "-flags +ildct+ilme %s",
                               codec, name));
        const LVideoFrame frame = NextFrame(Open(TestPath(name)).video);
        EXPECT_NEAR(frame.GetImage().Row(30)[10], 40, 4) << name;
        EXPECT_NEAR(frame.GetImage().Row(31)[10], 40, 4) << name;
    }
}

TEST(MediaReader, StandsARotatedVideoUpright)
{
    SetSetting("Conversions", "UseLibavcodec", "1"); // so that our own reader can read it too
    RunFFmpeg("-f lavfi -i color=blue:s=128x64:d=0.2,drawbox=w=32:h=32:c=red:t=fill -c:v libx264 flat.mp4");
    // The command turns the picture upright by itself when it decodes, which gives the reference.
    // The red square sits in one corner, so a turn the wrong way differs from the right one even
    // though 90 and 270 degrees give the same size.
    for (const int degrees : {90, 180, 270}) {
        RunFFmpeg(FormatString("-i flat.mp4 -c copy -metadata:s:v rotate=%d turned.mp4", degrees));
        RunFFmpeg("-i turned.mp4 -frames:v 1 -f rawvideo upright.raw");
        const std::string path = TestPath("turned.mp4");
        for (const LVideoSource& video : {OpenVideoSourceFromComponent(path), OpenMp4VideoSource(path)}) {
            const LVideoFrame frame = NextFrame(video);
            EXPECT_EQ(frame.GetImage().GetWidth(), degrees == 180 ? 128 : 64);
            EXPECT_TRUE(RawPixels(frame.GetImage()) == ReadBytes(TestPath("upright.raw"))) << degrees;
        }
    }
}

TEST(MediaReader, DecodesEverySampleFormatExactly)
{
    MakeClip("tone.wav", {.options = "-vn -ac 2"});
    RunFFmpeg("-i tone.wav -f s16le tone.raw");
    const LByteBuffer raw = ReadBytes(TestPath("tone.raw"));
    // The 16-bit samples take two bytes each, with both channels interleaved. They are what every
    // codec below starts from.
    std::vector<float> expected(raw.size() / 2);
    PcmToFloatSamples(PcmFormat::S16Le, expected.data(), raw.data(), expected.size());

    // The tolerances follow what each format can hold: 8 bits lose up to one step of 1/128, about
    // 0.008, which stays below 0.01.
    const std::pair<const char*, float> cases[] = {{"pcm_s16le", 1e-7f},
                                                   {"pcm_s64le", 1e-4f},
                                                   {"pcm_f64be", 1e-4f},
                                                   {"pcm_s8", 0.01f},
                                                   {"pcm_s32le_planar", 1e-4f}};
    for (const auto& [codec, tolerance] : cases) {
        RunFFmpeg(FormatString("-i tone.wav -c:a %s tone.nut", codec));
        EXPECT_THAT(ReadSoundToEnd(OpenComponentAudioReader(TestPath("tone.nut"))),
                    testing::Pointwise(testing::FloatNear(tolerance), expected))
            << codec;
    }
}

TEST(MediaReader, ServesAsTheAudioLibrarysLastResortWithoutTrimmingTwice)
{
    const std::string path = MakeFlashAndBeepClip("beep.mp3", 0.5, {.options = "-vn"});
    RecordingTask task;
    // The assignment makes the compiler check that OpenAudioSource has the type that
    // SetMediaSoundOpener takes.
    const MediaSoundOpener opener = OpenAudioSource;
    const LSoundSource sound = opener(task, path, -1);
    // MP3 encoders put more than a thousand samples of delay in front, over 20 ms at 48000 Hz.
    // Trimmed once, the beep is at 500 ms and the length is exactly one second; trimmed twice, the
    // beep would come too early.
    EXPECT_NEAR(FindBeep(sound), 500, 1);
    EXPECT_EQ(sound->GetLength(), 48000);
    EXPECT_FALSE(sound->IsGrowing());
    EXPECT_NEAR(ProbeMediaFile(path), 1000, 60);
    EXPECT_TRUE(Open(path).video.IsFailed());
}

// A sound editor's project names the files that hold its sound: its own bytes would be taken for some codec.
TEST(MediaReader, LeavesTheProjectOfASoundEditorToItsOwnReader)
{
    // The bytes are a proper WAV file, so only the name can make the probe and the sound opener
    // refuse it.
    RunFFmpeg("-f lavfi -i sine=500:r=8000:d=1 -f wav song.aup");
    const std::string path = TestPath("song.aup");
    RecordingTask task;
    EXPECT_EQ(ProbeMediaFile(path), 0);
    EXPECT_FALSE(OpenAudioSource(task, path, -1).IsUsable());
    EXPECT_FALSE(Open(path).video.IsValid());
}

TEST(MediaReader, FollowsJoinedFilesThroughAChangeOfRateOrChannels)
{
    SetMediaSoundOpener(OpenAudioSource);
    // The opener stays set after the test, so it is taken back on every way out, also when an
    // ASSERT returns early.
    const ScopeExit forget([] { SetMediaSoundOpener(nullptr); });
    // Without the Xing header and the ID3 tag the file is a plain run of MP3 frames, so the first
    // part carries no header that would state its own length as that of the whole.
    const auto encode = [](std::string_view options) {
        RunFFmpeg(FormatString("-f lavfi -i sine=500:r=48000:d=3 %s -write_xing 0 -id3v2_version 0 part.mp3", options));
        return ReadText(TestPath("part.mp3"));
    };
    RecordingTask task;
    LSoundSource sound;
    // Mono that turns into stereo becomes stereo throughout.
    for (const auto& [change, channels] : {std::pair("-ar 32000", 1), {"-af pan=stereo|c1=c0", 2}}) {
        SCOPED_TRACE(change);
        ASSERT_EQ(OpenAudioForBurn(sound, WriteTestFile("a.mp3", encode("") + encode(change)), task), TaskResult::Done);
        ASSERT_EQ(sound->GetChannels(), channels);
        EXPECT_NEAR(sound->GetLengthMs(), 6000, 150);
        // One second of sample frames. Seeking to 4 s lands one second inside the second part,
        // since each part lasts 3 s.
        const int64_t frames = sound->GetSampleRate();
        std::vector<float> second(frames * channels);
        sound->Seek(4 * frames);
        sound->Read(second.data(), frames);
        // A tone of 500 Hz rises through zero 500 times in a second. Samples from 32000 Hz passed
        // on as if they were 48000 Hz would give 750. In stereo the count starts at value 3 and
        // compares it with value 1, both of the last channel.
        int periods = 0; // in the last channel, which the pan fills
        for (size_t i = 2 * channels - 1; i < second.size(); i += channels)
            periods += second[i - channels] < 0 && second[i] >= 0;
        EXPECT_NEAR(periods, 500, 2);
    }
    EXPECT_EQ(OpenAudioForBurn(sound, WriteTestFile("text.mp3", "A letter, and no song.\n"), task), TaskResult::Failed);
}

// Cut where a download might break off, with its index in front: ffprobe still reads the whole length there.
TEST(MediaReader, FailsAVideoThatEndsBeforeTheFileDeclares)
{
    SetSetting("Conversions", "UseLibavcodec", "1"); // so that our own reader is asked first
    for (const char* options : {"-c:v libx264", "-c:v prores_ks -f mov"}) {
        SCOPED_TRACE(options);
        MakeClip("whole.mp4", {.seconds = 4, .options = options});
        const std::string cut = MakeCutShortClip("cut.mp4", {.seconds = 4, .options = options});
        EXPECT_NEAR(
            std::stod(RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", cut})),
            4, 0.1);

        // The cut clip opens like the whole one and gives the frames that it holds. The error is
        // asked for after the reading, because only the end of the data shows that something is
        // missing.
        for (const auto& [path, error] :
             {std::pair(TestPath("whole.mp4"), VideoError::None), std::pair(cut, VideoError::CutShort)}) {
            const LVideoSource video = Open(path).video;
            ASSERT_TRUE(video.IsValid());
            const std::vector<int64_t> times = ReadFrameTimes(video);
            EXPECT_EQ(video.GetError(), error);
            EXPECT_GT(times.size(), 10u);
        }
    }

    // A sample placed beyond the end of the file, by our own reader.
    std::string file = ReadText(MakeClip("clip.mov", {.withSound = false, .options = "-c:v prores_ks"}));
    // After the type come four bytes of version and flags, the count at 8 and the offsets from 12,
    // four bytes each: with 3 chunks the last one is at 20. The clip has no sound, so the table
    // found is that of the pictures.
    const size_t offsets = file.find("stco");
    ASSERT_NE(offsets, std::string::npos);
    const uint32_t chunks = ByteReader(AsBytes(file).subspan(offsets + 8)).U32Be();
    file.replace(offsets + 12 + 4 * (chunks - 1), 4, std::string("\x7F\0\0\0", 4));
    const LVideoSource video = OpenMp4VideoSource(WriteTestFile("far.mov", file));
    EXPECT_THAT(ReadFrameTimes(video), testing::SizeIs(testing::Lt(25)));
    EXPECT_EQ(video.GetError(), VideoError::CutShort);
}

TEST(MediaOpening, RefusesWhatIsNotMedia)
{
    // The sound is mapped first, so the header reader has to look past it to find the video
    // stream. The handler is written in small letters and expected back in capitals.
    const std::string avi = MakeClip("clip.avi", {.options = "-map 1 -map 0 -c:v mpeg4 -vtag xvid"});
    const AviHeaderInfo header = ReadAviHeader(avi);
    EXPECT_EQ(std::tuple(header.microsecondsPerFrame, header.width, header.height, header.videoHandler),
              std::tuple(40000, 160, 120, "XVID"));
    EXPECT_FALSE(IsOpenDmlAvi(avi));
    // A second RIFF chunk of type AVIX is what marks the extended kind of AVI. The name also
    // checks that the extension may be in capitals.
    EXPECT_TRUE(IsOpenDmlAvi(WriteTestFile("big.AVI", ReadText(avi) + std::string("RIFF\4\0\0\0AVIX", 12))));
    EXPECT_TRUE(Open(TestPath("big.AVI")).video.IsValid());
    // FFmpeg would take the start of this name for its concat protocol, and a shell would act on
    // the rest, so the path must reach the reader as a plain file name.
    EXPECT_TRUE(Open(WriteTestFile("concat:a|b $(x).avi", ReadText(avi))).video.IsValid());

    // The first three hold the bytes of the good clip, so their extension alone must rule them
    // out. The last keeps its extension but names another video handler.
    for (const std::string& path : {WriteTestFile("clip.TXT", ReadText(avi)), WriteTestFile("clip.TIF", ReadText(avi)),
                                    WriteTestFile("clip.ram", ReadText(avi)), WriteTestFile("empty.mp4", ""),
                                    TestPath("missing.mp4"), Patched("screen.avi", avi, "vidsxvid", "vidstscc")}) {
        const MediaSources media = Open(path);
        EXPECT_EQ(media.video.GetError(), VideoError::NoSource) << path;
        EXPECT_FALSE(media.audio.IsUsable()) << path;
    }
}

TEST(MediaOpening, ReportsAProtectedFileOnce)
{
    // Renames the sample description, in a text of equal length so that the box sizes still hold.
    const std::string path = Patched("bought.mp4", MakeClip("clip.mp4"), "avc1", "drmi");
    RecordingTask task;
    EXPECT_EQ(OpenMediaFile(task, path).video.GetError(), VideoError::Protected);
    // Exactly one message is expected, although more than one reader may be asked about the file.
    EXPECT_THAT(task.errors,
                ElementsAre('"' + path + "\" is DRM or copy protected. Tolvane is not authorized to use it."));
}

TEST(MediaOpening, TakesAFlashMoviesLengthFromItsHeader)
{
    const std::string path = MakeClip("movie.swf", {.seconds = 2, .options = "-c:v flv -ar 44100"});
    const LVideoSource video = Open(path).video;
    EXPECT_EQ(video.GetLength(), 2000);
    EXPECT_FALSE(video.Seek(1000));

    const std::string movie = ReadText(path);
    // CWS announces a body compressed with zlib, which this is not. The next line cuts off the
    // last five bytes, so the records no longer reach their end.
    EXPECT_FALSE(ParseSwf(AsBytes("CWS" + movie.substr(3))));
    EXPECT_FALSE(ParseSwf(AsBytes(movie.substr(0, movie.size() - 5))));

    const std::optional<SwfMovie> parsed = ParseSwf(AsBytes(movie));
    ASSERT_TRUE(parsed);
    // Writing the parsed records again must give the bytes of the movie after its header. The size
    // is checked too, because an empty result would also be an ending of the movie.
    ByteWriter tags;
    for (const LSwfRecord& record : parsed->records)
        WriteSwfRecord(tags, record);
    EXPECT_GT(tags.Size(), movie.size() - 30);
    EXPECT_TRUE(movie.ends_with(AsText(tags.Data())));

    constexpr int kDepth = 100'000, kSpriteHeaderSize = 10;
    ByteWriter nested;
    nested.Text(movie);
    // Each sprite holds all those after it. The low six bits 0x3F say that a 32-bit length
    // follows, so a header takes 2 + 4 + 4 = 10 bytes. The innermost has length 4, the one around
    // it 14, the outermost 999,994. A parser that called itself for each of the 100,000 levels
    // could run out of stack.
    for (int left = kDepth - 1; left >= 0; --left) {
        nested.U16Le(int(SwfTag::DefineSprite) << 6 | 0x3F);
        nested.U32Le(4 + left * kSpriteHeaderSize);
        nested.Zeros(4);
    }
    EXPECT_FALSE(ParseSwf(nested.Data()));
}

TEST(VideoIndexing, ListsEveryPacketAndTheFramesShownAfterTheLast)
{
    const std::string path = MakeClip("clip.mp4", {.seconds = 2, .options = "-c:v libx264 -g 20 -sc_threshold 0"});
    RecordingTask task;
    VideoIndex index;
    ASSERT_EQ(IndexVideoFile(task, path, index), TaskResult::Done);
    EXPECT_EQ(index.durationMs, 2000);
    // Two seconds give 50 packets, and two more entries stand for frames shown after the last
    // packet. Those have no place in the file, which a negative position tells. With scene cuts
    // switched off, key frames fall only on 0, 20 and 40.
    ASSERT_EQ(index.entries.size(), 52u);
    for (size_t i = 0; i < index.entries.size(); ++i) {
        EXPECT_EQ(index.entries[i].isKeyFrame, i % 20 == 0) << i;
        EXPECT_EQ(index.entries[i].position < 0, i >= 50) << i;
    }

    EXPECT_EQ(IndexVideoFile(task, MakeClip("sound.wav", {.options = "-vn"}), index), TaskResult::Failed);
    // Comes last, because the flag stays set in the task and would cancel any later call.
    task.cancelled = true;
    EXPECT_EQ(IndexVideoFile(task, path, index), TaskResult::Cancelled);
}

} // namespace
} // namespace tolvane::test

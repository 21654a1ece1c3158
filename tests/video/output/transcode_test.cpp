#include "audio/sources/sound_time.h"
#include "image/buffer/image_store.h"
#include "tests/support/discarding_sound_writer.h"
#include "tests/support/limited_run.h"
#include "tests/video/output/disc_titles.h"
#include "video/input/clip_sequence.h"
#include "video/output/channel_layout.h"
#include "video/output/encoders/background_video_encoder.h"

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <set>
#include <thread>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

// Runs each of its tests once for each disc type, with settings made for that container and a
// title name to match.
class DiscTitles : public testing::TestWithParam<ContainerType> {
protected:
    LVideoOutputSettings m_settings{GetParam()};
    std::string m_name = GetParam() == ContainerType::Vob ? "title.vob" : "title.m2ts";
};

TEST_P(DiscTitles, KeepAFlashAndABeepTogetherAcrossClips)
{
    LSilentTaskContext task;
    const MediaSources sources =
        CreateClipSequence(task,
                           {LClipSequenceItem(MakeFlashAndBeepClip("dark.mp4", 9, {.seconds = 1.2, .rate = "15"})),
                            LClipSequenceItem(MakeFlashAndBeepClip("flash.mp4", 0.8, {.seconds = 1.2}))},
                           48000, 2);
    const MediaSources title = OpenClip(EncodeTitle(sources, m_name, m_settings));
    const int64_t beep = FindBeep(title.audio);
    EXPECT_NEAR(beep, 2000, 20);
    EXPECT_NEAR(FindFlash(title.video), beep, 60);
    EXPECT_NEAR(title.audio->GetLengthMs(), 2400, 50);
}

TEST_P(DiscTitles, KeepTheCentreOfAShortSoundOfThreeChannels)
{
    // Only the third channel, the centre, carries a tone. If the mix to stereo left it out, the
    // title would be silent.
    RunFFmpeg("-f lavfi -i color=s=32x24:d=0.2 -f lavfi -i aevalsrc=0|0|0.8*sin(3000*t):d=0.2:c=3.0 -c:a ac3 clip.mkv");
    const MediaSources clip = OpenClip(TestPath("clip.mkv"));
    // The layout goes along with the sound because a count of three channels does not say which of
    // them is the centre.
    const ExportOptions options{.channelLayoutIndex = ChannelLayoutToIndex(clip.channelLayout)};
    const std::vector<float> samples = ReadSoundToEnd(OpenClip(EncodeTitle(clip, m_name, m_settings, options)).audio);
    // The centre at -3 dB in each side, and each side scaled to full scale: 0.8 x 0.707 / 1.707.
    EXPECT_THAT(samples, testing::Contains(testing::Gt(0.3f)));
}

// As ffmpeg decodes it: a mono source heard from both speakers keeps its level in each.
TEST_P(DiscTitles, GiveMonoSoundToBothSpeakersAtItsLevel)
{
    const std::string clip = MakeClip("mono.mp4", {.seconds = 2});
    // Averages over the samples of all channels together. Stereo with the same signal on both
    // sides therefore gives the same figure as the mono source, while a mix that lowers each side
    // by 3 dB would miss the 0.5 dB tolerance.
    const auto rootMeanSquare = [](const std::string& path) {
        const std::string raw = RunFFmpeg("-i " + path + " -f f32le -");
        std::vector<float> samples(raw.size() / sizeof(float));
        // Copied, because the bytes of a string need not be aligned for floats.
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
        double sum = 0;
        for (const float sample : samples)
            sum += double(sample) * sample;
        // The divisor is at least 1, so empty output gives a level of 0 and no division by zero.
        return std::sqrt(sum / double(std::max<size_t>(samples.size(), 1)));
    };
    const MediaSources sources = OpenClip(clip);
    const ExportOptions options{.channelLayoutIndex = ChannelLayoutToIndex(sources.channelLayout)};
    const std::string title = EncodeTitle(sources, m_name, m_settings, options);
    // Each also holds for an empty list, so the size is checked first to make sure that there is a
    // sound stream.
    EXPECT_THAT(Probe(title, "a", "stream=channels"),
                testing::AllOf(testing::SizeIs(testing::Ge(1)), testing::Each("2")));
    EXPECT_NEAR(20 * std::log10(rootMeanSquare(title) / rootMeanSquare(clip)), 0, 0.5);
}

TEST_P(DiscTitles, FailWhenTheDiskFillsEarlyOrAtTheVeryEnd)
{
    // Both clips are made before the limit below is set, so that it strikes the title and not its
    // source.
    const std::string clip = MakeClip("clip.mp4", {.seconds = 0.4});
    const std::string longClip = MakeClip("long.mp4", {.seconds = 60, .size = "32x24"});
    for (const std::string& source : {clip, longClip}) {
        RecordingTask task;
        // Lasts for one pass of the loop, so the checks and the next source start without it.
        const FileSizeLimit limit(20'000);
        EXPECT_EQ(EncodeTitle(task, OpenClip(source), TestPath(m_name), m_settings), TaskResult::Failed);
        // The long clip must stop soon after the file is full and not encode on to the end. The
        // short one may get further, but must not report that it is complete.
        EXPECT_LT(task.progress, source == longClip ? 0.25 : 1);
    }
}

TEST_P(DiscTitles, StopOnACancelAndFailWithoutAFile)
{
    const std::string clip = MakeClip("clip.mp4", {.seconds = 60, .size = "32x24"});
    RecordingTask task;
    // The directory does not exist, so the file cannot be created. That has to be reported once,
    // not by several layers in turn.
    EXPECT_EQ(EncodeTitle(task, OpenClip(clip), TestPath("missing/title"), m_settings), TaskResult::Failed);
    EXPECT_EQ(task.errors.size(), 1U);
    // Set after the first run, so that the failure above cannot be mistaken for a cancel. The clip
    // is long enough to leave plenty of work when the cancel comes.
    task.CancelAtProgress(0.001);
    EXPECT_EQ(EncodeTitle(task, OpenClip(clip), TestPath(m_name), m_settings), TaskResult::Cancelled);
}

TEST_P(DiscTitles, KeepTheColoursWhateverCodesThem)
{
    // The cases differ in colour matrix, in range (the JPEG pictures use the full one) and in
    // pixel format, with PNG staying RGB. A mix-up shows clearly: this green coded with BT.601 and
    // decoded with BT.709 would come out near 183 instead of 208, far beyond the tolerance of 6.
    for (const auto& [size, coding] :
         {std::pair("1280x544", "-vf scale=out_color_matrix=bt709 -pix_fmt yuv420p"),
          {"640x360", "-vf scale=out_color_matrix=bt601 -pix_fmt yuv420p"},
          {"640x360", "-vf scale=out_color_matrix=bt709 -pix_fmt yuv420p -colorspace bt709"},
          {"1280x720", "-c:v mjpeg -pix_fmt yuvj420p"},
          {"320x180", "-c:v png"}}) {
        SCOPED_TRACE(coding);
        RunFFmpeg(FormatString("-f lavfi -i color=0x20D040:s=%s:d=0.08,format=rgb24 %s clip.mov", size, coding));
        EncodeTitle(OpenClip(TestPath("clip.mov")), m_name, m_settings);
        // The crop is taken from the middle, so black bars around a fitted picture do not matter.
        // The first three bytes are then the red, green and blue of one pixel.
        const std::string rgb = RunFFmpeg("-i " + m_name + " -vf crop=16:16 -frames:v 1 -pix_fmt rgb24 -f rawvideo -");
        // The cast is needed where char is signed: 0xD0 would otherwise be read as -48.
        for (const auto& [channel, value] : {std::pair(0, 0x20), {1, 0xD0}, {2, 0x40}})
            EXPECT_NEAR(uint8_t(rgb.at(size_t(channel))), value, 6) << channel;
    }
}

// The fixture gives any type other than Vob the .m2ts name, so a further type here needs a name of
// its own there.
INSTANTIATE_TEST_SUITE_P(Both, DiscTitles, testing::Values(ContainerType::Vob, ContainerType::M2ts));

TEST(MovieExport, FailsWhenTheSoundCannotBeEncoded)
{
    LVideoOutputSettings settings = DvdSettings();
    // Set directly in the structure, so the checks made on loading do not replace it and the
    // encoder has to cope with it.
    settings.vob.audioBitRate = 0;
    RecordingTask task;
    EXPECT_EQ(EncodeTitle(task, OpenClip(MakeClip("clip.mp4")), TestPath("title.vob"), settings), TaskResult::Failed);
}

// An export of a damaged download fails where the file broke off, and tells what damage in the middle cost.
TEST(MovieExport, FailsForADamagedEndAndCountsWhatIsLostBetween)
{
    for (const auto& [path, cutShort] : MakeDamagedDownloads(4)) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            TranscodeParams job;
            const MediaSources sources = OpenClip(path);
            job.source = sources.video;
            job.audio = sources.audio;
            // The export waits for frames that are late, and the sound ends with the picture.
            job.waitForFrames = job.stopAudioAtVideoEnd = true;
            LSilentTaskContext task;
            if (!ExportMovieWithAudio(task, job, TestPath("export.mp4"), LVideoOutputSettings(ContainerType::Mp4)))
                return false;
            // ExportMovieWithAudio has to come first: up to there the job holds a source and sound
            // but nowhere to write them. The same job is used again here because the lost times
            // are read from it afterwards.
            const TaskResult result = TranscodeVideo(task, job);
            if (cutShort)
                return result == TaskResult::Failed;
            // A fifth of the clip, and up to a group of pictures more until the pictures recover.
            const auto isAboutAFifth = [](int64_t ms) { return ms >= 600 && ms <= 2000; };
            return result == TaskResult::Done && isAboutAFifth(job.lostPictureMs) && isAboutAFifth(job.lostSoundMs);
        })) << path;
    }
}

TEST(ChannelLayout, MixesKnownAndUnknownLayoutsIntoStereo)
{
    EXPECT_EQ(ChannelLayoutToIndex(1551), 11);
    EXPECT_EQ(ChannelLayoutFromIndex(27), 0U);
    // 6 channels have a known layout, 11 do not. In both files the third channel alone carries a
    // constant 0.5.
    for (const int channels : {6, 11}) {
        RunFFmpeg(FormatString("-y -f lavfi -i aevalsrc=0|0|0.5%s:d=0.1 -c:a pcm_s16le centre.wav",
                               channels == 6 ? "|0|0|0" : "|0|0|0|0|0|0|0|0"));
        LSilentTaskContext task;
        const LSoundSource stereo = MakeChannelLayoutConverter(OpenAudioSource(task, TestPath("centre.wav")),
                                                               DefaultChannelLayoutIndex(channels), 2);
        const std::vector<float> samples = ReadSoundToEnd(stereo);
        // 0.1 s at 44100 Hz is 4410 samples for each of the two sides. The test stops here on a
        // mismatch, since the next check reads the first two. It adds them up, so for the unknown
        // layout it does not matter which side the channel went to.
        ASSERT_EQ(samples.size(), 2U * 4410) << channels;
        // 5.1 folds as audio CDs have it: the centre at -3 dB in each side, every side scaled to full scale.
        EXPECT_NEAR(samples[0] + samples[1], channels == 6 ? 2 * 0.5 * 0.7071 / 2.4142 : 0.083, 0.001) << channels;
    }

    // 7.1 into 5.1: each back speaker takes its side one too, and the sum stays at the level of one channel.
    RunFFmpeg("-y -f lavfi -i aevalsrc=0.5:c=7.1:d=0.1 -c:a pcm_f32le surround.wav");
    LSilentTaskContext task;
    const std::vector<float> samples = ReadSoundToEnd(
        MakeChannelLayoutConverter(OpenAudioSource(task, TestPath("surround.wav")), DefaultChannelLayoutIndex(8), 6));
    ASSERT_EQ(samples.size(), 6U * 4410);
    // All eight inputs are 0.5. A back speaker that takes its side one too would reach 1.0 without
    // scaling, and scaling all the channels alike would leave the front ones too quiet.
    EXPECT_THAT(std::vector(samples.begin(), samples.begin() + 6), testing::Each(testing::FloatNear(0.5f, 0.001f)));
}

const LVideoStreamFormat kTinyFormat{LImageFormat(ImagePixelFormat::Bgra, 2, 2), 25};

// Gives frames with exactly the listed times, in the listed order, so a test can include repeated
// times and steps backwards.
class ListedFrames final : public LVideoSourceBase {
public:
    explicit ListedFrames(std::vector<int64_t> times) : LVideoSourceBase(kTinyFormat), m_times(std::move(times)) {}

    bool GetFrame(LTaskContext&, LVideoFrame& frame, int) override
    {
        // Noted before the check for the end, so that the last call, which gives no frame, counts
        // as well.
        threads.insert(std::this_thread::get_id());
        // The position moves on only while times are left, so further calls at the end keep
        // returning false.
        return m_next < m_times.size() && frame.Allocate(GetImageFormat(), m_times[m_next++]);
    }
    bool Seek(int64_t) override { return false; }
    // The last frame's time plus its 40 ms. The list must not be empty.
    int64_t GetLength() const override { return m_times.back() + 40; }

    std::set<std::thread::id> threads; // that pulled frames

private:
    std::vector<int64_t> m_times;
    size_t m_next = 0;
};

// Gives no frame until it is told to stop.
class StalledFrames final : public LVideoSourceBase {
public:
    StalledFrames() : LVideoSourceBase(kTinyFormat) {}

    bool GetFrame(LTaskContext& task, LVideoFrame&, int timeoutMs) override
    {
        // Set before the wait, so that another thread can tell that the source has been asked and
        // is about to block.
        waiting = true;
        task.WaitForStop(timeoutMs);
        return false;
    }
    bool Seek(int64_t) override { return false; }
    int64_t GetLength() const override { return 1000; }

    std::atomic<bool> waiting = false;
};

// Pixels that count the frames and images that show them, wherever those are.
class CountedPixels {
public:
    // The image does not own the bytes by itself: its store gets the plane pointer together with a
    // shared pointer to Pixels. When the last holder lets go, the destructor lowers the count.
    void ShowIn(LVideoFrame& frame, int64_t time)
    {
        auto pixels = std::make_shared<Pixels>(m_shown);
        const ImagePlanePointers planes{pixels->bytes.data()};
        frame.GetImage().AttachStore(kTinyFormat.image, std::make_unique<LImagePixelBufferStore>(planes, pixels));
        frame.SetTime(time);
    }
    int Shown() const { return m_shown; }

private:
    struct Pixels {
        explicit Pixels(std::atomic<int>& shown) : shown(shown) { ++shown; }
        ~Pixels() { --shown; }
        std::array<uint8_t, 16> bytes{};
        // Refers to the counter in the enclosing object, which therefore has to outlive the frames
        // it filled.
        std::atomic<int>& shown;
    };
    // Atomic, because a frame may be released on a different thread from the one that reads the
    // count.
    std::atomic<int> m_shown = 0;
};

// Notes, each time it is asked for a frame, how many of those that it gave are still shown.
class CountingFrames final : public LVideoSourceBase {
public:
    CountingFrames() : LVideoSourceBase(kTinyFormat) {}

    bool GetFrame(LTaskContext&, LVideoFrame& frame, int) override
    {
        // Counted before a new frame is made, so the figure is what the caller still holds from
        // earlier calls, including anything left in the frame it passes in. The final call, which
        // gives nothing, is counted too.
        mostShown = std::max(mostShown, m_pixels.Shown());
        if (m_next == kFrames)
            return false;
        m_pixels.ShowIn(frame, 40 * m_next++);
        return true;
    }
    bool Seek(int64_t) override { return false; }
    int64_t GetLength() const override { return 40 * kFrames; }

    int mostShown = 0;

private:
    static constexpr int kFrames = 20;
    CountedPixels m_pixels;
    int m_next = 0;
};

// Accepts each frame and notes its time and the thread that wrote it. The flags are overwritten
// each time, so after a run they are those of the last frame.
class FrameRecorder final : public LVideoWriterBase {
public:
    FrameRecorder() : LVideoWriterBase(kTinyFormat) {}

    std::vector<int64_t> times;
    int lastFlags = 0;
    std::set<std::thread::id> threads;

private:
    bool WriteFrame(LVideoFrame& frame) override
    {
        threads.insert(std::this_thread::get_id());
        times.push_back(frame.GetTime());
        lastFlags = frame.GetFlags();
        return true;
    }
};

// The second 40 and the 20 are not later than the 40 already written, so both are dropped. The
// last picture is sent again at 125, flagged as a repeat. The source's length is 80 + 40 = 120 ms,
// and that is where the sound is cut when asked; otherwise all 2000 ms of the tone are written.
TEST(Transcode, DropsStaleFramesRepeatsTheLastAndCutsTheSoundOnlyWhenAsked)
{
    RunFFmpeg("-f lavfi -i sine=d=2:r=44100 tone.wav");
    for (const bool stopAudio : {true, false}) {
        RecordingTask task;
        const auto recorder = std::make_shared<FrameRecorder>();
        const LSoundWriter sound = MakeDiscardingSoundWriter(44100, 1);
        TranscodeParams job{LVideoSource::Make<ListedFrames>(std::vector<int64_t>{0, 40, 40, 20, 80}),
                            OpenAudioSource(task, TestPath("tone.wav")), LVideoWriter(recorder), sound};
        job.stopAudioAtVideoEnd = job.waitForFrames = stopAudio;
        job.repeatLastFrame = true;

        EXPECT_EQ(TranscodeVideo(task, job), TaskResult::Done);
        EXPECT_THAT(recorder->times, ElementsAre(0, 40, 80, 125));
        EXPECT_EQ(recorder->lastFlags, LVideoFrame::kRepeatedLastFrame);
        EXPECT_TRUE(job.droppedFrame);
        EXPECT_EQ(job.position, 125);
        // In sample frames that is 5292 for 120 ms and 88,200 for 2000 ms.
        EXPECT_EQ(sound->GetFramesWritten(), MillisecondsToFrames(stopAudio ? 120 : 2000, 44100));
    }

    RecordingTask task;
    // 3,723,004 ms is 1 hour, 2 minutes, 3 seconds and 4 ms.
    ShowVideoPosition(task, 3'723'004, 0);
    EXPECT_THAT(task.statuses, ElementsAre("Video position:  01:02:03.004"));
}

// A frame is pulled once the one before is taken, and what has gone to the writer is let go, unless it is to be sent
// again at the end.
TEST(Transcode, HoldsNoFrameBesideTheOneThatIsPassedOnAndTheOneToRepeat)
{
    for (const bool repeat : {false, true}) {
        RecordingTask task;
        const auto source = std::make_shared<CountingFrames>();
        const auto recorder = std::make_shared<FrameRecorder>();
        TranscodeParams job{LVideoSource(source), {}, LVideoWriter(recorder), MakeDiscardingSoundWriter(44100, 1)};
        job.waitForFrames = true;
        job.repeatLastFrame = repeat;
        EXPECT_EQ(TranscodeVideo(task, job), TaskResult::Done);
        // 20 frames from the source, and one more when the last is repeated.
        EXPECT_EQ(recorder->times.size(), repeat ? 21U : 20U);
        // An upper bound, because the writer may already have let go of a frame when the next is
        // pulled. Repeating allows one more, the frame kept back for the end.
        EXPECT_LE(source->mostShown, repeat ? 2 : 1) << repeat;
    }
}

// Decoding and filtering go on while the caller's thread encodes; a cancel reaches a source that waits.
TEST(Transcode, PullsFramesOnAThreadOfItsOwnWhichACancelStops)
{
    RecordingTask task;
    const auto source = std::make_shared<ListedFrames>(std::vector<int64_t>{0, 40, 80});
    const auto recorder = std::make_shared<FrameRecorder>();
    TranscodeParams job{LVideoSource(source), {}, LVideoWriter(recorder), MakeDiscardingSoundWriter(44100, 1)};
    job.waitForFrames = true;
    EXPECT_EQ(TranscodeVideo(task, job), TaskResult::Done);
    EXPECT_THAT(recorder->times, ElementsAre(0, 40, 80));
    // Writing stays on the caller's thread, while a single other thread does the pulling.
    EXPECT_THAT(recorder->threads, ElementsAre(std::this_thread::get_id()));
    ASSERT_EQ(source->threads.size(), 1U);
    EXPECT_NE(*source->threads.begin(), std::this_thread::get_id());

    const auto stalled = std::make_shared<StalledFrames>();
    TranscodeParams stalledJob{LVideoSource(stalled),
                               {},
                               LVideoWriter(std::make_shared<FrameRecorder>()),
                               MakeDiscardingSoundWriter(44100, 1)};
    stalledJob.waitForFrames = true;
    // Cancels only once the source has been asked for a frame. An earlier cancel could end the job
    // without showing that a blocked source is woken.
    task.cancelWhen = [&] { return stalled->waiting.load(); };
    EXPECT_EQ(TranscodeVideo(task, stalledJob), TaskResult::Cancelled);
}

// Encodes frame i only once the caller is done giving it, and gives a packet for each.
class WaitingEncoder final : public LVideoEncoder {
public:
    // Blocks until Given has been called more often than frames were encoded. The caller thus
    // decides how long a frame stays in the encoder, and the test does not depend on timing.
    bool EncodeFrame(LVideoFrame&) override
    {
        std::unique_lock lock(m_mutex);
        m_given.wait(lock, [&] { return m_frames > m_encoded; });
        ++m_encoded;
        m_packet = true;
        return true;
    }
    bool Flush() override { return true; }
    bool ReceivePacket(LMediaPacket& packet) override
    {
        packet.data = {1};
        // Hands the packet out once: the exchange clears the mark, so a loop that collects packets
        // ends after one for each frame.
        return std::exchange(m_packet, false);
    }
    bool IsFailed() const override { return false; }

    void Given()
    {
        {
            const std::scoped_lock lock(m_mutex);
            ++m_frames;
        }
        // Notified after the lock is released, so the woken thread does not have to wait for it
        // again.
        m_given.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_given;
    int m_frames = 0;
    int m_encoded = 0;
    bool m_packet = false; // on the encoder's thread
};

// A frame that waits beside the one being encoded would hold its pixels for nothing; the packets still come eight
// frames late, so that the file does not depend on how the threads run.
TEST(BackgroundVideoEncoder, HoldsOnlyTheFrameThatItEncodesAndHandsPacketsOnEightFramesLate)
{
    constexpr int kFrames = 20;
    auto waiting = std::make_unique<WaitingEncoder>();
    // Taken before the pointer is moved away. The object itself stays where it is, now owned by
    // the encoder, so the reference is good for as long as that lives.
    WaitingEncoder& inner = *waiting;
    BackgroundVideoEncoder encoder(std::move(waiting));
    CountedPixels pixels;
    int mostShown = 0;
    std::vector<int> packetsAfter;
    int packets = 0;
    for (int index = 0; index < kFrames; ++index) {
        {
            // The frame goes out of scope before the count is read, so what is still shown is held
            // by the encoder.
            LVideoFrame frame;
            pixels.ShowIn(frame, 40 * index);
            ASSERT_TRUE(encoder.EncodeFrame(frame));
        }
        // Read before Given, while the inner encoder cannot have finished this frame. The count
        // would be 2 if the previous frame were still held.
        mostShown = std::max(mostShown, pixels.Shown());
        inner.Given();
        for (LMediaPacket packet; encoder.ReceivePacket(packet);)
            ++packets;
        packetsAfter.push_back(packets);
    }
    EXPECT_TRUE(encoder.Flush());
    for (LMediaPacket packet; encoder.ReceivePacket(packet);)
        ++packets;

    EXPECT_EQ(mostShown, 1);
    std::vector<int> expected;
    // After index 7 eight frames are in and no packet is out; index 8 brings the first. Index 19
    // makes 12, and the remaining eight come after Flush, which gives 20 in all.
    for (int index = 0; index < kFrames; ++index)
        expected.push_back(std::max(index - 7, 0));
    EXPECT_EQ(packetsAfter, expected);
    EXPECT_EQ(packets, kFrames);
}

} // namespace
} // namespace tolvane::test

/*
 * Checks video timing, geometry, still pictures, writers and clip sequences by playing tiny
 * synthetic sources and comparing the result as text or as a rectangle. A fake source paints each
 * frame's index into its blue channel, so a "time:number" string shows which input frame landed in
 * which output slot. Geometry tests use one white frame instead and measure where white ends up in
 * the output. Sources keep a read position, so playing one twice without a seek continues where
 * the first pass stopped.
 */
#include "base/folders.h"
#include "base/path.h"
#include "image/buffer/convert.h"
#include "tests/support/files.h"
#include "tests/support/recording_task.h"
#include "tests/support/video_clips.h"
#include "video/input/clip_sequence.h"
#include "video/input/filters/filter_chain.h"
#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/timing_filters.h"
#include "video/input/filters/video_filter.h"
#include "video/input/still_image_source.h"
#include "video/input/video_writer.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;
using Format = ImagePixelFormat;

// Frames of one colour at the given times. In RGB, the blue of a frame is its number.
class ListedFrames final : public LVideoSourceBase {
public:
    ListedFrames(std::vector<int64_t> times, int64_t length, const LImageFormat& format = {Format::Bgra, 2, 2},
                 Argb color = kOpaqueBlack)
        : LVideoSourceBase({format}), m_times(std::move(times)), m_length(length), m_color(color)
    {}

    bool GetFrame(LTaskContext&, LVideoFrame& frame, int) override
    {
        // The end check comes first because m_times[m_next] would be out of range once the list is
        // used up.
        if (m_next == m_times.size() || !frame.Allocate(m_format.image, m_times[m_next]))
            return false;
        // The index is ORed into the colour, so it is readable as blue only over a colour with no
        // blue, and only up to 255; beyond that it spills into green.
        frame.GetImage().Fill(m_color | Argb(m_next++));
        return true;
    }

    bool Seek(int64_t time) override
    {
        // Picks the last frame at or before the time. The search skips the first entry, so a time
        // before it still gives frame 0: with {50, 100}, 0 gives index 0 and 130 gives index 1.
        // The list must hold at least one time.
        m_next = std::upper_bound(m_times.begin() + 1, m_times.end(), time) - m_times.begin() - 1;
        return true;
    }

    int64_t GetLength() const override { return m_length; }

private:
    std::vector<int64_t> m_times;
    int64_t m_length;
    Argb m_color;
    size_t m_next = 0;
};

LVideoSource Frames(std::vector<int64_t> times, int64_t length)
{
    return LVideoSource::Make<ListedFrames>(std::move(times), length);
}

// The default white already has full blue, so the frame number doesn't show; such a source suits
// LitArea, not Play.
LVideoSource OneFrame(Format pixelFormat, LSize size, LRational pixelAspect = {}, Argb color = kOpaqueWhite)
{
    LImageFormat format(pixelFormat, size.width, size.height);
    format.SetPixelAspect(pixelAspect);
    return LVideoSource::Make<ListedFrames>(std::vector<int64_t>{0}, 40, format, color);
}

// "time:number" of each frame.
std::string Play(const LVideoSource& video)
{
    LSilentTaskContext task;
    LStringList frames;
    // Starts at the source's current position and stops at the first false, be it the end or a
    // failure; a test that cares which must also look at GetError.
    for (LVideoFrame frame; video.GetFrame(task, frame);)
        frames.push_back(FormatString("%d:%d", frame.GetTime(), BlueOf(ColorAt(frame, 0, 0))));
    return Join(frames, " ");
}

// Where the next frame is not black.
LRectangle LitArea(const LVideoSource& video)
{
    LSilentTaskContext task;
    LVideoFrame frame;
    // The frame must match the size and pixel format that the source announces, as later stages
    // are set up from that announcement.
    EXPECT_TRUE(video.GetFrame(task, frame));
    EXPECT_TRUE(frame.GetImage().GetFormat().SameSize(video.GetImageFormat()));
    EXPECT_TRUE(frame.GetImage().GetFormat().SamePixelFormat(video.GetImageFormat()));
    const LImageBuffer image = ConvertImageTo(frame.GetImage(), Format::Bgra);
    // Starts empty, and United must ignore an empty rectangle; otherwise the left edge would stick
    // at 0 instead of, say, 90.
    LRectangle area;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (GreenOf(image.GetPixel(x, y)) > 128)
                area = area.United(LRectangle::FromSize(x, y, 1, 1));
    return area;
}

TEST(TimingFilters, FixedRateShowsInEachSlotTheFrameThatIsCurrent)
{
    EXPECT_EQ(Play(CreateFixedFrameRateSource(Frames({0, 20, 40, 60, 80, 100}, 120), 0, 25)), "0:0 40:2 80:4");
    // Slots fall at rounded multiples of 1000/30 ms, and a frame 1 ms late still counts as
    // current: the one at 34 fills the slot at 33.
    EXPECT_EQ(Play(CreateFixedFrameRateSource(Frames({0, 34, 67, 101}, 133), 0, 30)), "0:0 33:1 67:2 100:3");
    EXPECT_EQ(Play(CreateFixedFrameRateSource(Frames({0, 81, 121}, 160), 0, 25)), "0:0 40:0 80:1 120:2");

    // Nothing is current before 50 ms, so the first frame also fills slots 0 and 40. Seeking to
    // 130 lands on the slot that covers it, 120.
    const LVideoSource slow = CreateFixedFrameRateSource(Frames({50, 100}, 200), 0, 25);
    EXPECT_EQ(Play(slow), "0:0 40:0 80:0 120:1 160:1");
    ASSERT_TRUE(slow.Seek(130));
    EXPECT_EQ(Play(slow), "120:1 160:1");
}

TEST(TimingFilters, LimitAndFillTheRate)
{
    // Here the step is a whole 33 ms with no tolerance: at 66 the frame of 67 isn't due yet, so
    // frame 3 (50 ms) is shown. Frame 6, at 100, misses the slot at 99 and comes out at 132.
    EXPECT_EQ(Play(AddFrameRateFilter(Frames({0, 17, 33, 50, 67, 83, 100}, 117), 30)), "0:0 33:2 66:3 99:5 132:6");
    // Source frames keep their own times, and repeats go only into gaps longer than 100 ms: 250
    // and 300 stay, and 400 is added.
    EXPECT_EQ(Play(AddGapFillFilter(Frames({0, 250, 300}, 500), 0, 500, 10)), "0:0 100:0 200:0 250:1 300:2 400:2");
    // A million frames a second would need steps below a millisecond; the step stays at 1 ms so
    // that time advances.
    EXPECT_EQ(Play(AddGapFillFilter(Frames({0, 2}, 4), 0, 4, 1e6)), "0:0 1:0 2:1 3:1");
    EXPECT_EQ(AddGapFillFilter(Frames({0}, 40), 0, 40, 0).GetError(), VideoError::Unusable);
}

TEST(TimingFilters, DoNotRepeatTheLastFrameOfASourceThatFailed)
{
    struct FailsAtTheEnd final : LVideoFilter {
        using LVideoFilter::LVideoFilter;
        bool GetFrame(LTaskContext& task, LVideoFrame& frame, int timeoutMs) override
        {
            return PullFrame(task, frame, timeoutMs) || SetError(VideoError::CannotDecode);
        }
    };
    const LVideoSource video =
        CreateFixedFrameRateSource(LVideoSource::Make<FailsAtTheEnd>(Frames({0, 40}, 1000)), 0, 25);
    // After a normal end, frame 1 would be repeated up to 1000 ms, giving 25 slots. The error must
    // cut this short and pass through the outer filter.
    EXPECT_EQ(Play(video), "0:0 40:1");
    EXPECT_EQ(video.GetError(), VideoError::CannotDecode);
}

TEST(StillImage, RepeatsAPictureFileForItsLength)
{
    // The colour has a blue of 7, so Play prints 7 for each repeat of the picture.
    RunFFmpeg("-f lavfi -i color=0x000007:s=8x8,format=rgb24 -frames:v 1 still.png");
    const LVideoSource video = LVideoSource::Make<LStillImageMovieSource>(TestPath("still.png"), 133, 0);
    EXPECT_EQ(Play(video), "0:7 33:7 67:7 100:7");
    ASSERT_TRUE(video.Seek(70));
    EXPECT_EQ(Play(video), "67:7 100:7");
    EXPECT_EQ(LStillImageMovieSource(TestPath("missing.png"), 133, 0).GetError(), VideoError::Unusable);
}

TEST(GeometryFilters, FitAndPadEveryPixelFormat)
{
    for (const Format format : {Format::Bgra, Format::Bgr24, Format::Rgb565, Format::Rgb555, Format::Rgba,
                                Format::Rgb24, Format::Yuyv422, Format::Yuv420p, Format::Yuvj420p, Format::Nv12}) {
        SCOPED_TRACE(int(format));
        // Rectangles are left, top, right, bottom, with the last two exclusive. Fitting scales by
        // 72/64 to 72x54, leaving 2 rows above and below in 58.
        EXPECT_EQ(LitArea(CreateFitFilter(OneFrame(format, {64, 48}), 72, 58)), (LRectangle{0, 2, 72, 56}));
        // Padding doesn't scale: the width is cropped from 64 to 40, while the height of 48 gets 6
        // rows on each side.
        EXPECT_EQ(LitArea(AddCenterPadFilter(OneFrame(format, {64, 48}), 40, 60)), (LRectangle{0, 6, 40, 54}));
        EXPECT_EQ(LitArea(AddRotateFilter(OneFrame(format, {64, 48}), -90)), (LRectangle{0, 0, 48, 64}));
    }
    EXPECT_EQ(AddScaleFilter(OneFrame(Format::Bgra, {4, 4}), 0, 4).GetError(), VideoError::ZeroSize);
}

TEST(GeometryFilters, ScaleOnceStraightToTheFinalSize)
{
    // Pixels of 8:9 are made square by stretching the height: 480 * 9/8 = 540.
    const LVideoSource source = OneFrame(Format::Yuv420p, {720, 480}, {8, 9});
    const LVideoSource square = AddSquarePixelScaling(source);
    EXPECT_EQ(square.GetImageFormat().GetSize(), (LSize{720, 540}));

    const LVideoSource wide = AddScaleFilter(CreateFitFilter(square, 1024, 576), 719, 576);
    // The three scaling steps must merge into one filter directly on the source, so that the
    // picture is resampled once.
    EXPECT_EQ(dynamic_cast<LVideoFilter&>(*wide).GetInner(), source);
    // In 1024x576 the picture is 768 wide, from 128 to 896; narrowed to 719 that becomes about 90
    // to 630.
    EXPECT_EQ(LitArea(wide), (LRectangle{90, 0, 630, 576}));
}

TEST(FilterChain, KeepsTheShapeOfAnAnamorphicSourceAndLaysAlphaOverBlack)
{
    // 180 * 64/45 gives a 256x144 shape, which fits 128x96 as 128x72 with 12 black rows above and
    // below.
    EXPECT_EQ(LitArea(BuildVideoFilterChain(OneFrame(Format::Yuv420p, {180, 144}, {64, 45}), {Format::Rgb24, 128, 96})),
              (LRectangle{0, 12, 128, 84}));

    LSilentTaskContext task;
    LVideoFrame frame;
    const LVideoSource translucent = OneFrame(Format::Bgra, {8, 8}, {}, 0x80FFFF00);
    ASSERT_TRUE(BuildVideoFilterChain(translucent, {Format::Bgr24, 8, 8}, {.premultiply = true}).GetFrame(task, frame));
    // Half-transparent yellow over black: 255 * 128/255 = 128, or 0x80. Dropping the alpha alone
    // would leave full yellow.
    EXPECT_EQ(ColorAt(frame, 0, 0), 0xFF808000);
}

TEST(VideoWriter, IsAtTheLastFrameThatItAccepted)
{
    struct UpToASecond final : LVideoWriterBase {
        bool WriteFrame(LVideoFrame& frame) override { return frame.GetTime() < 1000; }
    };
    LVideoWriter writer = LVideoWriter::Make<UpToASecond>();
    LVideoFrame frame;
    for (const int64_t time : {500, 1500}) {
        frame.SetTime(time);
        EXPECT_EQ(writer.PutFrame(frame), time < 1000);
        // The refused frame at 1500 must not move the position, so both rounds expect 500.
        EXPECT_EQ(writer.GetPosition(), 500);
    }
    // The emptied handle must still answer GetError, and report an error.
    writer.Reset();
    EXPECT_EQ(writer.GetError(), VideoError::Unusable);
}

TEST(VideoWriter, NeverAsksTheUserToDeleteTheProgram)
{
    // The encoder is linked in, so the component lookup gives this program.
    const std::string text = GetVideoWriterErrorText(VideoError::ComponentMissing);
    EXPECT_THAT(text, testing::StartsWith("Codec component is corrupted, missing or inaccessible."));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(GetFileName(GetExecutablePath()))));
}

// Pulls as the transcoder does: whatever sound there is, then a frame.
TEST(ClipSequence, PlaysClipsBackToBackWithTheirSoundFittedToTheirVideo)
{
    // The flash and beep are set for second 9, past the end of this 2-second clip, so it shows
    // none. Its sound runs 0.3 s too long; left uncut, it would push the second clip's beep from
    // 3000 to 3300 ms.
    const LClipSequenceItem first(
        MakeFlashAndBeepClip("first.mkv", 9, {.seconds = 2, .options = "-c:v libx264 -af apad=pad_dur=0.3 -c:a flac"}));
    // The opposite case: sound that stops a second before the picture and needs silence after it,
    // at another sample rate and with non-square pixels (180 * 64/45 = 256).
    const LClipSequenceItem second(MakeFlashAndBeepClip(
        "second.mp4", 1, {.seconds = 3, .size = "180x144", .options = "-vf setsar=64/45 -af atrim=end=2 -ar 22050"}));
    RecordingTask task;
    std::vector<int64_t> starts;
    const MediaSources title =
        CreateClipSequence(task, {first, second}, 48000, 2, [&](int64_t start) { starts.push_back(start); });
    EXPECT_EQ(title.video.GetImageFormat().GetSize(), (LSize{256, 144}));
    EXPECT_TRUE(title.video.GetImageFormat().IsSquarePixel());

    const LVideoSource video = CreateFixedFrameRateSource(title.video, 0, 25);
    int frames = 0;
    int64_t beep = -1;
    for (LVideoFrame frame; video.GetFrame(task, frame); ++frames) {
        beep = std::max(beep, FindBeep(title.audio));
        // The second clip starts at 2 s and flashes 1 s in, which is frame 3 * 25 = 75.
        EXPECT_EQ(GreenOf(ColorAt(frame, 0, 0)) > 128, frames >= 75 && frames <= 80) << frames;
    }
    // Sound left after the last frame has to be drained before the position can show the full
    // length.
    ReadSoundToEnd(title.audio);

    EXPECT_EQ(frames, 125);
    // Counted per channel: 5 s * 48000.
    EXPECT_EQ(title.audio->GetPosition(), 240'000);
    EXPECT_FALSE(title.audio->IsGrowing());
    EXPECT_NEAR(beep, 3000, 5);
    EXPECT_THAT(starts, ElementsAre(0, 2000));
}

TEST(ClipSequence, GivesSilenceForAClipWithoutSoundAndFailsForOneThatIsMissing)
{
    RecordingTask task;
    const MediaSources title = CreateClipSequence(task, {{Frames({0, 50}, 100), {}}, {Frames({0}, 100), {}}}, 48000, 2);
    EXPECT_EQ(Play(title.video), "0:0 50:1 100:0");
    // 200 ms at 48000 Hz is 9600 samples for each of the two channels, all zero.
    EXPECT_EQ(ReadSoundToEnd(title.audio), std::vector<float>(2 * 9600));

    const LClipSequenceItem missing(TestPath("missing.mp4"));
    // One clip that can't be opened fails the whole sequence, even after a good one.
    EXPECT_TRUE(CreateClipSequence(task, {{Frames({0}, 100), {}}, missing}, 48000, 2).video.IsFailed());
}

} // namespace
} // namespace tolvane::test

#include "tests/support/mp4_edits.h"
#include "tests/video/output/disc_titles.h"

namespace tolvane::test {
namespace {

// Of a source at twice the disc's rate, the frames that fall on the disc's are kept, each at its own time. A picture
// that starts between two of the disc's frames is moved onto them together with its sound.
TEST(DiscTitles, KeepThePictureWithItsSoundWhereFramesAreDroppedOrStartLate)
{
    struct Case {
        const char* rate;
        double flashSecond;
        double pictureDelay; // after the sound
        double flashSeconds = 0.2;
    };
    LVideoOutputSettings bluRay(ContainerType::M2ts);
    bluRay.m2ts.wideScreen = false;
    const std::pair<const char*, LVideoOutputSettings> discs[] = {{"title.vob", DvdSettings()}, {"00001.m2ts", bluRay}};
    for (const auto [rate, flashSecond, pictureDelay, flashSeconds] :
         {Case{"50", 1.2, 0, 0.01}, Case{"50", 1.24, 0}, Case{"25", 1.2, 0.5}, Case{"50", 1.2, 0.51, 0.01}}) {
        SCOPED_TRACE(FormatString("%s fps, flash at %g s, picture %g s late", rate, flashSecond, pictureDelay));
        std::string clip = MakeFlashAndBeepClip(
            "clip.mkv", flashSecond,
            {.seconds = 2, .size = "320x240", .rate = rate, .options = "-c:v libx264 -preset ultrafast -c:a pcm_s16le"},
            flashSeconds);
        if (pictureDelay > 0) {
            RunFFmpeg(
                FormatString("-itsoffset %g -i clip.mkv -i clip.mkv -map 0:v -map 1:a -c copy late.mkv", pictureDelay));
            clip = TestPath("late.mkv");
        }
        const auto source = FindFlashAndBeep(clip);
        ASSERT_TRUE(source);
        for (const auto& [name, settings] : discs) {
            const auto title = FindFlashAndBeep(EncodeTitle(OpenClip(clip), name, settings));
            ASSERT_TRUE(title) << name;
            EXPECT_NEAR(title->first - title->second, source->first - source->second, 5) << name;
        }
    }
}

// A film cut from an MP4 or MOV file without encoding it again starts at a key frame before the cut, with an edit
// list that shows the media from the cut on: between two pictures, or on one. The first picture shown begins after
// the sound does, by what its edit cuts off, and both keep their times on either disc, within half a field of a
// picture. The film before the cut, whose flash and beep start together, is the judge.
TEST(DiscTitles, KeepThePictureWithItsSoundWhereAnEditListStartsBetweenTwoPictures)
{
    LVideoOutputSettings bluRay(ContainerType::M2ts);
    bluRay.m2ts.wideScreen = false;
    const std::pair<const char*, LVideoOutputSettings> discs[] = {{"title.vob", DvdSettings()}, {"00001.m2ts", bluRay}};
    constexpr double kHalfFieldMs = 10;
    for (const auto& [name, options] : {std::pair{"h264.mp4", "-c:v libx264 -g 25 -c:a aac"},
                                        std::pair{"prores.mov", "-c:v prores_ks -c:a pcm_s16le"}}) {
        const std::string whole = MakeFlashAndBeepClip(name, 3, {.seconds = 5, .size = "320x240", .options = options});
        const auto source = FindFlashAndBeep(whole);
        ASSERT_TRUE(source);
        // A cut of -1 is the whole film with so many empty edits in front of its own that FFmpeg sets them aside.
        for (const double cut : {0.0, 1.3, 1.31, 1.32, -1.0}) {
            SCOPED_TRACE(FormatString("%s cut at %g s", name, cut));
            std::string clip = whole;
            if (cut < 0)
                clip = WriteWithEmptyEditsInFront(whole, 400'000, FormatString("edits-%s", name));
            if (cut > 0) {
                clip = TestPath(FormatString("cut-%s", name));
                RunTool(
                    {"ffmpeg", "-v", "error", "-y", "-ss", FormatString("%g", cut), "-i", whole, "-c", "copy", clip});
            }
            // Our own reader reads ProRes where FFmpeg cannot.
            const bool own = std::string_view(name).starts_with("prores");
            for (const ReaderOrder order : {ReaderOrder::FFmpegFirst, ReaderOrder::OwnFirst}) {
                if (order == ReaderOrder::OwnFirst && !own)
                    continue;
                for (const auto& [title, settings] : discs) {
                    const auto onDisc = FindFlashAndBeep(EncodeTitle(OpenClip(clip, order), title, settings));
                    ASSERT_TRUE(onDisc) << title;
                    EXPECT_NEAR(onDisc->first - onDisc->second, source->first - source->second, kHalfFieldMs)
                        << title << (order == ReaderOrder::OwnFirst ? " (own reader)" : "");
                }
            }
        }
    }
}

} // namespace
} // namespace tolvane::test

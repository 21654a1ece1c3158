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

} // namespace
} // namespace tolvane::test

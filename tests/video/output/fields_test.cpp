#include "tests/video/output/disc_titles.h"

namespace tolvane::test {
namespace {

// Of two rows of the title's first frame, one of each field, where every disc has the picture.
std::pair<int, int> LumaOfTwoFields(const std::string& title, int y)
{
    const std::string rows =
        RunFFmpeg(FormatString("-i %s -frames:v 1 -vf crop=2:2:360:%d -pix_fmt gray -f rawvideo -", title, y));
    EXPECT_EQ(rows.size(), 4U);
    return rows.size() == 4 ? std::pair{int(uint8_t(rows[0])), int(uint8_t(rows[2]))} : std::pair{0, 0};
}

TEST(DiscTitle, KeepsTheFieldsOfAnInterlacedSourceWhenAskedToOnEitherDisc)
{
    struct Case {
        const char* size;
        bool bluRay;
        int row; // even, in the middle of the picture
    };
    const Case cases[] = {
        {"720x576", false, 288}, {"1920x1080", false, 288}, {"1920x1080", true, 540}, {"720x576", true, 540}};
    // The top field white and the bottom one black: a picture made of one of them, or of both blended, is all grey.
    for (const auto& [size, bluRay, row] : cases) {
        SCOPED_TRACE(testing::Message() << size << (bluRay ? " on Blu-ray" : " on DVD"));
        RunFFmpeg(FormatString("-y -f lavfi -i color=s=%s:r=25:d=0.4,format=gray,geq=lum='if(mod(Y\\,2)\\,16\\,235)' "
                               "-pix_fmt yuv420p -c:v mpeg2video -q:v 2 -flags +ildct+ilme -top 1 fields.mkv",
                               size));
        LVideoOutputSettings settings = bluRay ? LVideoOutputSettings(ContainerType::M2ts) : DvdSettings();
        settings.vob.interlaced = true;
        const std::string title =
            EncodeTitle(OpenClip(TestPath("fields.mkv")), bluRay ? "00001.m2ts" : "title.vob", settings);
        // Interlaced, top field first.
        EXPECT_THAT(Probe(title, "v", "frame=interlaced_frame,top_field_first"), testing::Each("1,1"));
        const auto [top, bottom] = LumaOfTwoFields(title, row);
        EXPECT_GT(top, 200);
        EXPECT_LT(bottom, 50);
        ExpectCleanDecoding(title);
    }
}

} // namespace
} // namespace tolvane::test

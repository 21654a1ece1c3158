#include "authoring/dvd/title_set.h"
#include "image/codecs/image_file.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;

// 160 x 40: green, with a red fifth at either end.
std::string WriteBanner()
{
    LImageBuffer banner(ImagePixelFormat::Bgra, 160, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 160; ++x)
            banner.SetPixel(x, y, x < 32 || x >= 128 ? kRed : kGreen);
    }
    EXPECT_TRUE(SaveImageFile(banner, TestPath("banner.png")));
    return TestPath("banner.png");
}

TEST(MenuPage, FitsItsBackgroundByTheMode)
{
    struct Case {
        BackgroundMode mode;
        Argb corner, leftEdge, leftOfCentre;
    };
    for (const Case& expected : {Case{BackgroundMode::None, kOpaqueBlack, kOpaqueBlack, kRed},
                                 Case{BackgroundMode::Crop, kGreen, kGreen, kGreen},
                                 Case{BackgroundMode::Letterbox, kOpaqueBlack, kRed, kGreen},
                                 Case{BackgroundMode::Stretch, kRed, kRed, kGreen}}) {
        SCOPED_TRACE(int(expected.mode));
        DvdTitleSetMenu page;
        ASSERT_TRUE(page.SetBackgroundImage(WriteBanner(), expected.mode));
        LImageBuffer picture;
        page.Render(picture, "VideoOutput");
        ASSERT_EQ(picture.GetSize(), (LSize{640, 480}));
        EXPECT_EQ(picture.GetPixel(0, 0), expected.corner);
        EXPECT_EQ(picture.GetPixel(0, 240), expected.leftEdge);
        EXPECT_EQ(picture.GetPixel(250, 240), expected.leftOfCentre);
    }
}

TEST(MenuItem, ShortensATextThatIsTooWideBetweenCharacters)
{
    DvdMenuItem item;
    item.SetText("Größenänderung");
    item.width = item.font.MeasureTextBlock("Größenänderung").width;
    EXPECT_EQ(item.FitText(), "Größenänderung");
    item.width = item.font.MeasureTextBlock("Grö...").width;
    EXPECT_EQ(item.FitText(), "Grö...");
    item.width = 2;
    EXPECT_EQ(item.FitText(), "Größenänderung");
}

} // namespace
} // namespace tolvane::test

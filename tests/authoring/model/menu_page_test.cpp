/*
 * Renders menu pages into a buffer and compares single pixels to see how a background is fitted
 * and when it is loaded, then checks how an item shortens its text. The pictures are saved to the
 * test folder first, since a background is opened by path.
 */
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
    // The page is 640 x 480. None keeps the banner's size, at x 240 to 399, so x 250 falls on its
    // red left end. Crop scales by 12 to 1920 x 480 and shows only the green middle. Letterbox
    // scales by 4 to 640 x 160, leaving black above y 160. Stretch scales each axis by itself.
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

// A menu of many pages, each with its own photograph, keeps only the one drawn last in memory.
TEST(MenuPage, ReadsItsBackgroundWhenDrawnAndKeepsOnlyTheLastOne)
{
    std::vector<std::shared_ptr<const MenuBackground>> backgrounds;
    for (const Argb colour : {kRed, kGreen}) {
        LImageBuffer plain(ImagePixelFormat::Bgra, 64, 48);
        plain.Fill(colour);
        const std::string path = TestPath(FormatString("plain %08x.png", colour));
        ASSERT_TRUE(SaveImageFile(plain, path));
        backgrounds.push_back(MenuBackground::Open(path));
        ASSERT_NE(backgrounds.back(), nullptr);
    }
    EXPECT_EQ(MenuBackground::Open(TestPath("no such picture.png")), nullptr);

    DvdTitleSetMenu red;
    DvdTitleSetMenu green;
    red.SetBackground(backgrounds[0], BackgroundMode::Stretch);
    green.SetBackground(backgrounds[1], BackgroundMode::Stretch);
    // Red is drawn again after green, so a picture that was let go has to be read a second time.
    for (const auto& [page, colour] : {std::pair{&red, kRed}, {&green, kGreen}, {&red, kRed}}) {
        LImageBuffer picture;
        page->Render(picture, "VideoOutput");
        EXPECT_EQ(picture.GetPixel(320, 240), colour);
    }
    // The pointer that Load returns dies with this statement, so the weak one shows whether the
    // picture is still kept elsewhere.
    const std::weak_ptr<const LImageBuffer> redPicture = backgrounds[0]->Load();
    EXPECT_FALSE(redPicture.expired());
    EXPECT_NE(backgrounds[1]->Load(), nullptr);
    EXPECT_TRUE(redPicture.expired());
}

TEST(MenuItem, ShortensATextThatIsTooWideBetweenCharacters)
{
    DvdMenuItem item;
    item.SetText("Größenänderung");
    item.width = item.font.MeasureTextBlock("Größenänderung").width;
    EXPECT_EQ(item.FitText(), "Größenänderung");
    // The cut falls just after ö, which takes two bytes in UTF-8.
    item.width = item.font.MeasureTextBlock("Grö...").width;
    EXPECT_EQ(item.FitText(), "Grö...");
    // When not even a shortened text fits, the whole text comes back.
    item.width = 2;
    EXPECT_EQ(item.FitText(), "Größenänderung");
}

} // namespace
} // namespace tolvane::test

/*
 * Tests fonts and images of the paint layer by what they measure and by the pixels they produce.
 * Fonts are checked for their fallback, their style and the way through a control and back. Images
 * are drawn into buffers or converted to Qt images, and single pixels are then compared. The last
 * test loads named pipes under a time limit, since a loader that waited on one would never return.
 * Files are written to the test's own paths first.
 */
#include "gui/paint/control_font.h"
#include "gui/paint/image_paint_context.h"
#include "image/buffer/image_buffer.h"
#include "tests/gui/support/driver.h"
#include "tests/gui/support/pixels.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tolvane {
namespace {

TEST(Font, FallsBackToTheSystemFamilyAndKeepsItsStyle)
{
    // The family doesn't exist, so the system one takes its place, while size and style stay as
    // asked.
    LGuiFont font = LGuiFont::Create(34, {.bold = true, .italic = true}, "No Such Family");
    EXPECT_TRUE(font.IsSystemFont() && font.IsBold() && font.IsItalic());
    EXPECT_EQ(font.GetSizePixels(), 34);
    // 34 is twice 17, so the text must be twice as wide, give or take 3 pixels for rounding.
    EXPECT_NEAR(font.MeasureTextBlock("Wide").width,
                2 * LGuiFont::Create(17, {true, true}).MeasureTextBlock("Wide").width, 3);

    font.SetFamily("Liberation Serif");
    // A file that can't be loaded leaves the font as it was.
    EXPECT_FALSE(font.LoadFromFile(test::WriteTestFile("broken.ttf", "not a font")));
    EXPECT_EQ(font.GetFamilyName(), "Liberation Serif");
}

TEST(Font, ComesBackFromAControl)
{
    TestWindow window;
    window.AddStaticText(1, "Label");
    // A control that was given no font reports the default one.
    EXPECT_EQ(GetControlFont(window.GetControlHandle(1)), LGuiFont());

    const LGuiFont font = LGuiFont::Create(34, {.bold = true, .underline = true}, "Liberation Serif");
    ApplyGuiFontToView(window.GetControlHandle(1), font);
    EXPECT_EQ(GetControlFont(window.GetControlHandle(1)), font);
}

TEST(Art, EveryPictureLoadsAndIsNotBlank)
{
    std::set<ImageId> ids;
    for (const auto& [id, name] : kArtFiles) {
        SCOPED_TRACE(name);
        // The insertion fails for an id that is already there, so a picture listed twice is
        // caught.
        EXPECT_TRUE(ids.insert(id).second);
        const QImage pixels = ToQImage(LGuiImage(id), {32, 32});
        ASSERT_FALSE(pixels.isNull());
        int covered = 0;
        // Walks the 1024 pixels row by row: index 33 is column 1 of row 1. More than 32 of them
        // must be over half opaque.
        for (int index = 0; index < 32 * 32; ++index)
            covered += qAlpha(pixels.pixel(index % 32, index / 32)) > 128;
        EXPECT_GT(covered, 32);
    }
    EXPECT_TRUE(LGuiImage(ImageId::None).IsEmpty());

    LImageBuffer background;
    ASSERT_TRUE(LoadDefaultBackgroundImage(background));
    EXPECT_EQ(background.GetPixel(0, 0) >> 24, 0xFFu);
}

TEST(GuiImage, ADrawingStaysSharpWhenEnlarged)
{
    LGuiImage image;
    // The drawing is 2 by 2 with a black left half. Drawn 20 wide at a scale of 2 it covers 40
    // pixels, so the edge falls between columns 19 and 20. Pixels enlarged from a small bitmap
    // would blur there.
    ASSERT_TRUE(image.LoadFile(test::WriteTestFile(
        "half.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect width="1" height="2"/></svg>)")));
    LImageBuffer buffer(ImagePixelFormat::Bgra, 40, 40);
    buffer.ClearPixels();
    LImageBitmapPaintContext context(buffer);
    context.Scale(2, 2);
    image.DrawScaled(context, {0, 0, 20, 20});
    EXPECT_EQ(buffer.GetPixel(19, 5), 0xFF000000);
    EXPECT_EQ(buffer.GetPixel(20, 5), 0u);
}

TEST(GuiImage, KeepsItsOwnPixelsAndDerivesVariants)
{
    LImageBuffer buffer(ImagePixelFormat::Bgra, 4, 4);
    buffer.Fill(0xFFFF0000);
    LGuiImage image;
    ASSERT_TRUE(image.SetFromImageBuffer(buffer));
    // The image must have copied the pixels: blackening the buffer afterwards may not change the
    // red that is checked below.
    buffer.FillBlack();

    const LGuiImageSet looks = image.MakeFiltered();
    EXPECT_EQ(ToQImage(looks.normal, {4, 4}).pixelColor(1, 1), QColor(Qt::red));
    const QColor disabled = ToQImage(looks.disabled, {4, 4}).pixelColor(1, 1);
    // The disabled look is half transparent and grey. Red counts for about 0.3 of the brightness,
    // and 0.3 times 255 is close to 77.
    EXPECT_NEAR(disabled.alpha(), 128, 1);
    EXPECT_NEAR(disabled.green(), 77, 2);
    EXPECT_EQ(disabled.red(), disabled.green());

    // A width of zero is refused. The second call then sets a new size, and the variants made
    // earlier keep their 4 by 4.
    EXPECT_FALSE(image.Resample(0, 10));
    EXPECT_TRUE(image.Resample(8, 10));
    EXPECT_EQ(image.GetSize(), (LSize{8, 10}));
    EXPECT_EQ(looks.normal.GetSize(), (LSize{4, 4}));
}

TEST(GuiImage, AFileShowsItselfOrItsType)
{
    LGuiImage green;
    // The context is a temporary, so painting has ended before the next line reads the image.
    LBitmapPaintContext(green, 300, 150).ClearBackground({0, 255, 0});
    ToQImage(green, {300, 150}).save(test::TestPath("green.png").c_str());

    LGuiImage icon;
    ASSERT_TRUE(icon.LoadFileIcon(test::TestPath("green.png")));
    EXPECT_EQ(ToQImage(icon, {2, 1}).pixelColor(0, 0), QColor(Qt::green));
    // A missing file still gets the icon of its type, but can't be loaded as a picture. That
    // failed load also clears the icon held before.
    EXPECT_TRUE(icon.LoadFileIcon(test::TestPath("missing.txt")));
    EXPECT_FALSE(icon.LoadFile(test::TestPath("missing.png")));
    EXPECT_TRUE(icon.IsEmpty());
}

// Qt opens a file by its name on its own, and a pipe that nobody writes to would hold it for ever.
TEST(GuiFiles, APipeIsRefusedWithoutWaiting)
{
    for (const char* name : {"pipe.png", "pipe.svg", "pipe.ttf"})
        test::RunTool({"mkfifo", test::TestPath(name)});
    // Each function returns true for the expected outcome: three loads are refused, and the icon
    // is found by type without the pipe being opened.
    const std::pair<std::string_view, std::function<bool()>> loads[] = {
        {"a picture", [] { return !LGuiImage().LoadFile(test::TestPath("pipe.png")); }},
        {"a drawing", [] { return !LGuiImage().LoadFile(test::TestPath("pipe.svg")); }},
        {"an icon", [] { return LGuiImage().LoadFileIcon(test::TestPath("pipe.png")); }}, // that of its type
        {"a font", [] { return !LGuiFont().LoadFromFile(test::TestPath("pipe.ttf")); }},
    };
    for (const auto& [what, load] : loads)
        EXPECT_TRUE(test::PassesWithinLimits(load)) << what;
}

} // namespace
} // namespace tolvane

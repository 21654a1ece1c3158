/*
 * Tests drawing by looking at the pixels that it leaves. The fixture pairs a white image of 200 by
 * 100 with a context that paints straight into it, and most checks compare the box around
 * everything no longer white with the expected one. Such a box is only meaningful if the
 * background was cleared before the drawing, which the tests do between steps. The last two tests
 * use contexts of their own, among them one that works on a copy and writes it back.
 */
#include "gui/paint/image_paint_context.h"
#include "image/buffer/image_buffer.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

constexpr Argb kWhitePixel = 0xFFFFFFFF;
constexpr Argb kRedPixel = 0xFFFF0000;
constexpr LGuiColor kRed{255, 0, 0};

LImageBuffer Filled(int width, int height, Argb color, ImagePixelFormat format = ImagePixelFormat::Bgra)
{
    LImageBuffer image(format, width, height);
    image.Fill(color);
    return image;
}

class PaintContext : public testing::Test {
protected:
    // The box around everything that is no longer white.
    LRectangle Ink() const
    {
        // The box grows by one pixel at a time, with right and bottom exclusive: a lone pixel at
        // 15, 7 gives 15, 7, 16, 8. If nothing was drawn, the empty box is returned.
        LRectangle box;
        for (int y = 0; y < m_image.GetHeight(); ++y) {
            for (int x = 0; x < m_image.GetWidth(); ++x) {
                if (m_image.GetPixel(x, y) != kWhitePixel)
                    box = box.United(LRectangle::FromSize(x, y, 1, 1));
            }
        }
        return box;
    }

    LRectangle InkOfText(std::string_view text, const LRectangle& rect, const LDrawTextFormat& format)
    {
        // Clears first, so the box belongs to this text alone.
        m_context.ClearBackground(kWhite);
        m_context.DrawTextInRect(text, rect, format);
        return Ink();
    }

    // Declared before the context that paints into it, so it is constructed first and destroyed
    // last.
    LImageBuffer m_image = Filled(200, 100, kWhitePixel);
    LImageBitmapPaintContext m_context{m_image};
};

TEST_F(PaintContext, FillsLinesAndOutlinesCoverWholePixels)
{
    m_context.FillRect(kRed, {2, 3, 12, 13});
    EXPECT_EQ(Ink(), (LRectangle{2, 3, 12, 13}));

    m_context.ClearBackground(kWhite);
    m_context.SetPen({kRed});
    m_context.DrawLine(5, 7, 15, 7);
    // Both ends of the line are painted, columns 5 to 15, so the exclusive right edge is 16.
    EXPECT_EQ(Ink(), (LRectangle{5, 7, 16, 8}));
    EXPECT_EQ(m_image.GetPixel(10, 7), kRedPixel);

    m_context.ClearBackground(kWhite);
    m_context.StrokeRect({kRed}, {10, 10, 20, 20});
    // The outline lies inside its rectangle and is one pixel thick: 19, 19 is red and 18, 18 is
    // still white.
    EXPECT_EQ(Ink(), (LRectangle{10, 10, 20, 20}));
    EXPECT_EQ(m_image.GetPixel(19, 19), kRedPixel);
    EXPECT_EQ(m_image.GetPixel(18, 18), kWhitePixel);
}

TEST_F(PaintContext, RoundsOnlyTheChosenCorners)
{
    // The two corners not named stay rounded, so the pixels at the top left and bottom right
    // remain white.
    m_context.FillRoundedRect(kRed, {0, 0, 40, 40}, 10, {.topRight = false, .bottomLeft = false});
    EXPECT_EQ(m_image.GetPixel(0, 0), kWhitePixel);
    EXPECT_EQ(m_image.GetPixel(39, 0), kRedPixel);
    EXPECT_EQ(m_image.GetPixel(0, 39), kRedPixel);
    EXPECT_EQ(m_image.GetPixel(39, 39), kWhitePixel);
    EXPECT_EQ(m_image.GetPixel(5, 5), kRedPixel);
}

TEST_F(PaintContext, GradientsRunInTheirDirection)
{
    FillAxialGradient(m_context, kBlack, kRed, GradientDirection::TopToBottom, {0, 0, 50, 100});
    // A gradient from top to bottom has the same colour all along a row. Row 50 of 100 is halfway,
    // so red is near 128.
    EXPECT_EQ(m_image.GetPixel(0, 50), m_image.GetPixel(49, 50));
    EXPECT_NEAR(m_image.GetPixel(0, 50) >> 16 & 0xFF, 128, 3);
    EXPECT_EQ(Ink(), (LRectangle{0, 0, 50, 100}));
}

TEST_F(PaintContext, MeasuresTextInLinesOfTheCharacterCell)
{
    const LSize word = m_context.MeasureText("burn");
    // A line is 17 high, which gives 34 for two lines and 51 for three. A carriage return with its
    // line feed counts as one break.
    EXPECT_EQ(word.height, 17);
    EXPECT_EQ(m_context.MeasureText(""), LSize{});
    EXPECT_EQ(m_context.MeasureText("burn\r\nburn"), (LSize{word.width, 34}));
    // Five pixels more than one word are too few for a second, so each word gets a line of its
    // own.
    EXPECT_EQ(m_context.MeasureText("burn burn burn", word.width + 5), (LSize{word.width, 51}));

    const LGuiFont font;
    // The font's own measurement ignores line breaks, unlike that of the context above.
    EXPECT_EQ(font.MeasureTextBlock("bu\r\nrn"), word);
    // The limit counts characters and not bytes. Four bytes would end after the "ö", which takes
    // two of them in UTF-8.
    EXPECT_EQ(font.MeasureTextBlock("größer", 4), m_context.MeasureText("größ"));
}

TEST_F(PaintContext, AlignsAndTrimsText)
{
    const LRectangle box{20, 20, 120, 60};
    const LRectangle topLeft = InkOfText("Hi", box, {});
    const LRectangle bottomRight = InkOfText("Hi", box, {LTextAlignment::Right, VerticalAlign::Bottom});
    EXPECT_NEAR(topLeft.left, box.left, 2);
    EXPECT_NEAR(bottomRight.right, box.right, 2);
    EXPECT_EQ(bottomRight.top - topLeft.top, 40 - 17);
    EXPECT_EQ(InkOfText("Hi", box, {.vertical = VerticalAlign::Centre}).top - topLeft.top, 11);

    const char* text = "A caption that is much too long for its box, even on two lines";
    // Without trimming, the text runs out of the box, which shows that it is long enough for the
    // cases below.
    EXPECT_GT(InkOfText(text, box, {}).right, box.right);
    for (const TextTrim trim : {TextTrim::Character, TextTrim::Word, TextTrim::Ellipsis}) {
        for (const bool wrap : {false, true}) {
            const LRectangle ink = InkOfText(text, box, {.wrap = wrap, .trim = trim});
            // The ink may pass the box by one pixel at the sides, but not at the top or bottom.
            // Only wrapped text is taller than one line.
            EXPECT_EQ(ink.Intersected(box.Inflated(1, 0)), ink);
            EXPECT_EQ(ink.Height() > 17, wrap);
        }
    }
}

TEST_F(PaintContext, DrawsImagesInPartScaledAndCentred)
{
    LImageBuffer picture = Filled(4, 4, 0xFF0000FF, ImagePixelFormat::Rgb24);
    picture.SetPixel(3, 2, kRedPixel);
    // The last argument is where in the picture to begin. Pixel 10, 10 shows 2, 2 of the picture,
    // so 11, 10 shows the red one at 3, 2.
    m_context.DrawImageTransformed(picture, {10, 10, 12, 12}, {2, 2});
    EXPECT_EQ(Ink(), (LRectangle{10, 10, 12, 12}));
    EXPECT_EQ(m_image.GetPixel(11, 10), kRedPixel);

    m_context.DrawImageAlpha(Filled(2, 2, 0xFF000000), {20, 20, 60, 60}, 0.5f);
    // Black at half strength over white gives 128. The opacity holds for that one image, and the
    // context's own is still 1.
    EXPECT_NEAR(m_image.GetPixel(40, 40) & 0xFF, 128, 2);
    EXPECT_EQ(m_context.GetAlpha(), 1);

    // A picture of 4 by 4 in a box of 10 by 10 starts at 103, 3, so its red pixel lands on 106, 5.
    PaintImageCentred(m_context, {100, 0, 110, 10}, picture);
    EXPECT_EQ(m_image.GetPixel(106, 5), kRedPixel);
    PaintImageCentred(m_context, {100, 0, 102, 10}, picture);
    EXPECT_EQ(m_image.GetPixel(101, 5), 0xFF808080);
}

TEST(ImagePaintContext, WritesBackInTheImagesOwnFormat)
{
    LImageBuffer image = Filled(32, 32, kWhitePixel, ImagePixelFormat::Rgb24);
    {
        LImagePaintContext context(image);
        context.FillRect(kRed, {0, 0, 10, 10});
        // This context paints on a copy, so the image is still white until the commit.
        EXPECT_EQ(image.GetPixel(5, 5), kWhitePixel);
        context.CommitToImage();
        EXPECT_EQ(image.GetPixel(5, 5), kRedPixel);

        image.SetPixel(20, 20, kRedPixel);
        // Takes the pixel set from outside into the copy. Without this, the older copy would be
        // written over it at the end of the block.
        context.Refresh();
        context.FillRect(kBlack, {30, 30, 32, 32});
    }
    EXPECT_EQ(image.GetPixelFormat(), ImagePixelFormat::Rgb24);
    EXPECT_EQ(image.GetPixel(20, 20), kRedPixel);
    // Painted after the last explicit commit, so it got here when the context was destroyed.
    EXPECT_EQ(image.GetPixel(31, 31), 0xFF000000);
    // The direct context can't paint on this pixel format, which is what the copying one is for.
    EXPECT_FALSE(LImageBitmapPaintContext(image).CanDraw());
}

TEST(ImagePaintContext, LeavesAlphaStraight)
{
    LImageBuffer copied = Filled(2, 2, 0);
    LImageBuffer direct = Filled(2, 2, 0);
    LImagePaintContext(copied).FillRect({kRed, 128}, {0, 0, 2, 2});
    LImageBitmapPaintContext(direct).FillRect({kRed, 128}, {0, 0, 2, 2});
    // Half-transparent red on nothing keeps its full red value. With premultiplied colour it would
    // read 0x80800000.
    EXPECT_EQ(copied.GetPixel(0, 0), 0x80FF0000);
    EXPECT_EQ(direct.GetPixel(0, 0), 0x80FF0000);
}

} // namespace
} // namespace tolvane

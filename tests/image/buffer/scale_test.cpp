/*
 * Checks the scalers from three sides: exact levels for tiny rows and columns, flat pictures in
 * many formats and sizes, and a comparison of the smooth scaler with ImageMagick. ScaleLevels
 * turns a list of levels into a picture, scales it and reads one line back, so that rows and
 * columns share their expected lists. The rest covers how a size is fitted into a box and what
 * happens to rectangles that lie partly or wholly outside.
 */
#include "image/buffer/convert.h"
#include "image/buffer/scale.h"
#include "tests/image/pictures.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;
using enum ResizeFilter;

// Scales the levels as two equal rows, or as two equal columns.
Colors ScaleLevels(const Colors& levels, int count, ResizeFilter filter, bool vertically = false)
{
    const int length = int(levels.size());
    LImageBuffer source(Bgr24, vertically ? 2 : length, vertically ? length : 2);
    const PixelOrder order = vertically ? PixelOrder::Transpose : PixelOrder::Normal;
    // Transposed, the writer goes down one column after the other, so the modulo below starts the
    // levels anew in each column just as it does in each row.
    LImagePixelWriter writer(source, order);
    for (int i = 0; writer.HasMore(); writer.Advance())
        writer.Put(levels[i++ % length]);

    LImageBuffer scaled;
    EXPECT_TRUE(ResizeImage(source, scaled, vertically ? 2 : count, vertically ? count : 2, false, filter));
    Colors result = ColorsOf(scaled, order);
    // Both lines were read, one after the other. Only the first is kept.
    result.resize(count);
    std::transform(result.begin(), result.end(), result.begin(), BlueOf);
    return result;
}

TEST(Scale, LinearAndNearestGiveExactLevels)
{
    EXPECT_EQ(ScaleLevels({0, 255}, 3, Linear), (Colors{0, 255, 255}));
    EXPECT_EQ(ScaleLevels({0, 255}, 5, Linear), (Colors{0, 126, 255, 255, 255}));
    // The 100 lands on index 2 and the 200 on index 5. The levels between them go up by thirds,
    // 133 and 166, and the last one is repeated. Halves come out slightly low, as 49 instead of
    // 50.
    EXPECT_EQ(ScaleLevels({0, 100, 200}, 7, Linear), (Colors{0, 49, 100, 133, 166, 200, 200}));
    EXPECT_EQ(ScaleLevels({0, 100, 200}, 7, Linear, true), (Colors{0, 49, 100, 133, 166, 200, 200}));
    EXPECT_EQ(ScaleLevels({0, 50, 100, 150, 200, 250}, 3, Linear), (Colors{0, 74, 224}));
    // Shrinking differs by direction: the last row is 250 where the last column above is 224.
    EXPECT_EQ(ScaleLevels({0, 50, 100, 150, 200, 250}, 3, Linear, true), (Colors{0, 74, 250}));
    EXPECT_EQ(ScaleLevels({0, 255, 0, 255}, 2, Linear), (Colors{0, 126}));
    // The source pixel under the centre of each target pixel is taken: (i + 0.5) * 4 / 3 gives
    // 0.67, 2 and 3.33, so 0, 2 and 3.
    EXPECT_EQ(ScaleLevels({0, 1, 2, 3}, 3, Nearest), (Colors{0, 2, 3}));
    EXPECT_EQ(ScaleLevels({0, 1, 2}, 4, Nearest, true), (Colors{0, 1, 1, 2}));
}

TEST(Scale, WritesEveryPixelForEveryFormatAndRatio)
{
    const LSize sizes[] = {{1, 1}, {1, 9}, {2, 2}, {37, 23}, {700, 3}};
    for (const ImagePixelFormat format : {Bgra, Bgr24, Rgb565, Argb1555, Rgb555, Rgba, Rgb24, Yuv420p, Yuvj420p}) {
        for (const LSize from : sizes) {
            const LImageBuffer source = FlatImage(format, from.width, from.height, 0xFF00FF84);
            // Formats such as Rgb565 cannot hold the colour exactly, so the expected one is read
            // back from the source.
            const Argb color = ConvertImageTo(source, Bgra).GetPixel(0, 0);
            for (const LSize to : sizes) {
                for (const ResizeFilter filter : {Nearest, Linear}) {
                    SCOPED_TRACE(
                        FormatString("%d: %dx%d to %dx%d", format, from.width, from.height, to.width, to.height));
                    // The target starts in another colour and already has its final size, so a
                    // pixel that the scaler skips would show.
                    LImageBuffer scaled = FlatImage(format, to.width, to.height, 0);
                    ASSERT_TRUE(ResizeImage(source, scaled, to.width, to.height, false, filter));
                    ASSERT_LE(Distance(ColorsOf(ConvertImageTo(scaled, Bgra)), Colors(to.width * to.height, color)), 2);
                }
            }
        }
    }
}

TEST(Scale, SmoothScalingMatchesImageMagick)
{
    // Mid greys only, because ImageMagick clips between its two passes.
    Colors colors = ColorsOf(NoiseImage(Bgr24, 61, 47));
    // The mask drops the bit that each channel shifts into the next. The channels end up between
    // 64 and 191, and alpha at 255.
    for (Argb& color : colors)
        color = (color >> 1 & 0x7F7F7F) + 0xFF404040;
    const LImageBuffer source = ImageOf(Bgra, 61, colors);
    for (const LSize size : {LSize{23, 19}, {100, 90}}) {
        LImageBuffer scaled(Bgra, size.width, size.height);
        ASSERT_TRUE(ScaleImageSmooth(scaled, source));
        // The exclamation mark makes ImageMagick take the size as given instead of keeping the
        // aspect.
        Magick(source,
               {"-filter", "Catrom", "-resize", FormatString("%dx%d!", size.width, size.height), "scaled.miff"});
        EXPECT_LE(Distance(ColorsOf(scaled), MagickColors("scaled.miff")), 1);
    }
}

TEST(Scale, KeepsTheAspect)
{
    EXPECT_EQ(FitSizeKeepAspect({1920, 1080}, {720, 576}), (LSize{720, 405}));
    EXPECT_EQ(FitSizeKeepAspect({1080, 1920}, {720, 576}), (LSize{324, 576}));
    // The height would be a hundredth of a pixel, and is held at 1.
    EXPECT_EQ(FitSizeKeepAspect({10000, 1}, {100, 100}), (LSize{100, 1}));

    LImageBuffer scaled;
    // In the box, 2x1000 would be a fifth of a pixel wide. The width is held at 1 and the height
    // follows from it, 500, which is more than the box allows.
    ResizeImage(NoiseImage(Bgra, 2, 1000), scaled, 100, 100, true, Nearest);
    EXPECT_EQ(scaled.GetSize(), (LSize{1, 500}));
    const LImageBuffer narrow = NoiseImage(Bgra, 3, 200);
    ResizeImage(narrow, scaled, 100, 100, true, Nearest);
    EXPECT_EQ(scaled.GetSize(), (LSize{2, 100}));
    // The exact width is 1.5. ResizeImage rounds it to 2, while this function cuts it to 1.
    ResizeImageRectSilent(narrow, scaled, narrow.GetBounds(), 100, 100, true, Nearest);
    EXPECT_EQ(scaled.GetSize(), (LSize{1, 100}));
}

TEST(Scale, StretchesWhatIsInsideAndFailsWithAnEmptyImage)
{
    const LImageBuffer source = ImageOf(Bgra, 3, {1, 2, 3});
    LImageBuffer scaled;
    // The rectangle is clipped to the picture, which leaves the pixels 2 and 3 to be stretched to
    // four.
    ASSERT_EQ(ResizeImageRectSilent(source, scaled, {1, 0, 9, 9}, 4, 1, false, Nearest), TaskResult::Done);
    EXPECT_EQ(ColorsOf(scaled), (Colors{2, 2, 3, 3}));
    // Nothing of this rectangle lies inside. The failure also takes away the picture that the
    // target held.
    EXPECT_EQ(ResizeImageRectSilent(source, scaled, {3, 0, 9, 9}, 4, 1, false, Linear), TaskResult::Failed);
    EXPECT_FALSE(scaled.IsValid());
    EXPECT_FALSE(ResizeImage({}, scaled, 4, 4, true, Linear));
}

} // namespace
} // namespace tolvane::test

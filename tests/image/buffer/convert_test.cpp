/*
 * Converts pictures between pixel formats and checks which pairs are allowed, which YUV matrix a
 * size gets, and how each sample is rounded. Flat pictures serve where a colour has to survive,
 * and noise where a wrong neighbour must show. ConvertImageTo makes a new image, invalid if the
 * pair is not supported, while ConvertImage fills an existing one of the same size and returns
 * whether it could. Comparisons through YUV allow a distance of 8, as rounding there loses a
 * little; plain repacking has to be exact.
 */
#include "image/buffer/convert.h"
#include "tests/image/pictures.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;

// Formats that convert into one another in either direction. The test below names the step from
// Nv12 to Yuv420p apart from these.
bool HasColors(ImagePixelFormat format)
{
    return IsPackedRgbFormat(format) || format == Yuyv422 || IsYuv420Format(format);
}

TEST(ConvertImage, EveryPairConvertsOrFailsAtEverySize)
{
    constexpr Argb kColor = 0xFFC86432;
    for (const LSize size : {LSize{1, 1}, {2, 3}, {3, 2}, {67, 5}}) {
        // One counter runs through the whole table of pairs: kPixelFormatCount + 2, for example,
        // is from format 1 to format 2.
        for (int pair = 0; pair < kPixelFormatCount * kPixelFormatCount; ++pair) {
            const auto from = ImagePixelFormat(pair / kPixelFormatCount);
            const auto to = ImagePixelFormat(pair % kPixelFormatCount);
            SCOPED_TRACE(FormatString("%d to %d at %dx%d", from, to, size.width, size.height));
            const LImageBuffer result = ConvertImageTo(FlatImage(from, size.width, size.height, kColor), to);
            ASSERT_EQ(result.IsValid(),
                      from == to || (HasColors(from) && HasColors(to)) || (from == Nv12 && to == Yuv420p));
            if (result.IsValid() && HasColors(to)) {
                EXPECT_LE(Distance(ColorsOf(ConvertImageTo(result, Bgra)), Colors(size.width * size.height, kColor)),
                          8);
            }
        }
    }
    // Both images have six pixels, but width and height must each match.
    LImageBuffer other(Bgra, 3, 2);
    EXPECT_FALSE(ConvertImage(other, LImageBuffer(Bgra, 2, 3)));
}

// The bytes are ffmpeg's for pure red with the BT.601 or BT.709 matrix. Every RGB layout codes a picture of one size
// alike, and reads it back the same way, so that a colour comes back as it went.
TEST(ConvertImage, UsesBt709ForHighDefinitionWhateverTheLayout)
{
    const std::pair<LSize, LByteBuffer> cases[] = {
        {{720, 576}, {81, 90, 240}},
        {{1920, 1080}, {63, 102, 240}},
        {{1920, 1081}, {63, 102, 240}}, // of odd height
        {{1280, 540}, {63, 102, 240}},  // wide, of fewer pixels than 1280 x 720
    };
    for (const auto& [size, expected] : cases) {
        for (int code = 0; code < kPixelFormatCount; ++code) {
            const auto format = ImagePixelFormat(code);
            if (!IsPackedRgbFormat(format))
                continue;
            SCOPED_TRACE(FormatString("format %d at %dx%d", code, size.width, size.height));
            const LImageBuffer red = ConvertImageTo(FlatImage(format, size.width, size.height, 0xFFFF0000), Yuv420p);
            EXPECT_EQ((LByteBuffer{*red.GetData(), *red.GetPlaneU(), *red.GetPlaneV()}), expected);
            // Red and green have to come back whichever matrix was used, also by way of Yuyv422.
            // If the way back chose another matrix than the way there, the colours would shift.
            for (const Argb color : {0xFFFF0000, 0xFF00FF00}) {
                const LImageBuffer yuv = ConvertImageTo(FlatImage(format, size.width, size.height, color), Yuv420p);
                EXPECT_LE(Distance({ConvertImageTo(yuv, format).GetPixel(9, 9)}, {color}), 8);
                EXPECT_LE(Distance({ConvertImageTo(ConvertImageTo(yuv, Yuyv422), format).GetPixel(9, 9)}, {color}), 8);
            }
        }
        // The helper's own Yuv420p pictures must use the matrix that the converter picks for that
        // size.
        EXPECT_EQ(SamplesOf(FlatImage(Yuv420p, size.width, size.height, 0xFF00FF00)),
                  SamplesOf(ConvertImageTo(FlatImage(Bgra, size.width, size.height, 0xFF00FF00), Yuv420p)));
    }
}

// Noise of odd size shows a wrong neighbour or rounding in the vector code and in the edges that it leaves over.
TEST(ConvertImage, FollowsTheEquationsPixelByPixel)
{
    const LImageBuffer yuv = NoiseImage(Yuv420p, 71, 3);
    const LImageBuffer rgb = ConvertImageTo(yuv, Bgra);
    const LImageBuffer back = ConvertImageTo(rgb, Yuv420p);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 71; ++x) {
            // Fixed point with ten fraction bits: 18560 is 1192 * 16 - 512, which takes off the
            // black level of 16 and adds a half for rounding. With neutral chroma, luma 16 gives
            // 512 >> 10 = 0 and luma 235 gives 261560 >> 10 = 255.
            const int luma = 1192 * yuv.Row(y)[x] - 18560;
            const int u = yuv.GetPlane(1).Row(y / 2)[x / 2] - 128;
            const int v = yuv.GetPlane(2).Row(y / 2)[x / 2] - 128;
            const auto level = [&](int chroma) { return std::clamp((luma + chroma) >> 10, 0, 255); };
            const Argb color = rgb.GetPixel(x, y);
            ASSERT_EQ(color, MakeRgb(level(1634 * v), level(-401 * u - 832 * v), level(2066 * u)));
            // 16896 is 16 * 1024 + 512, the black level and a half. White gives (879 * 255 +
            // 16896) >> 10 = 235.
            ASSERT_EQ(back.Row(y)[x], (263 * RedOf(color) + 516 * GreenOf(color) + 100 * BlueOf(color) + 16896) >> 10);

            int sum = 0, count = 0;
            // A chroma sample averages the 2 x 2 block it covers, cut off at the edges of the
            // picture. At x = 70, y = 2 a single pixel is left and count is 1.
            for (LImagePixelReader in(rgb, LRectangle::FromSize(x & ~1, y & ~1, 2, 2).Intersected(rgb.GetBounds()));
                 in.HasMore(); in.Advance(), ++count)
                sum += 450 * BlueOf(in.Get()) - 298 * GreenOf(in.Get()) - 152 * RedOf(in.Get());
            // The offset of 128 keeps the dividend positive, so the division rounds down
            // throughout, and the - 1 sends an exact half down too. A grey block has sum 0 and
            // gives 526335 / 4096 = 128.
            ASSERT_EQ(back.GetPlane(1).Row(y / 2)[x / 2], (sum + (128 * 1024 + 512) * count - 1) / (1024 * count));
        }
    }
}

TEST(ConvertImage, RepacksYuvWithoutLoss)
{
    const LImageBuffer planar = NoiseImage(Yuv420p, 37, 5);
    // Yuyv422 has chroma for every row and Yuv420p for every second one, so the way back must
    // arrive at the very samples that were spread over two rows.
    EXPECT_EQ(SamplesOf(ConvertImageTo(ConvertImageTo(planar, Yuyv422), Yuv420p)), SamplesOf(planar));

    const LImageBuffer nv12 = NoiseImage(Nv12, 37, 5);
    const LImageBuffer split = ConvertImageTo(nv12, Yuv420p);
    EXPECT_EQ(split.Row(4)[36], nv12.Row(4)[36]);
    // Nv12 keeps U and V side by side in one plane, so the V of column 18 is byte 2 * 18 + 1 = 37.
    EXPECT_EQ(split.GetPlane(2).Row(2)[18], nv12.GetPlane(1).Row(2)[37]);
}

TEST(ConvertImage, RepeatsBitsWhereThePixelReaderRounds)
{
    const LImageBuffer image = ImageOf(Rgb565, 1, {MakeRgb(28 << 3, 11 << 2, 3 << 3)});
    EXPECT_EQ(image.GetPixel(0, 0), MakeRgb(230, 45, 25));
    // The reader scales and rounds: 28 * 255 / 31 is 230 and 11 * 255 / 63 is 45. The converter
    // repeats the top bits below: 28 << 3 | 28 >> 2 is 231 and 11 << 2 | 11 >> 4 is 44.
    EXPECT_EQ(ConvertImageTo(image, Bgra).GetPixel(0, 0), MakeRgb(231, 44, 24));
}

TEST(ConvertImage, LeavesTheSpareBitOfRgb555)
{
    // The two black words differ in their top bit alone, taken from the alpha. White must fill the
    // other 15 bits and leave that one, which Argb1555 then shows as alpha.
    LImageBuffer words = ImageOf(Rgb555, 2, {0, kOpaqueBlack});
    ASSERT_TRUE(ConvertImage(words, FlatImage(Bgr24, 2, 1, kOpaqueWhite)));
    EXPECT_EQ(ColorsOf(ConvertImageTo(words, Argb1555)), (Colors{0x00FFFFFF, kOpaqueWhite}));
}

} // namespace
} // namespace tolvane::test

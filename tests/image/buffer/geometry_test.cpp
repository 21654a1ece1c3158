/*
 * Turns, crops, flips, copies and blends pictures, comparing with ImageMagick's output where it
 * has the same operation and with values worked out by hand elsewhere. Noise pictures of odd size
 * make a misplaced pixel visible. Planar YUV cannot be compared as colours directly, so PlaneImage
 * first recasts one plane as an ordinary picture. Operations return a TaskResult that tells done,
 * cancelled and failed apart, and a copy with nothing to do counts as done.
 */
#include "image/buffer/alpha.h"
#include "image/buffer/blit.h"
#include "image/buffer/transform.h"
#include "tests/image/pictures.h"
#include "tests/support/recording_task.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;

// One plane as an image whose pixels are its samples.
LImageBuffer PlaneImage(const LImageBuffer& image, int index)
{
    const ConstImagePlane plane = image.GetPlane(index);
    // One pixel for each byte of a row; a sample of 0x51 becomes the colour 0x000051.
    LImageBuffer result(Bgr24, int(plane.rowBytes), plane.rows);
    for (int y = 0; y < plane.rows; ++y) {
        for (int x = 0; x < result.GetWidth(); ++x)
            result.SetPixel(x, y, plane.Row(y)[x]);
    }
    return result;
}

// Runs ImageMagick on the image and reads back the colours. The arguments are a copy, so the
// output name can be added to them. Each call writes the same file, which is read before the next
// call can replace it.
Colors MagickResult(const LImageBuffer& image, LStringList arguments)
{
    arguments.push_back("result.miff");
    Magick(image, arguments);
    return MagickColors("result.miff");
}

TEST(Transform, TurnsAndCropsLikeImageMagick)
{
    for (const int rotation : {0, 90, 180, 270}) {
        const auto expected = [&](const LImageBuffer& image, const char* crop) {
            return MagickResult(image, {"-rotate", std::to_string(rotation), "+repage", "-crop", crop, "+repage"});
        };
        // The rectangle is in coordinates of the turned picture. 41 x 39 pixels from the corner
        // fit into both 71 x 43 and 43 x 71, so no padding comes into play.
        const ImageTransformParams params{rotation, LRectangle::FromSize(2, 4, 39, 35)};
        for (const ImagePixelFormat format : {Bgra, Bgr24, Rgb565, Argb1555, Rgb555, Rgba, Rgb24}) {
            const LImageBuffer source = NoiseImage(format, 71, 43);
            LImageBuffer turned(format, 39, 35);
            ASSERT_EQ(BlitImageRect(params, turned, source), TaskResult::Done);
            EXPECT_EQ(ColorsOf(turned), expected(source, "39x35+2+4")) << rotation;
        }
        const LImageBuffer source = NoiseImage(Yuv420p, 71, 43);
        LImageBuffer turned(Yuv420p, 39, 35);
        ASSERT_EQ(TransformImageYuv420Silent(params, turned, source), TaskResult::Done);
        EXPECT_EQ(ColorsOf(PlaneImage(turned, 0)), expected(PlaneImage(source, 0), "39x35+2+4"));
        // Chroma has half the size, rounded up, and half the offset: 39 x 35 at 2, 4 becomes 20 x
        // 18 at 1, 2.
        EXPECT_EQ(ColorsOf(PlaneImage(turned, 2)), expected(PlaneImage(source, 2), "20x18+1+2"));
    }
}

TEST(Transform, PadsWithZerosOrBlack)
{
    // The target starts white so that padding left unwritten would show.
    LImageBuffer padded = FlatImage(Bgra, 3, 4, kOpaqueWhite);
    BlitImageRect({90, {-1, -1, 2, 3}}, padded, ImageOf(Bgra, 2, {1, 2}));
    // The row 1, 2 turned by 90 degrees is a column with 1 on top. The rectangle reaches one pixel
    // beyond it on every side, which makes 3 x 4 with the column in the middle.
    EXPECT_EQ(ColorsOf(padded), (Colors{0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0}));

    LImageBuffer planar(Yuv420p, 4, 1);
    TransformImageYuv420Silent({0, {-3, 0, 1, 1}}, planar, FlatImage(Yuv420p, 2, 2, 0xFFFF0000));
    // Four luma samples, then two each of U and V. The columns -3 to -1 are black, 16, and the
    // last is the red's luma, 81. The chroma is neutral, 128, even for the pair that includes the
    // red pixel.
    EXPECT_EQ(SamplesOf(planar), (LByteBuffer{16, 16, 16, 81, 128, 128, 128, 128}));
    EXPECT_EQ(TransformImageYuv420Silent({}, planar, LImageBuffer(Nv12, 4, 1)), TaskResult::Failed);
}

TEST(Flip, MirrorsLikeImageMagick)
{
    const std::pair<ImageFlip, LStringList> modes[] = {
        {ImageFlip::Horizontal, {"-flop"}}, {ImageFlip::Vertical, {"-flip"}}, {ImageFlip::Both, {"-flip", "-flop"}}};
    for (const auto& [mode, arguments] : modes) {
        for (const ImagePixelFormat format : {Bgra, Bgr24, Rgb565, Argb1555, Rgba, Yuv420p, Yuvj420p}) {
            const auto visible = [&](const LImageBuffer& image) {
                return IsYuv420Format(format) ? PlaneImage(image, 1) : image;
            };
            LImageBuffer image = NoiseImage(format, 9, 5);
            // Has to be taken first, because Flip works in place.
            const Colors expected = MagickResult(visible(image), arguments);
            ASSERT_EQ(image.Flip(mode), TaskResult::Done);
            EXPECT_EQ(ColorsOf(visible(image)), expected);
        }
    }
    LImageBuffer yuyv = NoiseImage(Yuyv422, 4, 1);
    const LByteBuffer was = SamplesOf(yuyv);
    yuyv.Flip(ImageFlip::Horizontal);
    // The bytes are Y0 U0 Y1 V0 Y2 U1 Y3 V1. Mirroring swaps the pairs and the two Y within each,
    // but U and V keep their places.
    EXPECT_EQ(SamplesOf(yuyv), (LByteBuffer{was[6], was[5], was[4], was[7], was[2], was[1], was[0], was[3]}));
}

TEST(Blit, ClipsToBothImagesAndConverts)
{
    LImageBuffer target = FlatImage(Rgb555, 3, 3, 0);
    const LImageBuffer source = FlatImage(Bgra, 3, 3, 0x00FF0000);
    // The rectangle starts two pixels outside the source, so source pixel 0, 0 lands on target
    // pixel 2, 2 and the rest falls outside one image or the other.
    EXPECT_EQ(BlitImageSimple(source, target, {0, 0}, {-2, -2, 2, 2}), TaskResult::Done);
    // This rectangle misses the source altogether: nothing is copied, and that is no failure.
    EXPECT_EQ(BlitImageSimple(source, target, {0, 0}, {3, 0, 6, 3}), TaskResult::Done);
    LByteBuffer expected(18);
    // The last pixel is the word 0xFC00, low byte first: 0x7C00 for red, and the spare top bit
    // set.
    expected.back() = 0xFC;
    EXPECT_EQ(SamplesOf(target), expected);

    RecordingTask task;
    task.cancelled = true;
    EXPECT_EQ(BlitImage(task, source, target, {}, source.GetBounds()), TaskResult::Cancelled);
    EXPECT_EQ(BlitImageSimple(LImageBuffer(Yuv420p, 2, 2), target, {}, {0, 0, 2, 2}), TaskResult::Failed);
}

TEST(Blit, BlendsByAlpha)
{
    const LImageBuffer source = ImageOf(Bgra, 3, {0xFF102030, 0x00102030, 0x80FF0000});
    LImageBuffer target = FlatImage(Bgra, 3, 1, 0x400000FF);
    BlendImageRect(source, target, {}, source.GetBounds());
    // The opaque pixel replaces and the clear one changes nothing. At alpha 128 the red becomes
    // 255 * 128 / 255 = 0x80 and the blue beneath keeps 255 * 127 / 255 = 0x7F; the alpha, 0xC0,
    // equals 0x80 + 0x40.
    EXPECT_EQ(ColorsOf(target), (Colors{0xFF102030, 0x400000FF, 0xC080007F}));
}

TEST(Alpha, FlattensTheConvertedPixelsAndReportsFailure)
{
    LImageBuffer flat;
    LImageBuffer source = ImageOf(Bgra, 3, {0x00123456, 0xFF123456, 0x80FFFFFF});
    ASSERT_TRUE(FlattenAlpha(source, flat, 0xFF0000));
    // Where the source is clear the background shows. Half-clear white over red keeps red at 255
    // and gives 128, 0x80, for green and blue.
    EXPECT_EQ(ColorsOf(flat), (Colors{0xFFFF0000, 0xFF123456, 0xFFFF8080}));
    ASSERT_TRUE(FlattenAlpha(source, flat));
    // Without a background the colour stays as it is and just becomes opaque.
    EXPECT_EQ(flat.GetPixel(0, 0), 0xFF123456);
    ASSERT_TRUE(FlattenAlpha(FlatImage(Yuv420p, 2, 2, kOpaqueWhite), flat, 0));
    EXPECT_EQ(flat.GetPixel(1, 1), kOpaqueWhite);
    EXPECT_FALSE(FlattenAlpha(FlatImage(Index8, 2, 2, 0), flat));

    PremultiplyImageAlpha(source);
    // Colours are scaled by their alpha and end up opaque: 255 at alpha 128 gives 0x80, and a
    // clear pixel turns black.
    EXPECT_EQ(ColorsOf(source), (Colors{kOpaqueBlack, 0xFF123456, 0xFF808080}));
}

} // namespace
} // namespace tolvane::test

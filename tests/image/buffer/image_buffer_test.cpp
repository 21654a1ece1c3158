/*
 * Checks the memory behind a picture: the strides and sizes that a format derives, when an image
 * keeps or replaces its memory, and the orders in which pixels are walked. Tables drive the cases
 * that differ only in numbers. The shrinking picture is a sequence instead, in which each step
 * depends on the size that the step before it left.
 */
#include "tests/image/pictures.h"
#include "tests/support/recording_task.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;

TEST(ImageFormat, DerivesStridesAndSizes)
{
    // Packed rows are padded to four bytes: three Bgr24 pixels take 9 bytes and so 12. Yuv420p
    // rows are not, and odd sides round up in its chroma: 5x3 takes 5 * 3 + 2 * (3 * 2) = 27. The
    // last picture would take 6.4 billion bytes, which is reported as 0 and gives an invalid
    // image.
    const struct {
        LImageFormat format;
        size_t stride, strideU, size;
    } cases[] = {
        {{Bgra, 7, 3}, 28, 0, 84}, {{Bgr24, 3, 1}, 12, 0, 12}, {{Rgb565, 5, 1}, 12, 0, 12},
        {{Index8, 5, 1}, 8, 0, 8}, {{Yuyv422, 3, 1}, 8, 0, 8}, {{Yuv420p, 5, 3}, 5, 3, 27},
        {{Nv12, 5, 3}, 5, 6, 32},  {{Yuv420p, 0, 3}, 0, 0, 0}, {{Bgra, 40000, 40000}, 160000, 0, 0},
    };
    for (const auto& [format, stride, strideU, size] : cases) {
        EXPECT_EQ(std::tuple(format.stride, format.strideU, format.GetRequiredSize()),
                  std::tuple(stride, strideU, size));
        EXPECT_EQ(LImageBuffer(format).IsValid(), size != 0);
    }
}

TEST(ImageFormat, KeepsThePixelAspectReducedAndSquaresByEnlarging)
{
    LImageFormat wide(Bgra, 720, 576);
    LImageFormat tall = wide;
    wide.SetPixelAspect({32, 30});
    // A negative aspect is ignored, so the 16:15 from before stays.
    wide.SetPixelAspect({-4, 3});
    EXPECT_EQ(wide.pixelAspect, (LRational{16, 15}));
    EXPECT_EQ(GetDisplayAspectRatio(wide), (LRational{4, 3}));
    tall.SetPixelAspect({8, 9});
    // One side grows and the other stays: 720 * 16 / 15 = 768 in width, but for 8:9 it is the
    // height, 576 * 9 / 8 = 648.
    wide.SquarePixelSize();
    tall.SquarePixelSize();
    EXPECT_EQ(wide.GetSize(), (LSize{768, 576}));
    EXPECT_EQ(tall.GetSize(), (LSize{720, 648}));
}

TEST(ImageBuffer, ReusesItsMemoryWhileThePictureShrinksByHalfAtMost)
{
    // The cast is unchecked, so this holds only for an image that allocated its own memory.
    const auto capacity = [](const LImageBuffer& image) {
        return static_cast<const LImageMemoryStore*>(image.GetStore())->GetCapacity();
    };
    LImageBuffer image(Bgra, 100, 100);
    // The new size is compared with the last picture, not with the capacity: 16000 bytes after
    // 24000 keep the 40000, but 16000 straight after 40000 are less than half and get memory of
    // their own.
    for (const auto& [height, expected] : {std::pair(60, 40000U), {40, 40000U}, {100, 40000U}, {40, 16000U}}) {
        image.Allocate({Bgra, 100, height});
        EXPECT_EQ(capacity(image), expected) << height;
    }
    // An alignment of 48 acts as 64: multiples of 48 would give 96 and 48.
    image.AllocateAligned({Yuv420p, 70, 2}, 48);
    EXPECT_EQ(std::pair(image.GetStride(), image.GetFormat().strideV), std::pair(size_t{128}, size_t{64}));
}

TEST(ImageBuffer, ShowsMagentaUntilItIsDrawn)
{
    const std::pair<ImagePixelFormat, LByteBuffer> cases[] = {
        {Bgra, {255, 0, 255, 255}}, {Rgb555, {0x1F, 0xFC}},      {Yuyv422, {106, 202, 106, 222}},
        {Yuv420p, {106, 202, 222}}, {Yuvj420p, {105, 212, 235}}, {Nv12, {106, 202, 222}},
    };
    for (const auto& [format, samples] : cases) {
        LImageBuffer image;
        image.SetFormat({format, 1, 1});
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(SamplesOf(image), samples);
    }
}

TEST(ImageBuffer, NeverOverwritesOrPassesOnABorrowedFrame)
{
    // The rows are 4 bytes apart and 2 wide, so the two zeros are padding, and the last row ends
    // without any.
    LByteBuffer y{1, 2, 0, 0, 3, 4}, u{5}, v{6};
    const auto borrow = [&] {
        LImageFormat format;
        format.SetWithStrides(Yuv420p, 2, 2, 4, 1, 1, ImagePlaneLayout::Separate);
        auto image = std::make_unique<LImageBuffer>();
        image->AttachStore(format,
                           std::make_unique<LImageDecoderFrameStore>(ImagePlanePointers{y.data(), u.data(), v.data()}));
        return image;
    };
    const LByteBuffer frame{1, 2, 3, 4, 5, 6};
    LImageBuffer black = FlatImage(Yuv420p, 2, 2, kOpaqueBlack);

    auto image = borrow();
    // Had Allocate kept the borrowed memory because the format is the same, FillBlack would write
    // into y, u and v. The last expectation of the test would show it.
    image->Allocate(image->GetFormat());
    image->FillBlack();
    EXPECT_TRUE(borrow()->CopyFrom(black));

    image = borrow();
    image->Swap(black);
    EXPECT_EQ(SamplesOf(black), frame);
    EXPECT_TRUE(black.GetStore()->IsMovable());
    EXPECT_EQ(SamplesOf(*image), (LByteBuffer{16, 16, 16, 16, 128, 128}));
    EXPECT_EQ(SamplesOf(*borrow()), frame);
}

TEST(ImageBuffer, AFillCanBeCancelled)
{
    RecordingTask task;
    task.cancelled = true;
    EXPECT_EQ(LImageBuffer(Bgra, 2, 1200).FillColor(task, kOpaqueWhite), TaskResult::Cancelled);
    // The task is still cancelled here, yet an image without memory counts as a failure.
    EXPECT_EQ(LImageBuffer().FillColor(task, kOpaqueWhite), TaskResult::Failed);
}

TEST(PixelAccess, WalksInEightOrders)
{
    const LImageBuffer image = ImageOf(Index8, 3, {'a', 'b', 'c', 'd', 'e', 'f'});
    // Indexed by the value of PixelOrder, so the two must agree. The rows are abc and def: 1 takes
    // the columns from the right, 4 takes them from the left.
    const std::string_view walks[] = {"abcdef", "cfbead", "fedcba", "daebfc", "adbecf", "defabc", "fcebda", "cbafed"};
    for (int order = 0; order < 8; ++order)
        EXPECT_EQ(ColorsOf(image, PixelOrder(order)), Colors(walks[order].begin(), walks[order].end()));

    LImagePixelReader part(image, {1, 0, 3, 2});
    // Positions count from the corner of the rectangle, so this is 'e', and one step back crosses
    // into the row above.
    part.SeekTo(0, 1);
    part.StepBack();
    EXPECT_EQ(part.Get(), Argb{'c'});
    // A rectangle that reaches past the image is not clipped but gives no pixels at all.
    EXPECT_FALSE(LImagePixelReader(image, {1, 0, 4, 2}).HasMore());
}

} // namespace
} // namespace tolvane::test

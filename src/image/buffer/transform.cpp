/*
 * Copies a window of an image turned by quarter turns, and fills whatever the window shows beyond
 * the image. A turn moves no pixels by itself: it becomes a start address and two signed steps
 * through the source, and one copy routine follows these for every angle. Each plane is handled
 * alone: the uncovered part is filled first, then the covered part is copied. Packed RGB has one
 * plane to do, while YUV does luma, checks for cancellation, and then does both chroma planes at
 * half the offset.
 */
#include "image/buffer/transform.h"

#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"

namespace tolvane {
namespace {

// A quarter turn reads down the source's columns; in tiles of this side they stay in the cache.
constexpr int kTileSide = 32;

// The turned source, as steps through its memory.
struct TurnedPlane {
    const uint8_t* origin;
    ptrdiff_t columnStep;
    ptrdiff_t rowStep;
    LSize size;

    const uint8_t* At(int x, int y) const { return origin + x * columnStep + y * rowStep; }
};

// The origin is the source pixel that ends up top left. At 90 degrees that is the bottom left one:
// a step right in the result goes up a source row, and a step down goes one source pixel right.
// Width and height swap for 90 and 270.
TurnedPlane Turn(ConstImagePlane plane, ptrdiff_t bytes, int rotation)
{
    const int width = static_cast<int>(plane.rowBytes / bytes);
    const auto stride = static_cast<ptrdiff_t>(plane.stride);
    const ptrdiff_t lastColumn = (width - 1) * bytes;
    switch (rotation) {
    case 0:
        return {plane.data, bytes, stride, {width, plane.rows}};
    case 90:
        return {plane.Row(plane.rows - 1), -stride, bytes, {plane.rows, width}};
    case 180:
        return {plane.Row(plane.rows - 1) + lastColumn, -bytes, -stride, {width, plane.rows}};
    case 270:
        return {plane.data + lastColumn, stride, -bytes, {plane.rows, width}};
    default:
        // Any other angle gives a plane without size, so no pixel of it is copied.
        return {plane.data, 0, 0, {}};
    }
}

// `inside` must lie within the plane, because its edges become byte counts and addresses
// unchecked. TransformPlane clips it beforehand.
void FillAround(ImagePlane plane, size_t bytes, const LRectangle& inside, uint8_t fill)
{
    for (int y = 0; y < plane.rows; ++y) {
        uint8_t* const row = plane.Row(y);
        if (y < inside.top || y >= inside.bottom) {
            std::fill_n(row, plane.rowBytes, fill);
        } else {
            std::fill_n(row, inside.left * bytes, fill);
            std::fill(row + inside.right * bytes, row + plane.rowBytes, fill);
        }
    }
}

template <size_t kBytes>
void CopyRun(uint8_t* __restrict to, const uint8_t* __restrict from, ptrdiff_t step, int count)
{
    for (int x = 0; x < count; ++x)
        std::memcpy(to + x * kBytes, from + x * step, kBytes);
}

// Copies the turned source from `from` into `area` of the destination.
template <size_t kBytes>
void CopyTurned(ImagePlane to, const LRectangle& area, const TurnedPlane& source, LPoint from)
{
    constexpr auto kStep = static_cast<ptrdiff_t>(kBytes);
    const auto target = [&](int x, int y) { return to.Row(area.top + y) + (area.left + x) * kBytes; };
    const int width = area.Width();
    // Only the step matters here, not the angle. Pixels that lie side by side in memory are copied
    // as a whole row, or one by one backwards when the step is negative.
    if (std::abs(source.columnStep) == kStep) {
        for (int y = 0; y < area.Height(); ++y) {
            if (source.columnStep > 0)
                std::memcpy(target(0, y), source.At(from.x, from.y + y), width * kBytes);
            else
                CopyRun<kBytes>(target(0, y), source.At(from.x, from.y + y), -kStep, width);
        }
        return;
    }
    for (int top = 0; top < area.Height(); top += kTileSide) {
        // The last tile is cut to what is left: a width of 70 is done as 32, 32 and 6.
        for (int left = 0; left < width; left += kTileSide) {
            for (int y = top; y < std::min(top + kTileSide, area.Height()); ++y)
                CopyRun<kBytes>(target(left, y), source.At(from.x + left, from.y + y), source.columnStep,
                                std::min(kTileSide, width - left));
        }
    }
}

// The window starts at `origin` and has the destination's own size, so nothing can be written outside it.
void TransformPlane(ImagePlane to, ConstImagePlane from, int bytes, int rotation, LPoint origin, uint8_t fill)
{
    const TurnedPlane source = Turn(from, bytes, rotation);
    const LRectangle bounds{0, 0, static_cast<int>(to.rowBytes / bytes), to.rows};
    // In destination coordinates. With a source 100 wide, an origin of -10 and a window 120 wide,
    // columns 10 to 109 are covered and ten on either side are filled. Adding the origin back to
    // the left edge starts the copy at source column 0.
    const LRectangle covered = LRectangle::FromSize(source.size).Moved(-origin.x, -origin.y).Intersected(bounds);
    FillAround(to, bytes, covered, fill);
    pixel::WithPixelSize(bytes, [&]<typename Size>(Size) {
        pixel::RunVectorized([&] {
            CopyTurned<Size::value>(to, covered, source, {covered.left + origin.x, covered.top + origin.y});
        });
    });
}

bool PrepareToTransform(LImageBuffer& destination, const LImageBuffer& source)
{
    // MakeWritable comes last, so a rejected source or format leaves the destination as it was.
    return source.IsValid() && destination.GetPixelFormat() == source.GetPixelFormat() && destination.MakeWritable();
}

} // namespace

TaskResult BlitImageRect(const ImageTransformParams& params, LImageBuffer& destination, const LImageBuffer& source)
{
    if (!IsPackedRgbFormat(source.GetPixelFormat()) || !PrepareToTransform(destination, source))
        return TaskResult::Failed;
    TransformPlane(destination.GetWritablePlane(0), source.GetPlane(0), GetBytesPerPixel(source.GetPixelFormat()),
                   params.rotation, params.window.TopLeft(), 0);
    return TaskResult::Done;
}

TaskResult TransformImageYuv420(const ImageTransformParams& params, LTaskContext& task, LImageBuffer& destination,
                                const LImageBuffer& source)
{
    constexpr uint8_t kLimitedBlack = 16;
    constexpr uint8_t kNeutralChroma = 128;
    if (!IsYuv420Format(source.GetPixelFormat()) || !PrepareToTransform(destination, source))
        return TaskResult::Failed;

    const LPoint origin = params.window.TopLeft();
    // Black luma is 16 in limited range and 0 in full range; neutral chroma is 128 in both.
    const uint8_t black = source.GetPixelFormat() == ImagePixelFormat::Yuv420p ? kLimitedBlack : 0;
    TransformPlane(destination.GetWritablePlane(0), source.GetPlane(0), 1, params.rotation, origin, black);
    // Cancelling here leaves a destination with new luma and old chroma, so its content must not
    // be used.
    if (task.IsCancelled())
        return TaskResult::Cancelled;
    for (const int plane : {1, 2}) {
        // The shift rounds down for negative origins too: -3 becomes -2, where a division would
        // give -1.
        TransformPlane(destination.GetWritablePlane(plane), source.GetPlane(plane), 1, params.rotation,
                       {origin.x >> 1, origin.y >> 1}, kNeutralChroma);
    }
    return TaskResult::Done;
}

TaskResult TransformImageYuv420Silent(const ImageTransformParams& params, LImageBuffer& destination,
                                      const LImageBuffer& source)
{
    LSilentTaskContext task;
    return TransformImageYuv420(params, task, destination, source);
}

} // namespace tolvane

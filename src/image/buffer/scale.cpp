/*
 * Resizes images in two layers. ResizeImage and ResizeImageRect settle the final size, then Resize
 * allocates the result, has ScaleWithFilter pick a scaler by format and filter, and moves the
 * result into the destination. ScaleImageSmooth and ScaleImageFast work on a destination that
 * already has its format and size, and also serve the linear filter. Both go through
 * PrepareToScale before any pixel is written.
 */
#include "image/buffer/scale.h"

#include "image/buffer/convert.h"
#include "image/buffer/scalers.h"
#include "image/buffer/transform.h"

namespace tolvane {
namespace {

using Format = ImagePixelFormat;

constexpr double kRoundToNearest = 0.5;
constexpr double kRoundDown = 0;

// The shape wins over the box: a side that would vanish becomes one pixel, and the other follows from it.
LSize ShrinkOrGrowInto(LSize source, LSize box, double rounding)
{
    // The source must not be empty, since its sides are divisors below; both callers check that
    // first.
    if (box.IsEmpty())
        return {};
    // The tighter side decides: 1920 x 1080 into 640 x 640 gives min(0.333, 0.593), so 640 x 360.
    const double factor = std::min(double(box.width) / source.width, double(box.height) / source.height);
    // The side that fills the box must not lose a pixel to the rounding of the factor.
    const auto scaled = [&](int side) { return static_cast<int>(side * factor + rounding + 1e-9); };
    const LSize size{scaled(source.width), scaled(source.height)};
    // The result may leave the box: 10 x 4000 into 100 x 100 has factor 0.025, the width truncates
    // to 0, and the size becomes 1 x 400.
    if (size.width == 0)
        return {1, source.height / source.width};
    if (size.height == 0)
        return {source.width / source.height, 1};
    return size;
}

bool ScalePackedSmooth(LImageBuffer& destination, const LImageBuffer& source)
{
    // The bicubic filter treats the four bytes of a pixel alike, so the order of red and blue does
    // not matter to it.
    if (source.GetPixelFormat() == Format::Bgra || source.GetPixelFormat() == Format::Rgba) {
        pixel::ScaleImageBicubic(destination, source);
        return true;
    }
    // Other packed formats take a detour through Bgra. The nested ScaleImageSmooth call gives
    // `scaled` its memory and comes back here with Bgra, which ends the recursion in the branch
    // above.
    LImageBuffer scaled(Format::Bgra, destination.GetWidth(), destination.GetHeight());
    return ScaleImageSmooth(scaled, ConvertImageTo(source, Format::Bgra)) && ConvertImage(destination, scaled);
}

bool PrepareToScale(LImageBuffer& destination, const LImageBuffer& source)
{
    const Format format = source.GetPixelFormat();
    // MakeWritable comes last, so a pair of images that cannot be scaled leaves the destination
    // untouched.
    return source.IsValid() && destination.GetPixelFormat() == format &&
           (IsPackedRgbFormat(format) || IsYuv420Format(format)) && destination.MakeWritable();
}

bool ScaleWithFilter(LImageBuffer& destination, const LImageBuffer& source, ResizeFilter filter)
{
    const Format format = source.GetPixelFormat();
    // These two formats ignore the filter; PrepareToScale would refuse them.
    if (format == Format::Yuyv422 || format == Format::Nv12)
        return pixel::ScaleImageSwscale(destination, source);
    // Index8 fails with the linear filter, because PrepareToScale does not accept it; blended
    // indices would name unrelated palette entries.
    if (filter == ResizeFilter::Linear)
        return ScaleImageFast(destination, source);
    if (!IsPackedRgbFormat(format) && !IsYuv420Format(format) && format != Format::Index8)
        return false;
    pixel::ScaleImageNearest(destination, source);
    return true;
}

// Builds the result aside, so that the destination may be the source.
bool Resize(const LImageBuffer& source, LImageBuffer& destination, LSize size, ResizeFilter filter)
{
    LImageBuffer aside;
    LImageBuffer& result = &destination == &source ? aside : destination;
    if (!source.IsValid() || !result.Allocate({source.GetPixelFormat(), size.width, size.height}) ||
        !ScaleWithFilter(result, source, filter)) {
        // If both are the same image, a failure empties the source too.
        destination.Clear();
        return false;
    }
    // Must precede the move, which replaces the source when both are the same image.
    result.CopyMetricsFrom(source.GetFormat());
    destination = std::move(result);
    return true;
}

LImageBuffer Crop(const LImageBuffer& source, const LRectangle& area)
{
    LImageBuffer part(source.GetPixelFormat(), area.Width(), area.Height());
    part.CopyMetricsFrom(source.GetFormat());
    const auto crop = IsYuv420Format(source.GetPixelFormat()) ? TransformImageYuv420Silent : BlitImageRect;
    // A failed crop is handed on as an empty image, which Resize then reports as a failure.
    if (crop({0, area}, part, source) != TaskResult::Done)
        part.Clear();
    return part;
}

} // namespace

LSize FitSizeKeepAspect(LSize source, LSize box)
{
    if (source.IsEmpty() || box.IsEmpty())
        return {};
    const double aspect = double(source.width) / source.height;
    // The side that fills the box is taken from it exactly and the other is at least 1, so unlike
    // ShrinkOrGrowInto this stays inside: 10 x 4000 into 100 x 100 gives 1 x 100.
    if (aspect >= double(box.width) / box.height)
        return {box.width, std::max(1, static_cast<int>(box.width / aspect + kRoundToNearest))};
    return {std::max(1, static_cast<int>(aspect * box.height + kRoundToNearest)), box.height};
}

bool ResizeImage(const LImageBuffer& source, LImageBuffer& destination, int width, int height, bool keepAspect,
                 ResizeFilter filter)
{
    LSize size{width, height};
    if (keepAspect && source.IsValid())
        size = ShrinkOrGrowInto(source.GetSize(), size, kRoundToNearest);
    return Resize(source, destination, size, filter);
}

TaskResult ResizeImageRect(LTaskContext& task, const LImageBuffer& source, LImageBuffer& destination,
                           const LRectangle& area, int width, int height, bool keepAspect, ResizeFilter filter)
{
    LSize size{width, height};
    // Rounding down differs from ResizeImage: 100 x 30 into 33 x 33 has a height of 9.9, which
    // becomes 9 here and 10 there.
    if (keepAspect && !area.IsEmpty())
        size = ShrinkOrGrowInto(area.Size(), size, kRoundDown);
    // An empty target size counts as success with an empty destination.
    if (size.IsEmpty()) {
        destination.Clear();
        return TaskResult::Done;
    }
    // Cancelling is checked once, before the work starts, and leaves the destination as it was.
    if (task.IsCancelled())
        return TaskResult::Cancelled;

    // An area that covers the whole source avoids the extra copy made by Crop.
    const LRectangle visible = area.Intersected(source.GetBounds());
    if (!(visible == source.GetBounds() ? Resize(source, destination, size, filter)
                                        : Resize(Crop(source, visible), destination, size, filter)))
        return TaskResult::Failed;
    task.SetProgress(1);
    return TaskResult::Done;
}

TaskResult ResizeImageRectSilent(const LImageBuffer& source, LImageBuffer& destination, const LRectangle& area,
                                 int width, int height, bool keepAspect, ResizeFilter filter)
{
    LSilentTaskContext task;
    return ResizeImageRect(task, source, destination, area, width, height, keepAspect, filter);
}

bool ScaleImageSmooth(LImageBuffer& destination, const LImageBuffer& source)
{
    if (!PrepareToScale(destination, source))
        return false;
    if (destination.GetSize() == source.GetSize())
        return destination.CopyPixels(source);
    if (IsPackedRgbFormat(source.GetPixelFormat()))
        return ScalePackedSmooth(destination, source);
    // Three-plane images fall back to nearest neighbour when swscale cannot do the job, so a frame
    // is still produced.
    if (!pixel::ScaleImageSwscale(destination, source))
        pixel::ScaleImageNearest(destination, source);
    return true;
}

bool ScaleImageFast(LImageBuffer& destination, const LImageBuffer& source)
{
    if (!PrepareToScale(destination, source))
        return false;
    // Bgra goes straight to the bicubic filter. Other formats try the linear scaler and use the
    // smooth path if it declines.
    return (source.GetPixelFormat() != Format::Bgra && pixel::ScaleImageLinear(destination, source)) ||
           ScaleImageSmooth(destination, source);
}

} // namespace tolvane

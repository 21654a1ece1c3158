/*
 * Turns packed RGB pictures grey one row at a time: a row is unpacked to Argb, levelled in place
 * and packed into the destination.
 */
#include "image/buffer/greyscale.h"

#include "image/buffer/pixel_access.h"

namespace tolvane {
namespace {

Argb WithoutColor(Argb pixel)
{
    // The weights 76, 155 and 25 add up to 256, so white gives 255 * 256 >> 8 = 255 and the level
    // fits its byte.
    const uint32_t level = GreyLevelOf(pixel);
    return MakeArgb(AlphaOf(pixel), level, level, level);
}

} // namespace

TaskResult MakeGreyscaleImage(LImageBuffer& destination, const LImageBuffer& source, LTaskContext& task)
{
    // Allocate comes last, so a refused source leaves the destination untouched.
    if (!source.IsValid() || !IsPackedRgbFormat(source.GetPixelFormat()) || !destination.Allocate(source.GetFormat()))
        return TaskResult::Failed;

    std::vector<Argb> row(size_t(source.GetWidth()));
    for (int y = 0; y < source.GetHeight(); ++y) {
        if (task.IsCancelled())
            return TaskResult::Cancelled;
        ReadPixelRow(source, y, row);
        std::transform(row.begin(), row.end(), row.begin(), WithoutColor);
        WritePixelRow(destination, y, row);
        task.SetProgress(double(y + 1) / source.GetHeight());
    }
    return TaskResult::Done;
}

} // namespace tolvane

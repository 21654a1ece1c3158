// LImageBuffer: mirroring in place.
#include "image/buffer/image_buffer.h"
#include "image/buffer/pixel_traits.h"

namespace tolvane {
namespace {

// Works inwards from both ends, so the middle row of an odd count stays. The padding is not
// exchanged.
void SwapRows(ImagePlane plane)
{
    for (int top = 0, bottom = plane.rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(plane.Row(top), plane.Row(top) + plane.rowBytes, plane.Row(bottom));
}

void ReverseRows(ImagePlane plane, int unitBytes, size_t units)
{
    pixel::WithPixelSize(unitBytes, [&](auto size) {
        for (int y = 0; y < plane.rows; ++y) {
            uint8_t* const row = plane.Row(y);
            // Unit x changes places with unit units - 1 - x. Going beyond the middle would undo
            // the swaps; with 5 units there are 2 swaps and the third unit stays.
            for (size_t x = 0; x < units / 2; ++x)
                std::swap_ranges(row + x * size, row + (x + 1) * size, row + (units - 1 - x) * size);
        }
    });
}

// Two pixels share their chroma and move together. The lone last pixel of an odd width stays.
void ReverseYuyvRows(ImagePlane plane, size_t pairs)
{
    // This reverses whole groups, which leaves the two Y of each group in their old order. The
    // loop below exchanges bytes 0 and 2, so Y0 U Y1 V becomes Y1 U Y0 V.
    ReverseRows(plane, 4, pairs);
    for (int y = 0; y < plane.rows; ++y) {
        for (size_t pair = 0; pair < pairs; ++pair)
            std::swap(plane.Row(y)[4 * pair], plane.Row(y)[4 * pair + 2]);
    }
}

} // namespace

TaskResult LImageBuffer::Flip(ImageFlip mode)
{
    const ImagePixelFormat format = GetPixelFormat();
    const bool isRefused = format == ImagePixelFormat::Rgb555 || format == ImagePixelFormat::Rgb24;
    const bool isYuyv = format == ImagePixelFormat::Yuyv422;
    if (!IsValid() || mode > ImageFlip::Both || isRefused ||
        !(IsPackedRgbFormat(format) || IsYuv420Format(format) || isYuyv))
        return TaskResult::Failed;

    const int bytes = GetBytesPerPixel(format);
    // ImageFlip::None passes through this loop without a change and still returns Done.
    for (int index = 0; index < m_format.GetPlaneCount(); ++index) {
        const ImagePlane plane = GetWritablePlane(index);
        if (mode == ImageFlip::Vertical || mode == ImageFlip::Both)
            SwapRows(plane);
        if (mode != ImageFlip::Horizontal && mode != ImageFlip::Both)
            continue;
        // The division rounds down: width 5 gives 2 pairs, and pixels 0 1 2 3 4 end up as 3 2 1 0
        // 4.
        if (isYuyv)
            ReverseYuyvRows(plane, GetWidth() / 2);
        else
            ReverseRows(plane, bytes, plane.rowBytes / bytes);
    }
    return TaskResult::Done;
}

} // namespace tolvane

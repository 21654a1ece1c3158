// LImageBuffer: filling with one colour.
#include "image/buffer/image_buffer.h"
#include "image/buffer/yuv_color.h"

#include <cstring>
#include <vector>

namespace tolvane {
namespace {

constexpr int kLeastRowsBetweenChecks = 500;

// The bytes that repeat along each row of a plane.
std::vector<uint8_t> FillPattern(ImagePixelFormat format, LSize size, int plane, Argb color)
{
    const RgbToYuvMatrix& matrix = ChooseRgbToYuvMatrix(size, format == ImagePixelFormat::Yuvj420p);
    const uint8_t y = matrix.Y(RedOf(color), GreenOf(color), BlueOf(color));
    const uint8_t u = matrix.U(RedOf(color), GreenOf(color), BlueOf(color), 0);
    const uint8_t v = matrix.V(RedOf(color), GreenOf(color), BlueOf(color), 0);
    // Two neighbouring pixels share one U and one V, so the pattern covers a pair.
    if (format == ImagePixelFormat::Yuyv422)
        return {y, u, y, v};
    if (format == ImagePixelFormat::Nv12 && plane == 1)
        return {u, v};
    if (IsPlanarYuvFormat(format))
        return {plane == 0 ? y : plane == 1 ? u : v};

    std::vector<uint8_t> pattern(GetBytesPerPixel(format));
    // Without alpha, a colour whose red, green and blue are 0 is all zero bytes, which the new
    // vector already holds.
    if (HasAlphaChannel(format) || (color & ~kOpaqueBlack) != 0) {
        LImageBuffer pixel;
        // The one-pixel image borrows the bytes of the vector, so SetPixel packs the colour
        // straight into the pattern.
        pixel.AttachStore({format, 1, 1},
                          std::make_unique<LImageDecoderFrameStore>(ImagePlanePointers{pattern.data()}));
        pixel.SetPixel(0, 0, color);
    }
    return pattern;
}

TaskResult FillPlane(LTaskContext& task, ImagePlane plane, std::span<const uint8_t> pattern)
{
    // The row length must be a multiple of the pattern, or the last copy would run past the row.
    // It is: Yuyv422 of width 5 has 3 pairs, 12 bytes and so three patterns of 4.
    for (size_t x = 0; x < plane.rowBytes; x += pattern.size())
        std::copy(pattern.begin(), pattern.end(), plane.data + x);

    // A plane of 1080 rows is checked every 500 rows, at y = 499 and 999; one of 100000 rows every
    // 1000.
    const int interval = std::max(kLeastRowsBetweenChecks, plane.rows / 100);
    for (int y = 1; y < plane.rows; ++y) {
        if ((y + 1) % interval == 0 && task.IsCancelled())
            return TaskResult::Cancelled;
        std::memcpy(plane.Row(y), plane.data, plane.rowBytes);
    }
    return TaskResult::Done;
}

} // namespace

TaskResult LImageBuffer::FillColor(LTaskContext& task, Argb color)
{
    // A buffer that has only a format fails as well, because IsValid does not make the store.
    if (!IsValid())
        return TaskResult::Failed;
    for (int plane = 0; plane < m_format.GetPlaneCount(); ++plane) {
        if (plane > 0 && task.IsCancelled())
            return TaskResult::Cancelled;
        const std::vector<uint8_t> pattern = FillPattern(GetPixelFormat(), GetSize(), plane, color);
        if (const TaskResult result = FillPlane(task, GetWritablePlane(plane), pattern); result != TaskResult::Done)
            return result;
    }
    return TaskResult::Done;
}

void LImageBuffer::Fill(Argb color)
{
    // The result is dropped, so on a buffer without pixels the call does nothing.
    LSilentTaskContext task;
    FillColor(task, color);
}

} // namespace tolvane

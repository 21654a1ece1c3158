/*
 * Scales by copying, for each destination pixel, the source pixel under its centre. Byte offsets
 * of the columns are computed once per plane and reused for all its rows. Each plane uses its own
 * width and height, so planes of different sizes need no special case.
 */
#include "image/buffer/pixel_traits.h"
#include "image/buffer/scalers.h"

#include <vector>

namespace tolvane::pixel {
namespace {

size_t SourceUnderCentre(size_t position, size_t destinationSize, size_t sourceSize)
{
    // Doubling keeps the half-pixel centre in integers. From 2 pixels to 4, position 1 gives 6 / 8
    // = 0 and position 2 gives 10 / 8 = 1. The result stays below `sourceSize`.
    return (2 * position + 1) * sourceSize / (2 * destinationSize);
}

template <size_t kBytes>
void ScalePlane(ImagePlane to, ConstImagePlane from)
{
    std::vector<size_t> offsets(to.rowBytes / kBytes);
    for (size_t x = 0; x < offsets.size(); ++x)
        offsets[x] = SourceUnderCentre(x, offsets.size(), from.rowBytes / kBytes) * kBytes;

    for (int y = 0; y < to.rows; ++y) {
        const uint8_t* const row = from.Row(static_cast<int>(SourceUnderCentre(y, to.rows, from.rows)));
        uint8_t* out = to.Row(y);
        for (const size_t offset : offsets)
            out = std::copy_n(row + offset, kBytes, out);
    }
}

} // namespace

void ScaleImageNearest(LImageBuffer& destination, const LImageBuffer& source)
{
    WithPixelSize(GetBytesPerPixel(source.GetPixelFormat()), [&]<typename Size>(Size) {
        for (int plane = 0; plane < source.GetFormat().GetPlaneCount(); ++plane)
            ScalePlane<Size::value>(destination.GetWritablePlane(plane), source.GetPlane(plane));
    });
}

} // namespace tolvane::pixel

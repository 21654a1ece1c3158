// Repacking YUV, and moving it between limited and full range.
#include "image/buffer/converters.h"
#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"

namespace tolvane::pixel {
namespace {

// The count is in samples, not bytes: steps of 4 and 1 put samples 0, 1 and 2 at offsets 0, 4 and
// 8. The two ranges must not overlap.
template <size_t kToStep, size_t kFromStep>
void CopySamples(uint8_t* __restrict to, const uint8_t* __restrict from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i * kToStep] = from[i * kFromStep];
}

template <typename Map>
void MapPlane(LImageBuffer& destination, const LImageBuffer& source, int plane, Map map)
{
    const ImagePlane to = destination.GetWritablePlane(plane);
    const ConstImagePlane from = source.GetPlane(plane);
    RunVectorized([&] {
        // Rows are counted in the destination and bytes in the source, so both planes must have
        // the same dimensions.
        for (int y = 0; y < to.rows; ++y)
            std::transform(from.Row(y), from.Row(y) + from.rowBytes, to.Row(y), map);
    });
}

} // namespace

void ConvertYuv420ToYuyv(LImageBuffer& destination, const LImageBuffer& source)
{
    const ConstImagePlane u = source.GetPlane(1);
    const ConstImagePlane v = source.GetPlane(2);
    const size_t width = source.GetWidth();
    for (int y = 0; y < source.GetHeight(); ++y) {
        uint8_t* const row = destination.Row(y);
        // Two pixels share four bytes in the order Y U Y V: luma takes the even offsets, U takes
        // 1, 5, 9 and V takes 3, 7, 11.
        CopySamples<2, 1>(row, source.Row(y), width);
        // Each chroma row serves two rows of pixels: rows 4 and 5 both read chroma row 2.
        CopySamples<4, 1>(row + 1, u.Row(y / 2), u.rowBytes);
        CopySamples<4, 1>(row + 3, v.Row(y / 2), v.rowBytes);
        // An odd width leaves the second luma of the last pair unset, so it repeats the last real
        // one. At width 5, byte 10 takes byte 8.
        if (width % 2 != 0)
            row[2 * width] = row[2 * width - 2];
    }
}

// Each pair of rows takes the chroma of its upper one.
void ConvertYuyvToYuv420(LImageBuffer& destination, const LImageBuffer& source)
{
    const ImagePlane u = destination.GetWritablePlane(1);
    const ImagePlane v = destination.GetWritablePlane(2);
    for (int y = 0; y < source.GetHeight(); ++y) {
        CopySamples<1, 2>(destination.Row(y), source.Row(y), source.GetWidth());
        // With an odd height the last row has an even index, so it still delivers its chroma.
        if (y % 2 == 0) {
            CopySamples<1, 4>(u.Row(y / 2), source.Row(y) + 1, u.rowBytes);
            CopySamples<1, 4>(v.Row(y / 2), source.Row(y) + 3, v.rowBytes);
        }
    }
}

void ConvertYuv420ToYuvj420(LImageBuffer& destination, const LImageBuffer& source)
{
    // Stretches 16..235 to 0..255: 16 gives 512 >> 10 = 0 and 235 gives 261560 >> 10 = 255.
    // Samples outside the limited range would leave the byte, hence the clamp.
    MapPlane(destination, source, 0, [](int luma) { return ClampToByte((1192 * luma - 18560) >> 10); });
    for (const int plane : {1, 2})
        MapPlane(destination, source, plane, [](int chroma) { return ClampToByte((1161 * chroma - 17024) >> 10); });
}

void ConvertYuvj420ToYuv420(LImageBuffer& destination, const LImageBuffer& source)
{
    // The opposite way no clamp is needed: 0 gives 16 and 255 gives 241041 >> 10 = 235.
    MapPlane(destination, source, 0, [](int luma) { return (879 * luma + 16896) >> 10; });
    // Chroma 0 comes out as 16000 >> 10 = 15 and is lifted to 16; 128 stays 128, and 255 gives
    // 240.
    for (const int plane : {1, 2})
        MapPlane(destination, source, plane, [](int chroma) { return std::max(16, (903 * chroma + 16000) >> 10); });
}

void ConvertNv12ToYuv420(LImageBuffer& destination, const LImageBuffer& source)
{
    for (int y = 0; y < source.GetHeight(); ++y)
        std::memcpy(destination.Row(y), source.Row(y), source.GetWidth());

    const ConstImagePlane pairs = source.GetPlane(1);
    const ImagePlane u = destination.GetWritablePlane(1);
    const ImagePlane v = destination.GetWritablePlane(2);
    for (int y = 0; y < pairs.rows; ++y) {
        // U and V alternate in the second plane, so the same step of 2 fetches either, V starting
        // one byte later.
        CopySamples<1, 2>(u.Row(y), pairs.Row(y), u.rowBytes);
        CopySamples<1, 2>(v.Row(y), pairs.Row(y) + 1, v.rowBytes);
    }
}

} // namespace tolvane::pixel

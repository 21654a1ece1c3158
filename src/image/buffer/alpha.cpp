/*
 * Makes images opaque by mapping each pixel of plane 0 in place. FlattenAlpha works on a converted
 * Bgra copy and either mixes it with a background or fills in the alpha bits, while
 * PremultiplyImageAlpha keeps the pixel format and mixes with black. Both go through MapPixels,
 * which loads a pixel as Argb, maps it and stores it back.
 */
#include "image/buffer/alpha.h"

#include "image/buffer/convert.h"
#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"

namespace tolvane {
namespace {

template <typename Pixel, typename Map>
void MapPixels(LImageBuffer& image, Map map)
{
    const ImagePlane plane = image.GetWritablePlane(0);
    pixel::RunVectorized([plane, map] {
        for (int y = 0; y < plane.rows; ++y) {
            // The span must hold whole pixels, since the loop steps by kBytes and would read past
            // the end of a partial one.
            const std::span<uint8_t> row = plane.RowSpan(y);
            for (size_t at = 0; at < row.size(); at += Pixel::kBytes)
                Pixel::Store(&row[at], map(Pixel::Load(&row[at])));
        }
    });
}

Argb OverBackground(Argb color, Argb background)
{
    // Widens alpha to 16 bits: 255 becomes 65535. The 255 added in the mix makes the ends exact:
    // 255 over 0 at full alpha is (255 * 65535 + 255) >> 16 = 255, and alpha 0 leaves the
    // background as it is.
    const int weight = AlphaOf(color) * 257;
    const auto mix = [&](auto channel) {
        return channel(background) + (((channel(color) - channel(background)) * weight + 255) >> 16);
    };
    return MakeRgb(mix(RedOf), mix(GreenOf), mix(BlueOf));
}

Argb OverBlack(Argb color)
{
    // Red 200 at alpha 128 gives 25600 / 255 = 100. The largest product, 65025, is within the
    // range of DivideBy255.
    const int alpha = AlphaOf(color);
    return MakeRgb(DivideBy255(RedOf(color) * alpha), DivideBy255(GreenOf(color) * alpha),
                   DivideBy255(BlueOf(color) * alpha));
}

} // namespace

bool FlattenAlpha(const LImageBuffer& source, LImageBuffer& destination, std::optional<Argb> background)
{
    destination = ConvertImageTo(source, ImagePixelFormat::Bgra);
    if (background)
        MapPixels<pixel::Bgra>(destination, [under = *background](Argb color) { return OverBackground(color, under); });
    else
        MapPixels<pixel::Bgra>(destination, [](Argb color) { return color | kOpaqueBlack; });
    return destination.IsValid();
}

TaskResult PremultiplyImageAlpha(LImageBuffer& image)
{
    if (!image.IsValid() || image.GetPixelFormat() == ImagePixelFormat::Bits32)
        return TaskResult::Failed;
    // With no alpha there is nothing to mix, so the image stays untouched and counts as done.
    if (!HasAlphaChannel(image.GetPixelFormat()))
        return TaskResult::Done;
    if (!image.GetStore()->IsMovable())
        image = LImageBuffer(image);

    const auto overBlack = [](Argb color) { return OverBlack(color); };
    if (image.GetPixelFormat() == ImagePixelFormat::Argb1555)
        MapPixels<pixel::Argb1555<>>(image, overBlack);
    else // the order of the colours makes no difference
        MapPixels<pixel::Bgra>(image, overBlack);
    return image.IsValid() ? TaskResult::Done : TaskResult::Failed;
}

} // namespace tolvane

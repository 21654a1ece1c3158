/*
 * Stacks filters on a source until its frames have the target's size and pixel format. Pixels are
 * made square before the size is fitted, and premultiplying follows the scaling but precedes the
 * padding.
 */
#include "video/input/filters/filter_chain.h"

#include "video/input/filters/geometry_filters.h"
#include "video/input/filters/pixel_filters.h"

namespace tolvane {

LVideoSource BuildVideoFilterChain(const LVideoSource& source, const LImageFormat& target, FilterChainOptions options)
{
    LVideoSource chain = source;
    if (!options.keepPixelAspect && !chain.GetImageFormat().IsSquarePixel())
        chain = AddSquarePixelScaling(chain);

    if (!chain.GetImageFormat().SameSize(target)) {
        // The fitted size may fall short of the target in one direction, which the padding below
        // makes up for.
        const LSize fitted = FitPictureSize(chain.GetImageFormat().GetSize(), target.GetSize());
        chain = AddScaleFilter(chain, fitted.width, fitted.height);
    }
    if (options.premultiply)
        chain = AddPremultiplyFilter(chain);

    // Padding may have to leave the target's pixel format, so that is asked for once more.
    chain = AddCenterPadFilter(CreateFormatFilter(chain, target.pixelFormat), target.width, target.height);
    return chain.GetImageFormat().SamePixelFormat(target) ? chain : CreateFormatFilter(chain, target.pixelFormat);
}

} // namespace tolvane

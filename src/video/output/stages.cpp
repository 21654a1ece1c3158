/*
 * Turns a frame rate into a fraction small enough for MPEG's fields.
 */
#include "video/output/stages.h"

#include "codec/ffmpeg.h"

#include <cmath>

namespace tolvane {

LRational FrameRateToTimeBase(double frameRate)
{
    constexpr int kLargestTerm = 1'001'000;
    constexpr int kLargestDenominator = 65535;
    constexpr LRational kFallback{1, 30};
    // Negated so that NaN takes the fallback too.
    if (!(frameRate > 0))
        return kFallback;
    AVRational base = av_d2q(1 / frameRate, kLargestTerm);
    // Cuts the rate to hundredths: 29.97123 would become 100/2997.
    if (base.den > kLargestDenominator)
        base = av_d2q(100 / std::trunc(frameRate * 100), kLargestTerm);
    return base.num > 0 && base.den > 0 ? LRational{base.num, base.den} : kFallback;
}

} // namespace tolvane

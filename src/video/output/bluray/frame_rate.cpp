/*
 * Settles which of the four disc rates a clip is coded at. A source rate is first matched as a
 * whole multiple of a disc rate, then by taking the first rate that is high enough. The chosen
 * code is turned back into frames per second for the edit settings. Nothing is kept between calls.
 */
#include "video/output/bluray/frame_rate.h"

#include <cmath>

namespace tolvane {

BluRayFrameRate FitBluRayFrameRate(double frameRate)
{
    constexpr double kRoundingError = 0.005; // of a rate that was stored as a decimal, or measured
    constexpr int kMostFramesPerPicture = 8;
    constexpr BluRayFrameRate kRates[] = {BluRayFrameRate::Film, BluRayFrameRate::Cinema, BluRayFrameRate::Pal,
                                          BluRayFrameRate::Ntsc};
    // The tolerance grows with the multiple, as the error does. At a multiple of 2, 60 is 0.06
    // away from 59.94 with only 0.01 allowed, so it matches nothing here and ends at Ntsc below.
    for (int multiple = 1; multiple <= kMostFramesPerPicture; ++multiple) {
        for (const BluRayFrameRate code : kRates) {
            if (std::abs(frameRate - multiple * GetFramesPerSecond(code)) <= multiple * kRoundingError)
                return code;
        }
    }
    for (const BluRayFrameRate code : kRates) {
        if (frameRate <= GetFramesPerSecond(code) + kRoundingError)
            return code;
    }
    return BluRayFrameRate::Ntsc;
}

bool IsProgressive(BluRayFrameRate code)
{
    return code == BluRayFrameRate::Film || code == BluRayFrameRate::Cinema;
}

double GetFramesPerSecond(BluRayFrameRate code)
{
    switch (code) {
    case BluRayFrameRate::Film:
        return kFilmFrameRate;
    case BluRayFrameRate::Cinema:
        return kCinemaFrameRate;
    case BluRayFrameRate::Pal:
        return kPalFrameRate;
    case BluRayFrameRate::Ntsc:
        return kNtscFrameRate;
    default:
        return 0;
    }
}

void ResolveBluRayFrameRate(double sourceRate, LVideoOutputSettings& settings)
{
    if (settings.m2ts.frameRate == BluRayFrameRate::Automatic)
        settings.m2ts.frameRate = FitBluRayFrameRate(sourceRate);
    // A code without a rate gives 0 and leaves the edit block as it was.
    if (const double rate = GetFramesPerSecond(settings.m2ts.frameRate); rate > 0)
        settings.edit.frameRate = rate;
}

} // namespace tolvane

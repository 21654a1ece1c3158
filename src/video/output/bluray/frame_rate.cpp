#include "video/output/bluray/frame_rate.h"

namespace tolvane {

BluRayFrameRate FitBluRayFrameRate(double frameRate)
{
    constexpr double kRoundingError = 0.005; // of a rate that was stored as a decimal, or measured
    if (frameRate > kPalFrameRate + kRoundingError)
        return BluRayFrameRate::Ntsc;
    return frameRate > kFilmFrameRate + kRoundingError ? BluRayFrameRate::Pal : BluRayFrameRate::Film;
}

double GetFramesPerSecond(BluRayFrameRate code)
{
    switch (code) {
    case BluRayFrameRate::Film:
        return kFilmFrameRate;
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
    if (const double rate = GetFramesPerSecond(settings.m2ts.frameRate); rate > 0)
        settings.edit.frameRate = rate;
}

} // namespace tolvane

/*
 * Gives the burn dialog its list of speeds and their text, both in tenths of 1x, so that 24 stands
 * for 2.4x. A burner's own speeds count only if its disc suits the compilation and it reports a
 * speed above zero.
 */
#include "app/dialogs/write_speeds.h"

#include "base/format.h"

namespace tolvane {
namespace {

std::vector<int> ListUsualSpeeds(MediaClass mediaClass)
{
    if (mediaClass == MediaClass::Cd)
        return {520, 400, 320, 240, 200, 160, 120, 100, 80, 60, 40, 20, 10};
    if (mediaClass == MediaClass::Dvd)
        return {160, 80, 40, 24, 20, 10};
    // Each class other than CD and DVD gets this list.
    return {80, 60, 40, 20, 10};
}

} // namespace

std::vector<int> ListWriteSpeeds(const Burner* burner, CompilationType type)
{
    if (!burner || !IsMediaCompatible(burner->mediaType, type) || burner->MaxWriteSpeed() == 0)
        return ListUsualSpeeds(GetCompilationMediaClass(type));

    // Drives count 1x as a little less than our unit: 176.4 kB/s on a CD, which at 48x is 29 kB/s short.
    constexpr int kRoundingSlack = 30;
    const int unit = GetSpeedUnit(GetMediaTypeClass(burner->mediaType));
    std::vector<int> speeds;
    for (const int kilobytesPerSecond : burner->writeSpeeds) {
        const int tenths = (kilobytesPerSecond + kRoundingSlack) / unit * 10;
        // Speeds below 1x come out as 0 and are dropped. Only neighbours are compared, so the
        // burner's list must be in order for equal speeds to merge.
        if (tenths > 0 && (speeds.empty() || speeds.back() != tenths))
            speeds.push_back(tenths);
    }
    return speeds;
}

std::string FormatWriteSpeed(int tenths)
{
    // A decimal is shown only where there is one: 24 gives "2.4x" and 160 "16x". The width of 2
    // pads 80 to " 8x".
    return tenths % 10 != 0 ? FormatString("%2.1fx", tenths / 10.0) : FormatString("%2.0fx", tenths / 10.0);
}

} // namespace tolvane

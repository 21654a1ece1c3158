/*
 * Splits milliseconds into hours, minutes and seconds; the public functions differ only in the
 * rounding they add and the fraction they show.
 */
#include "base/time_text.h"

#include "base/format.h"

namespace tolvane {
namespace {

uint64_t Magnitude(int64_t value)
{
    // Negating as unsigned stays defined for INT64_MIN, whose magnitude int64_t cannot hold.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// `format` may go on to show the fraction, in units of `fractionUnit` milliseconds.
std::string FormatTime(int64_t milliseconds, uint64_t rounding, std::string_view format, uint64_t fractionUnit = 1)
{
    // Rounding the magnitude takes halves away from zero: -1500 with 500 gives 2000, shown as
    // -0:00:02.
    const uint64_t time = Magnitude(milliseconds) + rounding;
    const uint64_t seconds = time / 1000;
    return FormatString(format, milliseconds < 0 ? "-" : "", seconds / 3600, seconds / 60 % 60, seconds % 60,
                        time % 1000 / fractionUnit);
}

} // namespace

std::string FormatTimeHms(int64_t milliseconds)
{
    return FormatTime(milliseconds, 0, "%s%d:%02d:%02d");
}

std::string FormatTimeHmsRounded(int64_t milliseconds)
{
    return FormatTime(milliseconds, 500, "%s%d:%02d:%02d");
}

std::string FormatTimeHmsTenths(int64_t milliseconds)
{
    // Added before the split, the 50 can carry into the seconds: 1950 gives 0:00:02.0.
    return FormatTime(milliseconds, 50, "%s%d:%02d:%02d.%d", 100);
}

std::string FormatTimeHmsMillis(int64_t milliseconds)
{
    return FormatTime(milliseconds, 0, "%s%d:%02d:%02d.%03d");
}

} // namespace tolvane

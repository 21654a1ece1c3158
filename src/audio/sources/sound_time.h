// Between frames and milliseconds. Both truncate, never overflow on the way, and give 0 for a rate of 0 or less.
#pragma once

#include <cstdint>

namespace tolvane {

using LSoundTime = int64_t; // milliseconds

constexpr LSoundTime FramesToMilliseconds(int64_t frames, int rate)
{
    return rate <= 0 ? 0 : frames / rate * 1000 + frames % rate * 1000 / rate;
}

constexpr int64_t MillisecondsToFrames(LSoundTime milliseconds, int rate)
{
    return rate <= 0 ? 0 : milliseconds / 1000 * rate + milliseconds % 1000 * rate / 1000;
}

} // namespace tolvane

/*
 * Measures time on the steady clock, which setting the system time does not move, and builds
 * deadlines on it.
 */
#include "base/clock.h"

#include "base/rational.h"

#include <algorithm>
#include <chrono>

namespace tolvane {

int64_t GetTimeMilliseconds()
{
    return GetTimeMicroseconds() / 1000;
}

int64_t GetTimeMicroseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

Deadline::Deadline(int timeoutMs)
{
    if (timeoutMs >= 0)
        m_endMicroseconds = GetTimeMicroseconds() + int64_t{timeoutMs} * 1000;
}

int Deadline::RemainingMs() const
{
    if (!m_endMicroseconds)
        return -1;
    // Rounded up, so 1 microsecond left gives 1 ms, and 0 means the deadline has passed.
    return int(DivideRoundingUp(std::max<int64_t>(*m_endMicroseconds - GetTimeMicroseconds(), 0), 1000));
}

int Deadline::RemainingMs(int limitMs) const
{
    // Without this test, the -1 for no deadline would win the minimum.
    return m_endMicroseconds ? std::min(RemainingMs(), limitMs) : limitMs;
}

} // namespace tolvane

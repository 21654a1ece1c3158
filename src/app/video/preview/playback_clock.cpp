/*
 * Reads a time by adding the milliseconds since it was set, up to a limit; the lock keeps the
 * three values together.
 */
#include "app/video/preview/playback_clock.h"

#include "base/clock.h"

#include <algorithm>

namespace tolvane {

int64_t PlaybackClock::Now() const
{
    const std::lock_guard lock(m_mutex);
    // Set to 5000 with a limit of 100, it gives 5040 after 40 ms and stays at 5100 from 100 ms on.
    return m_time + std::min(GetTimeMilliseconds() - m_setAt, m_maxAdvance);
}

void PlaybackClock::Set(int64_t time, int64_t maxAdvance)
{
    const std::lock_guard lock(m_mutex);
    m_time = time;
    m_setAt = GetTimeMilliseconds();
    m_maxAdvance = maxAdvance;
}

} // namespace tolvane

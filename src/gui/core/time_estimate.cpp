/*
 * Estimates the time left from the average pace so far, after filtering out calls that come too
 * soon, bring no change or fall within the skip count.
 */
#include "gui/core/time_estimate.h"

#include "base/format.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr int64_t kLeastIntervalMs = 100;
constexpr int kUpdatesSkipped = 5;
constexpr int64_t kLeastRiseSeconds = 10;

} // namespace

std::optional<std::string> TimeEstimate::Update(double fraction, int64_t nowMs)
{
    fraction = fraction > 0 ? std::min(fraction, 1.0) : 0;
    if (fraction == m_lastFraction || (m_lastUpdateMs && nowMs - *m_lastUpdateMs < kLeastIntervalMs))
        return {};
    m_lastUpdateMs = nowMs;
    m_lastFraction = fraction;

    const int percent = static_cast<int>(100 * fraction);
    if (percent == 0)
        m_startMs = nowMs;
    const int64_t elapsedSeconds = (nowMs - m_startMs) / 1000;
    if (elapsedSeconds <= 0 || m_skipped < kUpdatesSkipped) {
        ++m_skipped;
        return {};
    }
    m_skipped = 0;

    // With 30 s gone at 0.25, 30 * (4 - 1) gives 90 s. The fraction cannot be 0 here, because
    // below one percent the start moves to now and no time has elapsed.
    auto seconds = static_cast<int64_t>(static_cast<double>(elapsedSeconds) * (1 / fraction - 1));
    // After 90 s was shown, 95 stays 90, but 100 is shown.
    if (m_shownSeconds && seconds > *m_shownSeconds && seconds < *m_shownSeconds + kLeastRiseSeconds)
        seconds = *m_shownSeconds;
    if (seconds > 0)
        m_shownSeconds = seconds;
    return FormatString("%d%% Complete, Estimated Time Remaining: %.2d:%.2d:%.2d", percent, seconds / 3600,
                        seconds / 60 % 60, seconds % 60);
}

} // namespace tolvane

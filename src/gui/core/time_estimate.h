// The "time remaining" line of a job: updated seldom enough to be read, and never creeping upwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

class TimeEstimate {
public:
    // Times are from a monotonic clock.
    explicit TimeEstimate(int64_t nowMs) : m_startMs(nowMs) {}

    // The new text, when it is time to show one.
    std::optional<std::string> Update(double fraction, int64_t nowMs);

private:
    int64_t m_startMs;
    std::optional<int64_t> m_lastUpdateMs;
    std::optional<int64_t> m_shownSeconds;
    double m_lastFraction = 0;
    int m_skipped = 0;
};

} // namespace tolvane

// A clock for measuring how long things take, and time-outs on it.
#pragma once

#include <cstdint>
#include <optional>

namespace tolvane {

// A clock that never jumps; only differences have a meaning.
int64_t GetTimeMilliseconds();
int64_t GetTimeMicroseconds();

// The time that is left of a time-out; -1 means for ever.
class Deadline {
public:
    explicit Deadline(int timeoutMs);

    bool HasPassed() const { return RemainingMs() == 0; }
    int RemainingMs() const;

    // The remaining time, but no more than `limitMs`.
    int RemainingMs(int limitMs) const;

private:
    std::optional<int64_t> m_endMicroseconds;
};

} // namespace tolvane

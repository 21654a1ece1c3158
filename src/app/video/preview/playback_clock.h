// The time of a video that is playing. The main thread sets it, and any thread reads it.
#pragma once

#include <cstdint>
#include <mutex>

namespace tolvane {

class PlaybackClock {
public:
    int64_t Now() const;

    // Stands at that time.
    void Hold(int64_t time) { Set(time, 0); }

    // Runs on from that time, at the pace of the wall clock.
    void Run(int64_t time) { Set(time, INT32_MAX); }

    // Runs on for a moment only, until the sound reports again: pictures wait for sound that has stalled.
    void Follow(int64_t soundTime) { Set(soundTime, kMaxLeadMs); }

private:
    static constexpr int64_t kMaxLeadMs = 100;

    void Set(int64_t time, int64_t maxAdvance);

    mutable std::mutex m_mutex;
    int64_t m_time = 0;
    int64_t m_setAt = 0;
    int64_t m_maxAdvance = 0;
};

} // namespace tolvane

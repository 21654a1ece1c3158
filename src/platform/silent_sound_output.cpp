/*
 * Stands in for a sound device by turning elapsed time into frames, asking the render callback for
 * them and dropping the result. A thread does this at every tick, and SetPaused and PlayedFrames
 * catch up as well, all under one mutex. The render callback runs with that mutex held, so it must
 * not call back into an output's locking methods.
 */
#include "base/clock.h"
#include "base/thread.h"
#include "platform/sound_output.h"

#include <algorithm>
#include <vector>

namespace tolvane {
namespace {

constexpr int kTickMs = 20;
constexpr int64_t kBufferFrames = 4096;
constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

// Takes frames as fast as a device would, and drops them.
class SilentOutput final : public SoundOutput {
public:
    SilentOutput(int sampleRate, int channels, Render render)
        : m_sampleRate(sampleRate), m_channels(channels), m_render(std::move(render)),
          m_buffer(kBufferFrames * channels)
    {
        m_thread.Start([this](LThread& thread) {
            while (!thread.WaitForStop(kTickMs))
                PlayedFrames();
        });
    }

    void SetPaused(bool paused) override
    {
        const std::scoped_lock lock(m_mutex);
        // Time up to now is settled under the old state; restarting the clock then keeps a pause
        // from counting as playing time.
        CatchUp();
        m_paused = paused;
        RestartClock();
    }

    void Wake() override {}

    void Flush() override
    {
        const std::scoped_lock lock(m_mutex);
        m_played = 0;
        RestartClock();
    }

    int64_t PlayedFrames() override
    {
        const std::scoped_lock lock(m_mutex);
        CatchUp();
        return m_played;
    }

    bool Drain() override { return true; }
    bool HasFailed() override { return false; }

private:
    void RestartClock()
    {
        m_clockStart = GetTimeMicroseconds();
        m_playedAtClockStart = m_played;
    }

    void CatchUp()
    {
        const int64_t elapsed = GetTimeMicroseconds() - m_clockStart;
        // At 44,100 Hz, 20,000 microseconds make 882 frames due. Counting from the clock's start
        // rather than from the last tick keeps rounding errors from adding up.
        const int64_t due = m_playedAtClockStart + elapsed * m_sampleRate / kMicrosecondsPerSecond;
        while (!m_paused && m_played < due) {
            const size_t wanted = std::min(due - m_played, kBufferFrames);
            const size_t rendered = m_render(std::span(m_buffer).first(wanted * m_channels));
            m_played += static_cast<int64_t>(rendered);
            // The source has run dry. Restarting the clock drops the missed time, so frames that
            // come later are not rushed through to make up for it.
            if (rendered < wanted)
                return RestartClock();
        }
    }

    int m_sampleRate;
    int m_channels;
    Render m_render;
    std::mutex m_mutex;
    std::vector<int32_t> m_buffer;
    bool m_paused = true;
    int64_t m_played = 0;
    int64_t m_playedAtClockStart = 0;
    int64_t m_clockStart = GetTimeMicroseconds();
    // Declared last, so that it is destroyed first, while the mutex and the buffer its loop uses
    // still exist.
    LThread m_thread{"SilentOutput"};
};

} // namespace

std::unique_ptr<SoundOutput> OpenSilentSoundOutput(int sampleRate, int channels, SoundOutput::Render render)
{
    return std::make_unique<SilentOutput>(sampleRate, channels, std::move(render));
}

} // namespace tolvane

// The frames between the thread that reads a source and the one that renders. One writer, one reader, no lock.
#pragma once

#include "audio/sources/sound_source.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <vector>

namespace tolvane {

class LSoundRingBuffer {
public:
    explicit LSoundRingBuffer(int channels)
        : m_channels(channels), m_capacity(kCapacitySamples / channels), m_samples(m_capacity * channels)
    {}

    int64_t Capacity() const { return m_capacity; }
    int64_t BufferedFrames() const { return m_written - m_read; }
    int64_t FreeFrames() const { return m_capacity - BufferedFrames(); }

    // The writer's side. Takes up to that many frames: no more than fit in one piece.
    void WriteFromSource(LSoundSourceBase& source, int64_t frames)
    {
        const int64_t at = m_written % m_capacity;
        frames = std::min({frames, FreeFrames(), m_capacity - at});
        source.Read(&m_samples[at * m_channels], frames);
        m_written += frames;
    }

    // The reader's side: the oldest frames, as many of those asked for as lie in one piece. They stay until consumed.
    std::span<const float> Peek(int64_t frames) const
    {
        const int64_t at = m_read % m_capacity;
        frames = std::min({frames, BufferedFrames(), m_capacity - at});
        return std::span(m_samples).subspan(at * m_channels, frames * m_channels);
    }

    void Consume(int64_t frames) { m_read += frames; }

private:
    static constexpr int64_t kCapacitySamples = 0x40000; // 3 s of CD sound

    int m_channels;
    int64_t m_capacity;
    std::vector<float> m_samples;
    std::atomic<int64_t> m_written = 0;
    std::atomic<int64_t> m_read = 0;
};

} // namespace tolvane

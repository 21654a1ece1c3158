/*
 * Moves sound from the player's thread to the output and works out which frame is heard. Fill puts
 * source frames into the ring and wakes the device, whose Render callback takes them out, converts
 * them to 32-bit integers and measures them. Render holds the mutex while it reads the ring and
 * updates the meters, so Flush and GetLevels take it too.
 */
#include "audio/playback/player_output.h"

#include "audio/sources/sample_conversion.h"

#include <cmath>

namespace tolvane {
namespace {

// A full-scale sine wave has a mean square of one half.
int8_t ToDecibels(double meanSquare)
{
    // Written this way round, the test also catches NaN, which the clamp would let through to the
    // cast.
    if (!(meanSquare > 0))
        return kSilentLevel;
    return static_cast<int8_t>(std::clamp<double>(std::round(10 * std::log10(2 * meanSquare)), kSilentLevel, INT8_MAX));
}

} // namespace

LSoundPlayerOutput::LSoundPlayerOutput(const LSoundSourceBase& source)
    : m_channels(source.GetChannels()), m_reportFrames(std::max(1, source.GetSampleRate() / kPlayerReportsPerSecond)),
      m_firstFrame(source.GetPosition()), m_ring(m_channels), m_squareSums(m_channels),
      m_levels(m_channels, kSilentLevel),
      m_device(SoundOutput::Open(source.GetSampleRate(), m_channels,
                                 [this](std::span<int32_t> buffer) { return Render(buffer); }))
{}

void LSoundPlayerOutput::Fill(LSoundSourceBase& source, int64_t maxFrames)
{
    m_ring.WriteFromSource(source, std::min(maxFrames, kSoundBlockFrames));
    m_device->Wake();

    // If the query leaves the offset as it is, the correction is 0. With 1000 frames buffered, an
    // answer of -1200 makes it -200.
    const int64_t buffered = m_ring.BufferedFrames();
    int64_t offset = -buffered;
    source.Query(SoundQuery::PlayedOffset, offset);
    m_sourceCorrection = offset + buffered;
}

void LSoundPlayerOutput::Flush(int64_t newPosition)
{
    {
        const std::scoped_lock lock(m_renderMutex);
        m_ring.Consume(m_ring.BufferedFrames());
    }
    m_device->Flush();
    m_firstFrame = newPosition;
    m_sourceCorrection = 0;
}

int64_t LSoundPlayerOutput::GetPlayedPosition() const
{
    return std::max<int64_t>(0, m_firstFrame + m_device->PlayedFrames() + m_sourceCorrection);
}

SoundLevels LSoundPlayerOutput::GetLevels() const
{
    const std::scoped_lock lock(m_renderMutex);
    return m_levels;
}

size_t LSoundPlayerOutput::Render(std::span<int32_t> buffer)
{
    const std::scoped_lock lock(m_renderMutex);
    size_t filled = 0;
    // A second piece follows where the ring wraps: of 1024 frames wanted with 300 left before its
    // end, Peek gives 300, then up to 724. Once the buffer is full, Peek is asked for 0 frames,
    // which ends the loop.
    for (;;) {
        const std::span<const float> samples = m_ring.Peek(static_cast<int64_t>(buffer.size() - filled) / m_channels);
        if (samples.empty())
            return filled / m_channels;
        FloatToInt32Samples(buffer.data() + filled, samples.data(), samples.size());
        Measure(samples);
        m_ring.Consume(std::ssize(samples) / m_channels);
        filled += samples.size();
    }
}

void LSoundPlayerOutput::Measure(std::span<const float> samples)
{
    const int64_t frames = std::ssize(samples) / m_channels;
    // The mean times the frames gives back the sum, so that blocks of unequal length weigh by
    // their length.
    for (int channel = 0; channel < m_channels; ++channel)
        m_squareSums[channel] +=
            ChannelMeanSquare(channel, samples.data(), frames, m_channels) * static_cast<double>(frames);
    m_measuredFrames += frames;
    if (m_measuredFrames < m_reportFrames)
        return;

    for (int channel = 0; channel < m_channels; ++channel)
        m_levels[channel] = ToDecibels(std::exchange(m_squareSums[channel], 0) / static_cast<double>(m_measuredFrames));
    m_measuredFrames = 0;
}

} // namespace tolvane

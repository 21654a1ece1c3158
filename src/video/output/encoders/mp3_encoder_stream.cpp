/*
 * Encodes a sound track with LAME and cuts its byte stream into packets of one frame each.
 * WriteSamples and EndOfInput append whatever LAME returns to m_encoded, and ReceivePacket takes
 * whole frames off its front. An empty m_lame is the failed state.
 */
#include "video/output/encoders/mp3_encoder_stream.h"

namespace tolvane {
namespace {

constexpr int kSampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kLeastMpeg1SampleRate = 32000;
constexpr int kLeastMpeg2SampleRate = 16000;
constexpr int kMostMpeg25BitRate = 64; // LAME goes no higher below 16 kHz
constexpr size_t kFrameHeaderBytes = 4;

} // namespace

void LMp3EncoderStream::FitParams(AudioStreamParams& params)
{
    params.channels = std::min(params.channels, 2);
    // The sample rate is settled first, because it decides which bit rates are allowed: at 12000
    // Hz, 128 kbit/s comes down to 64.
    params.sampleRate = NearestOf(kSampleRates, params.sampleRate);
    const int bitRate = NearestOf(kMp3BitRates, params.bitRate);
    if (params.sampleRate >= kLeastMpeg1SampleRate)
        params.bitRate = std::max(bitRate, kLeastMpeg1BitRate);
    else
        params.bitRate =
            std::min(bitRate, params.sampleRate >= kLeastMpeg2SampleRate ? kMostMpeg2BitRate : kMostMpeg25BitRate);
}

LMp3EncoderStream::LMp3EncoderStream(const AudioStreamParams& params, Mp3EncoderSettings settings) : m_params(params)
{
    // Set whatever the caller chose, since ReceivePacket works out frame sizes from a constant bit
    // rate.
    settings.constantBitRate = true;
    settings.highQuality = true;
    settings.cbrBitRate = params.bitRate;
    settings.channelMode = params.channels == 1 ? Mp3ChannelMode::Mono : Mp3ChannelMode::Joint;
    m_lame = LMp3Encoder::Create(settings, params.sampleRate, params.channels, LMp3Encoder::Output::Stream);
}

bool LMp3EncoderStream::WriteSamples(const float* samples, int64_t frames)
{
    return m_lame && Keep(m_lame->Encode(samples, frames));
}

bool LMp3EncoderStream::EndOfInput()
{
    return m_lame && Keep(m_lame->Flush());
}

bool LMp3EncoderStream::Keep(std::optional<ByteSpan> encoded)
{
    if (encoded)
        m_encoded.insert(m_encoded.end(), encoded->begin(), encoded->end());
    else
        m_lame.reset();
    return !IsFailed();
}

// At a constant bit rate, frames differ in size only by their padding byte (ISO/IEC 11172-3, 2.4.3.1).
bool LMp3EncoderStream::ReceivePacket(LMediaPacket& packet)
{
    if (!m_lame || m_encoded.size() < kFrameHeaderBytes)
        return false;
    const int padding = m_encoded[2] >> 1 & 1;
    // For 1152 samples at 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100, rounded down to
    // 417, or 418 with padding.
    const int size = m_lame->FrameSamples() / 8 * m_params.bitRate * 1000 / m_params.sampleRate + padding;
    if (std::ssize(m_encoded) < size)
        return false;

    packet.data.assign(m_encoded.begin(), m_encoded.begin() + size);
    // Leaves the next frame's header at the front, where the padding bit is read.
    m_encoded.erase(m_encoded.begin(), m_encoded.begin() + size);
    packet.SetSoundTime(m_nextTime, m_lame->FrameSamples(), m_params.sampleRate);
    m_nextTime += packet.duration;
    return true;
}

} // namespace tolvane

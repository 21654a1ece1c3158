/*
 * Feeds float samples to an encoder process as 16-bit ones and stamps the frames that come back as
 * packets. EndOfInput closes the process's input and switches reading from TryReadFrame to
 * ReadFrame for the frames still to come. Packet times are a running sum of the durations of the
 * frames received, so they start at 0 whatever the input's own times.
 */
#include "video/output/encoders/program_encoder_stream.h"

#include "audio/codec_programs/codec_formats.h"
#include "audio/sources/sample_conversion.h"

namespace tolvane {
namespace {

constexpr double kMostAacBitsPerSample = 4.5;

} // namespace

// m_process must stay declared before m_config, which is read through it: the argument has been
// moved from by then.
LProgramEncoderStream::LProgramEncoderStream(std::unique_ptr<LEncoderPipeProcess> process,
                                             const AudioStreamParams& params)
    : m_process(std::move(process)), m_params(params),
      m_config(params.configInContainer ? m_process->GetConfig() : LByteBuffer())
{}

bool LProgramEncoderStream::WriteSamples(const float* samples, int64_t frames)
{
    m_samples.resize(size_t(frames * m_params.channels));
    FloatToInt16Samples(m_samples.data(), samples, m_samples.size());
    return m_process->Write(m_samples);
}

bool LProgramEncoderStream::EndOfInput()
{
    m_inputEnded = true;
    return m_process->Close();
}

bool LProgramEncoderStream::ReceivePacket(LMediaPacket& packet)
{
    packet.data = m_inputEnded ? m_process->ReadFrame() : m_process->TryReadFrame();
    if (packet.data.empty())
        return false;
    packet.SetSoundTime(m_nextTime, m_process->FrameSamples(), m_params.sampleRate);
    m_nextTime += packet.duration;
    return true;
}

void LAacEncoderStream::FitParams(AudioStreamParams& params)
{
    params.sampleRate = NearestAacSampleRate(params.sampleRate);
    params.channels = AacChannelConfiguration(params.channels);
    // The cap needs the rate and channels already fitted: 44100 Hz in stereo allows 396.9, cut to
    // 396 kbit/s.
    params.bitRate = std::min(params.bitRate, int(params.sampleRate * params.channels * kMostAacBitsPerSample / 1000));
}

LAacEncoderStream::LAacEncoderStream(const AudioStreamParams& params)
    : LProgramEncoderStream(std::make_unique<LAacEncoderProcess>(params.sampleRate, params.channels, params.bitRate,
                                                                 params.configInContainer),
                            params)
{}

} // namespace tolvane

/*
 * Gives the uncompressed sound of a track as float samples. The format is chosen from the track's
 * audio description, and without one the result is a null source. Decode seeks when a call does
 * not start where the last one ended, then reads packets until one ends after the wanted frame. It
 * answers from that packet, or with silence if the packet starts later, so a call may return fewer
 * frames than asked for.
 */
#include "video/input/mp4/mp4_sound_source.h"

#include "audio/sources/sample_conversion.h"
#include "audio/sources/sound_time.h"

namespace tolvane {
namespace {

// Once the sound is running, a smaller gap before a packet is taken for rounding.
constexpr int64_t kToleranceMs = 61;

std::optional<PcmFormat> SelectAudioDecoder(const Mp4AudioInfo& audio)
{
    using enum PcmFormat;
    // This also refuses sound without channels or with fewer than 8 bits, so that ReadPacket never
    // divides by 0.
    if (audio.GetBytesPerFrame() == 0)
        return std::nullopt;
    if (audio.codec == Mp4AudioCodec::ULaw)
        return ULaw;
    if (audio.codec == Mp4AudioCodec::ALaw)
        return ALaw;

    const auto ordered = [&](PcmFormat big, PcmFormat little) { return audio.isBigEndian ? big : little; };
    switch (audio.bitsPerSample) {
    case 8:
        return audio.isSigned ? S8 : U8;
    case 16:
        return ordered(S16Be, S16Le);
    case 24:
        return ordered(S24Be, S24Le);
    case 32:
        return audio.isFloat ? ordered(Float32Be, Float32Le) : ordered(S32Be, S32Le);
    case 64:
        return audio.isFloat ? std::optional(ordered(Float64Be, Float64Le)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

class LMp4SoundSource final : public LDecodingSource {
public:
    // The base is set up while `reader` still holds the object. m_bytesPerFrame is declared after
    // m_reader and must ask that, as `reader` is empty by then. The packet read for the length
    // stays in place for the first Decode.
    LMp4SoundSource(std::unique_ptr<LMp4Reader> reader, PcmFormat format)
        : LDecodingSource(reader->GetAudio().sampleRate, reader->GetAudio().channels, MaxAmplitudeOf(format)),
          m_reader(std::move(reader)), m_format(format), m_bytesPerFrame(m_reader->GetAudio().GetBytesPerFrame())
    {
        // An edit may delay the track, which then ends later too.
        m_length = m_reader->GetAudioLength() + (ReadPacket() ? m_packetStart : 0);
    }

    int64_t GetLength() const override { return m_length; }

private:
    int64_t Decode(int64_t first, float* out, int64_t frames) override
    {
        // Emptying the packet makes ReadPacket take the next time stamp as it is, instead of
        // joining the packet to sound from before the seek.
        if (first != m_expected) {
            m_reader->SeekAudio(first);
            m_packet.data.clear();
            m_packetStart = m_packetEnd = 0;
        }
        while (m_packetEnd <= first)
            if (!ReadPacket())
                return 0;

        const bool inGap = first < m_packetStart;
        // One call gives either silence or sound. For a packet from 1000 to 1500, a request for
        // 512 frames at 900 gives 100 silent ones, and the next at 1000 gives 500 of sound.
        const int64_t count = std::min(frames, (inGap ? m_packetStart : m_packetEnd) - first);
        if (inGap)
            std::fill_n(out, count * GetChannels(), 0.0f);
        else
            PcmToFloatSamples(m_format, out, &m_packet.data[(first - m_packetStart) * m_bytesPerFrame],
                              count * GetChannels());
        m_expected = first + count;
        return count;
    }

    bool ReadPacket()
    {
        // This must be noted before the read replaces the packet.
        const bool running = !m_packet.data.empty();
        if (!m_reader->ReadPacket(m_packet))
            return false;
        // The cap leaves room to add the packet's length without overflow.
        const int64_t stamped = std::min(Rescale(m_packet.pts, GetSampleRate(), m_packet.timeBaseDen), INT64_MAX / 4);
        // At 48000 Hz the tolerance is 2928 frames: a stamp 2000 frames after the last end is
        // joined on, one 5000 after leaves a gap. A stamp before the last end is joined on as
        // well.
        const bool followsOn = running && stamped - m_packetEnd <= MillisecondsToFrames(kToleranceMs, GetSampleRate());
        m_packetStart = followsOn ? m_packetEnd : stamped;
        m_packetEnd = m_packetStart + int64_t(m_packet.data.size() / m_bytesPerFrame);
        return true;
    }

    std::unique_ptr<LMp4Reader> m_reader;
    PcmFormat m_format;
    uint32_t m_bytesPerFrame;
    int64_t m_length = 0;
    int64_t m_expected = 0;

    LMediaPacket m_packet;
    int64_t m_packetStart = 0; // in frames
    int64_t m_packetEnd = 0;
};

} // namespace

LSoundSource CreateMp4SoundSource(std::unique_ptr<LMp4Reader> reader)
{
    const std::optional<PcmFormat> format = SelectAudioDecoder(reader->GetAudio());
    if (!format)
        return LSoundSource::MakeNull(SoundState::UnsupportedCodec);
    return LSoundSource::Make<LMp4SoundSource>(std::move(reader), *format);
}

} // namespace tolvane

// Audio encoding by libavcodec. Packet times count samples from 0; the last frame is padded with silence. The first
// packet is stamped 0, and the encoder's delay is left to the container, unless the encoder is told otherwise.
#pragma once

#include "video/output/stages.h"

namespace tolvane {

class CodecContext;

class LLibavAudioEncoder : public LAudioEncoder {
public:
    LLibavAudioEncoder();
    ~LLibavAudioEncoder() override;

    // A context for a constant bit rate that is not open yet. False without the encoder.
    static CodecContext MakeContext(const AudioStreamParams& params);

    // At a constant bit rate.
    bool Open(const AudioStreamParams& params);
    // With a context that is set up and open. The samples are converted to its sample format.
    bool Open(CodecContext context);

    bool WriteSamples(const float* samples, int64_t frames) override;
    bool EndOfInput() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_failed; }
    ByteSpan GetConfig() const override;

protected:
    // Each packet is then stamped with the time at which its decoded sound starts. The encoder's delay lies before 0,
    // so that the first sample of the input plays at 0: for containers that know no delay and whose times can start
    // below 0.
    void PlaceDelayBeforeZero() { m_delayBeforeZero = true; }

private:
    struct Codec;

    bool SendFrame();

    std::unique_ptr<Codec> m_codec;
    std::vector<float> m_samples;
    size_t m_samplesTaken = 0;
    int64_t m_framesSent = 0;
    bool m_inputEnded = false;
    bool m_failed = false;
    bool m_delayBeforeZero = false;
};

// For DVD titles and transport streams, which keep no delay: its packets come before 0 by the encoder's delay.
class LAc3Encoder final : public LLibavAudioEncoder {
public:
    bool Open(int sampleRate, int channels, int kilobitsPerSecond)
    {
        PlaceDelayBeforeZero();
        return LLibavAudioEncoder::Open({CodecId::Ac3, sampleRate, channels, kilobitsPerSecond});
    }
};

} // namespace tolvane

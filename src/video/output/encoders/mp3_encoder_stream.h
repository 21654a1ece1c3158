// The MP3 sound track of a movie, by LAME, at a constant bit rate. Every packet is one frame.
#pragma once

#include "audio/encoders/mp3_encoder.h"
#include "video/output/stages.h"

namespace tolvane {

class LMp3EncoderStream final : public LAudioEncoder {
public:
    // Moves the sample rate, the channels and the bit rate to the nearest that MP3 has.
    static void FitParams(AudioStreamParams& params);

    // The settings give what the parameters, which must fit, leave open.
    explicit LMp3EncoderStream(const AudioStreamParams& params, Mp3EncoderSettings settings = {});

    bool WriteSamples(const float* samples, int64_t frames) override;
    bool EndOfInput() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return !m_lame; }

private:
    bool Keep(std::optional<ByteSpan> encoded);

    AudioStreamParams m_params;
    std::optional<LMp3Encoder> m_lame;
    LByteBuffer m_encoded;
    int64_t m_nextTime = 0;
};

} // namespace tolvane

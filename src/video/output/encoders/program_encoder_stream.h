// The AAC or AMR sound track of a movie, by an encoder that runs as a program of its own.
#pragma once

#include "audio/codec_programs/encoder_process.h"
#include "video/output/stages.h"

namespace tolvane {

class LProgramEncoderStream : public LAudioEncoder {
public:
    LProgramEncoderStream(std::unique_ptr<LEncoderPipeProcess> process, const AudioStreamParams& params);

    bool WriteSamples(const float* samples, int64_t frames) override;
    bool EndOfInput() override;
    bool ReceivePacket(LMediaPacket& packet) override;
    bool IsFailed() const override { return m_process->IsFailed(); }
    ByteSpan GetConfig() const override { return m_config; }

private:
    std::unique_ptr<LEncoderPipeProcess> m_process;
    AudioStreamParams m_params;
    LByteBuffer m_config;
    std::vector<int16_t> m_samples;
    int64_t m_nextTime = 0;
    bool m_inputEnded = false;
};

// Its frames have ADTS headers unless the configuration is in the container.
class LAacEncoderStream final : public LProgramEncoderStream {
public:
    // Moves the sample rate, the channels and the bit rate to the nearest that AAC has.
    static void FitParams(AudioStreamParams& params);

    explicit LAacEncoderStream(const AudioStreamParams& params);
};

} // namespace tolvane

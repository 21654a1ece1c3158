// MP3 encoding in memory, with the LAME library.
#pragma once

#include "audio/encoders/mp3_settings.h"
#include "base/bytes.h"

#include <memory>
#include <optional>
#include <string>

struct lame_global_struct;

namespace tolvane {

class LMp3Encoder {
public:
    enum class Output {
        File,   // starts with a frame to be replaced by InfoFrame; the sample rate follows the bit rate
        Stream, // sound frames only, at the sample rate of the input
    };

    // For one or two channels. Empty when LAME refuses the settings.
    static std::optional<LMp3Encoder> Create(const Mp3EncoderSettings& settings, int sampleRate, int channels,
                                             Output output);

    // The bytes that became ready, which need not be whole frames and last until the next call. Empty on failure.
    std::optional<ByteSpan> Encode(const float* samples, int64_t frames);
    std::optional<ByteSpan> Flush();

    // After Flush: the first frame again, now with the length and a seek table. May be empty at low bit rates.
    ByteSpan InfoFrame();

    // The frames of one MP3 frame: 1152, or 576 below 32 kHz.
    int FrameSamples() const;

    // The credit for the about box.
    static std::string Notice();

private:
    struct Closer {
        void operator()(lame_global_struct* lame) const;
    };

    explicit LMp3Encoder(int channels);
    std::optional<ByteSpan> Produced(int result) const;

    std::unique_ptr<lame_global_struct, Closer> m_lame;
    int m_channels;
    LByteBuffer m_output;
};

} // namespace tolvane

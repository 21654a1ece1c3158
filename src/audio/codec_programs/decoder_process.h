// The AMR-NB, AAC and AC-3 decoders that run as programs of their own. Write one packet, then Read its samples.
#pragma once

#include "audio/codec_programs/codec_pipe.h"

namespace tolvane {

class LDecoderPipeProcess {
public:
    virtual ~LDecoderPipeProcess() = default;

    bool IsFailed() const { return m_pipe.IsFailed(); }

    // Of the output.
    int GetSampleRate() const { return m_sampleRate; }
    int GetChannels() const { return m_channels; }

    // Unless it is overridden, both directions are blocks behind a 32-bit big-endian length.
    virtual bool Write(ByteSpan packet);

    // Interleaved 16-bit little-endian samples; none for a damaged packet.
    virtual LByteBuffer Read();

protected:
    LDecoderPipeProcess(std::string_view component, LStringList arguments, int sampleRate, int channels)
        : m_pipe(component, std::move(arguments)), m_sampleRate(sampleRate), m_channels(channels)
    {}

    CodecPipe m_pipe;
    size_t m_answersDue = 0; // so that a Read for which nothing was written does not wait

private:
    int m_sampleRate;
    int m_channels;
};

class LAmrProcessDecoder final : public LDecoderPipeProcess {
public:
    LAmrProcessDecoder();

    // Any number of frames; one that is cut short is dropped.
    bool Write(ByteSpan packet) override;
    LByteBuffer Read() override;
};

class LAacProcessDecoder final : public LDecoderPipeProcess {
public:
    // The MPEG-4 audio object type is -1 when it is not known.
    LAacProcessDecoder(int objectType, int sampleRate);
};

class LAc3ProcessDecoder final : public LDecoderPipeProcess {
public:
    explicit LAc3ProcessDecoder(int sampleRate) : LDecoderPipeProcess("a52dec3", {"-o", "raw"}, sampleRate, 2) {}
};

} // namespace tolvane

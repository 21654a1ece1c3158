// The AMR-NB and AAC encoders, which run as programs of their own. Write samples and take the frames that are ready;
// at the end Close, and take the rest.
#pragma once

#include "audio/codec_programs/codec_pipe.h"

namespace tolvane {

class LEncoderPipeProcess {
public:
    virtual ~LEncoderPipeProcess() = default;

    // Look at it after construction, and before reporting success.
    bool IsFailed() const { return m_pipe.IsFailed(); }

    // For each channel.
    virtual int FrameSamples() const = 0;

    // The record that a container keeps in its header, if the codec has one.
    virtual LByteBuffer GetConfig() const { return {}; }

    // Interleaved, in any amount.
    bool Write(std::span<const int16_t> samples) { return m_pipe.Write(BytesOf(samples)); }
    bool Close() { return m_pipe.Close(); }
    bool IsOutputEmpty() { return m_pipe.IsOutputEmpty(); }

    // One frame, or nothing when none is ready. ReadFrame waits until there is one or the output has ended.
    LByteBuffer TryReadFrame() { return TakeFrame(m_pipe, CodecPipe::Wait::No); }
    LByteBuffer ReadFrame() { return TakeFrame(m_pipe, CodecPipe::Wait::Yes); }

protected:
    LEncoderPipeProcess(std::string_view component, LStringList arguments) : m_pipe(component, std::move(arguments)) {}

private:
    virtual LByteBuffer TakeFrame(CodecPipe& pipe, CodecPipe::Wait wait) = 0;

    CodecPipe m_pipe;
};

// For mono at 8000 Hz.
class LAmrEncoderProcess final : public LEncoderPipeProcess {
public:
    // In bit/s; a rate that AMR does not have gives 7400.
    explicit LAmrEncoderProcess(int bitRate);

    int FrameSamples() const override;

private:
    LByteBuffer TakeFrame(CodecPipe& pipe, CodecPipe::Wait wait) override;

    size_t m_frameBytes;
    bool m_magicSkipped = false;
};

// AAC LC. The first frame that it puts out only primes the decoder: the sound starts FrameSamples() late.
class LAacEncoderProcess final : public LEncoderPipeProcess {
public:
    // The rate is one that NearestAacSampleRate gives. Raw frames have no ADTS header, and need GetConfig.
    LAacEncoderProcess(int sampleRate, int channels, int kilobitsPerSecond, bool raw);

    // What Write must be given: AAC has no layout for seven channels, and takes six instead.
    int Channels() const { return m_channels; }

    int FrameSamples() const override;
    LByteBuffer GetConfig() const override; // the AudioSpecificConfig

private:
    LByteBuffer TakeFrame(CodecPipe& pipe, CodecPipe::Wait wait) override;

    int m_sampleRate;
    int m_channels;
};

} // namespace tolvane

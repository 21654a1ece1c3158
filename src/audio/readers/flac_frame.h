// Decodes the frames of a FLAC stream (RFC 9639) from memory.
#pragma once

#include "base/bytes.h"

#include <array>
#include <optional>

namespace tolvane::flac {

struct StreamInfo {
    uint32_t maxBlockSize = 0;
    uint32_t maxFrameBytes = 0; // 0 when unknown
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int64_t totalSamples = 0;      // 0 when unknown
    std::array<uint8_t, 16> md5{}; // of the samples as a WAVE file holds them; zeros when the encoder made none
};

constexpr size_t kStreamInfoBytes = 34;

// The body of a STREAMINFO block, which every container of FLAC carries too; zeros where it is too short.
StreamInfo ParseStreamInfo(ByteSpan bytes);

enum class Stereo { Independent, LeftSide, SideRight, MidSide };

struct FrameHeader {
    int64_t firstSample = 0;
    int blockSize = 0;
    Stereo stereo = Stereo::Independent;
    int bitsPerSample = 0;
};

class FrameDecoder {
public:
    enum class Result { Decoded, Damaged, NeedsMoreBytes };

    explicit FrameDecoder(const StreamInfo& info) : m_info(info) {}

    // Decodes the frame that the bytes start with. The accessors describe it until the next call.
    Result Decode(ByteSpan bytes);

    const FrameHeader& Header() const { return m_header; }
    size_t FrameBytes() const { return m_frameBytes; }

    // Interleaves a part of the frame.
    void ToFloat(int first, int count, float* out) const;
    // The whole frame as the digest of the stream takes it: interleaved, little-endian, each sample in the whole
    // bytes of the stream's size.
    void AppendWaveBytes(LByteBuffer& bytes) const;

private:
    StreamInfo m_info;
    FrameHeader m_header;
    size_t m_frameBytes = 0;
    std::vector<int32_t> m_samples;     // one channel after the other
    std::vector<int64_t> m_wideSamples; // for 32-bit streams, whose side channel has 33
};

} // namespace tolvane::flac

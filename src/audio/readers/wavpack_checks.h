// What a WavPack file carries to check its sound by, beyond the CRC of each block's samples, which libavcodec makes
// when it is asked to: a checksum of each block's bytes, and the MD5 of all the samples.
#pragma once

#include "base/bytes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;
struct AVMD5;

namespace tolvane {

using Md5Digest = std::array<uint8_t, 16>;

// False when a block of the packet, which holds whole blocks with their headers, does not match its checksum, or is
// not whole. Blocks without one, as older versions of the format and other encoders write them, pass.
bool WavPackBlocksMatchChecksums(ByteSpan packet);

// The MD5 that the file states for its samples, where they are stored as a WAVE file holds them and all of them are
// in the file: not where they are DSD, lossy without their correction file, or in another byte order.
std::optional<Md5Digest> ReadWavPackMd5(const std::string& path);

// The MD5 of decoded samples laid out as a WAVE file holds them: interleaved, little-endian, those of 8 bits unsigned,
// each in the bytes that the file stored of it.
class SampleDigest {
public:
    SampleDigest();

    // libavcodec gives the samples in the top bits of its sample format, as many as the file stored.
    void Add(const AVFrame& frame, int storedBits);
    // Empty when no digest could be made.
    std::optional<Md5Digest> Finish();

private:
    struct Free {
        void operator()(AVMD5* md5) const;
    };
    std::unique_ptr<AVMD5, Free> m_md5;
    LByteBuffer m_bytes;
};

} // namespace tolvane

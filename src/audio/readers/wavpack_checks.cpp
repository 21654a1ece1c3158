#include "audio/readers/wavpack_checks.h"

#include "base/file.h"

#include <algorithm>
#include <bit>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

// The layout is that of the WavPack file format description (version 5): a block is a 32-byte header and metadata
// sub-blocks, each an id, a size in 16-bit words and its data.

namespace tolvane {
namespace {

constexpr size_t kHeaderSize = 32;
constexpr uint64_t kMostBlockBytes = uint64_t{1} << 20; // as libavformat takes them
constexpr size_t kSamplesOffset = 20;                   // of the block's samples, in the header
constexpr size_t kFlagsOffset = 24;

constexpr uint8_t kIdMask = 0x3f; // the id proper, with its flag of optional data
constexpr uint8_t kOddSize = 0x40;
constexpr uint8_t kLargeSize = 0x80;
constexpr uint8_t kMd5Id = 0x26;
constexpr uint8_t kNewConfigId = 0x2a; // its first byte tells how the samples were stored
constexpr uint8_t kBlockChecksumId = 0x2f;

constexpr uint32_t kHybridFlag = 0x8;
constexpr uint32_t kDsdFlag = 0x80000000;

struct SubBlock {
    uint8_t id;
    size_t offset; // in the block
    ByteSpan data;
};

std::optional<SubBlock> NextSubBlock(ByteReader& in)
{
    const size_t offset = in.Position();
    const uint8_t id = in.U8();
    const size_t words = (id & kLargeSize) ? in.U24Le() : in.U8();
    ByteSpan data = in.Bytes(words * 2);
    if (!in.Ok())
        return std::nullopt;
    if ((id & kOddSize) && !data.empty())
        data = data.first(data.size() - 1);
    return SubBlock{uint8_t(id & kIdMask), offset, data};
}

// The sub-block of that id, if the block has one; empty also when the block is not whole.
std::optional<SubBlock> FindSubBlock(ByteSpan block, uint8_t id, bool& whole)
{
    ByteReader in(block);
    in.Skip(kHeaderSize);
    while (in.Ok() && !in.AtEnd()) {
        const std::optional<SubBlock> sub = NextSubBlock(in);
        if (sub && sub->id == id)
            return sub;
    }
    whole = in.Ok();
    return std::nullopt;
}

// Over the 16-bit words of the block in front of the checksum; a checksum of two bytes folds the sum to 16 bits.
bool MatchesChecksum(ByteSpan covered, ByteSpan stored)
{
    uint32_t sum = 0xffffffff;
    for (size_t i = 0; i + 1 < covered.size(); i += 2)
        sum = sum * 3 + covered[i] + (uint32_t{covered[i + 1]} << 8);
    ByteReader checksum(stored);
    if (stored.size() == 2)
        return uint16_t(sum ^ sum >> 16) == checksum.U16Le();
    return stored.size() == 4 && sum == checksum.U32Le();
}

bool BlockMatchesChecksum(ByteSpan block)
{
    bool whole = true;
    const std::optional<SubBlock> checksum = FindSubBlock(block, kBlockChecksumId, whole);
    return checksum ? MatchesChecksum(block.first(checksum->offset), checksum->data) : whole;
}

uint32_t HeaderField(ByteSpan block, size_t offset)
{
    ByteReader in(block);
    in.Seek(offset);
    return in.U32Le();
}

// The first block says how the samples are stored; a block of metadata alone, after the sound, holds the MD5.
bool StoresPlainSamples(ByteSpan firstBlock)
{
    if (HeaderField(firstBlock, kFlagsOffset) & (kHybridFlag | kDsdFlag))
        return false;
    bool whole = true;
    const std::optional<SubBlock> config = FindSubBlock(firstBlock, kNewConfigId, whole);
    return whole && (!config || config->data.empty() || config->data[0] == 0);
}

} // namespace

bool WavPackBlocksMatchChecksums(ByteSpan packet)
{
    ByteReader in(packet);
    while (!in.AtEnd()) {
        const size_t start = in.Position();
        if (in.Text(4) != "wvpk")
            return false;
        const size_t size = 8 + size_t{in.U32Le()};
        in.Seek(start);
        const ByteSpan block = in.Bytes(size);
        if (!in.Ok() || block.size() < kHeaderSize || !BlockMatchesChecksum(block))
            return false;
    }
    return true;
}

std::optional<Md5Digest> ReadWavPackMd5(const std::string& path)
{
    LBufferedFileReader file(path);
    bool first = true;
    for (uint64_t at = 0;;) {
        const LByteBuffer header = file.ReadBytesAt(at, kHeaderSize);
        ByteReader in(header);
        if (header.size() < kHeaderSize || in.Text(4) != "wvpk")
            return std::nullopt;
        const uint64_t size = 8 + uint64_t{in.U32Le()};
        if (size < kHeaderSize || size > kMostBlockBytes)
            return std::nullopt;
        if (first || HeaderField(header, kSamplesOffset) == 0) {
            const LByteBuffer block = file.ReadBytesAt(at, size);
            if (first && !StoresPlainSamples(block))
                return std::nullopt;
            bool whole = true;
            if (const std::optional<SubBlock> md5 = FindSubBlock(block, kMd5Id, whole); md5 && md5->data.size() == 16) {
                Md5Digest digest;
                std::ranges::copy(md5->data, digest.begin());
                return digest;
            }
        }
        first = false;
        at += size;
    }
}

void SampleDigest::Free::operator()(AVMD5* md5) const
{
    av_free(md5);
}

SampleDigest::SampleDigest() : m_md5(av_md5_alloc())
{
    if (m_md5)
        av_md5_init(m_md5.get());
}

void SampleDigest::Add(const AVFrame& frame, int storedBits)
{
    static_assert(std::endian::native == std::endian::little, "the top bytes of a sample are its last");
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const auto size = size_t(av_get_bytes_per_sample(format));
    const size_t stored = std::clamp<size_t>(size_t(storedBits + 7) / 8, 1, size);
    const auto channels = size_t(frame.ch_layout.nb_channels);
    const bool planar = av_sample_fmt_is_planar(format);
    if (!m_md5 || size == 0)
        return;

    // A sample of 8 bits may come in 16, where it is signed.
    const uint8_t toUnsigned = stored == 1 && av_get_packed_sample_fmt(format) != AV_SAMPLE_FMT_U8 ? 0x80 : 0;
    m_bytes.resize(size_t(frame.nb_samples) * channels * stored);
    uint8_t* out = m_bytes.data();
    for (size_t sample = 0; sample < size_t(frame.nb_samples); ++sample) {
        for (size_t channel = 0; channel < channels; ++channel) {
            const uint8_t* in = planar ? frame.extended_data[channel] + sample * size
                                       : frame.extended_data[0] + (sample * channels + channel) * size;
            out = std::copy_n(in + size - stored, stored, out);
            out[-1] ^= toUnsigned;
        }
    }
    av_md5_update(m_md5.get(), m_bytes.data(), m_bytes.size());
}

std::optional<Md5Digest> SampleDigest::Finish()
{
    if (!m_md5)
        return std::nullopt;
    Md5Digest digest;
    av_md5_final(m_md5.get(), digest.data());
    return digest;
}

} // namespace tolvane

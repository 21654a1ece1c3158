/*
 * Turns the coded bytes of a slice into coefficients or alpha values, and coefficients into
 * samples. For coefficients, one bit window runs through the DC values of all blocks and then
 * straight on through the AC values, and each codeword's size picks the codebook for a later one.
 * Decoding stops at the first codeword that cannot be read, which leaves the remaining
 * coefficients 0. Alpha uses the same window with a run-length code of its own. The inverse
 * transform works on one block at a time, and no state survives between calls.
 */
#include "video/input/decoders/prores_entropy.h"

#include "image/buffer/vectorized.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace tolvane::prores {
namespace {

// A codebook packs three numbers: the threshold in the low 2 bits, the Golomb order in the next 3
// and the Rice order in the top 3. So 0xB8 means threshold 0, Golomb order 6 and Rice order 5.
constexpr uint8_t kFirstDcCodebook = 0xB8;
constexpr std::array<uint8_t, 7> kDcCodebooks = {0x04, 0x28, 0x28, 0x4D, 0x4D, 0x70, 0x70};
constexpr std::array<uint8_t, 16> kRunCodebooks = {0x06, 0x06, 0x05, 0x05, 0x04, 0x29, 0x29, 0x29,
                                                   0x29, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x4C};
constexpr std::array<uint8_t, 10> kLevelCodebooks = {0x04, 0x0A, 0x05, 0x06, 0x04, 0x28, 0x28, 0x28, 0x28, 0x4C};

using Scan = std::array<uint8_t, kBlockSamples>;

// clang-format off
constexpr Scan kProgressiveScan = {
     0,  1,  8,  9,  2,  3, 10, 11, 16, 17, 24, 25, 18, 19, 26, 27,
     4,  5, 12, 20, 13,  6,  7, 14, 21, 28, 29, 22, 15, 23, 30, 31,
    32, 33, 40, 48, 41, 34, 35, 42, 49, 56, 57, 50, 43, 36, 37, 44,
    51, 58, 59, 52, 45, 38, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// Maps coding order to the place in the block, as the progressive scan does, but goes down the
// columns sooner: its second entry is 8, the start of the second row, instead of 1.
constexpr Scan kInterlacedScan = {
     0,  8,  1,  9, 16, 24, 17, 25,  2, 10,  3, 11, 18, 26, 19, 27,
    32, 40, 33, 34, 41, 48, 56, 49, 42, 35, 43, 50, 57, 58, 51, 59,
     4, 12,  5,  6, 13, 20, 28, 21, 14,  7, 15, 22, 29, 36, 44, 37,
    30, 23, 31, 38, 45, 52, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};
// clang-format on

// A 32-bit window on the slice data that reads zeros past its end: a codeword is then one look and one skip.
class BitWindow {
public:
    explicit BitWindow(std::span<const uint8_t> data) : m_data(data) {}

    uint32_t Peek() const
    {
        // Eight bytes are loaded although 32 bits are wanted, since up to 7 bits of the first byte
        // may be used up already. The swap below puts the first byte on top, so that the shift
        // drops exactly the bits already read.
        const size_t byte = m_position / 8;
        uint64_t word = 0;
        if (byte + sizeof word <= m_data.size())
            std::memcpy(&word, &m_data[byte], sizeof word);
        else if (byte < m_data.size())
            std::memcpy(&word, &m_data[byte], m_data.size() - byte);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return uint32_t((word << (m_position % 8)) >> 32);
    }

    uint32_t Read(int bits)
    {
        // `bits` must be from 1 to 32, as a shift by 32 is undefined.
        const uint32_t value = Peek() >> (32 - bits);
        Skip(bits);
        return value;
    }

    void Skip(int bits) { m_position += bits; }
    bool AtEnd() const { return m_position >= m_data.size() * 8; }

private:
    std::span<const uint8_t> m_data;
    size_t m_position = 0;
};

// A codeword is a Rice code up to the codebook's threshold and an exponential-Golomb code above it.
// There is none in the zeros that pad and follow the data.
[[gnu::always_inline]] inline std::optional<uint32_t> ReadProResCodeword(BitWindow& bits, uint8_t codebook)
{
    const int threshold = codebook & 3;
    const int golombOrder = (codebook >> 2) & 7;
    const int riceOrder = codebook >> 5;

    const uint32_t window = bits.Peek();
    const int zeros = std::countl_zero(window);
    if (zeros <= threshold) {
        // Zeros, the 1 that ends them, then riceOrder low bits. The mask takes that 1 off again.
        const int length = zeros + 1 + riceOrder;
        bits.Skip(length);
        return (zeros << riceOrder) + ((window >> (32 - length)) & ((1u << riceOrder) - 1));
    }
    // Continues where the Rice codes end. With codebook 0x04 the codeword 1 is 0; 010 has one zero
    // and length 3, so it gives 2 - 2 + 1 = 1, and 011 gives 2.
    const int length = golombOrder - threshold + 2 * zeros;
    // An all-zero window counts 32 zeros and always ends up here, which is how the callers notice
    // the end of the data.
    if (length > 31)
        return std::nullopt;
    bits.Skip(length);
    return (window >> (32 - length)) - (1u << golombOrder) + ((threshold + 1) << riceOrder);
}

template <size_t kCount>
uint8_t CodebookAfter(const std::array<uint8_t, kCount>& codebooks, uint32_t previous)
{
    return codebooks[std::min<uint32_t>(previous, kCount - 1)];
}

bool DecodeProResDc(BitWindow& bits, std::span<int16_t> blocks)
{
    const std::optional<uint32_t> first = ReadProResCodeword(bits, kFirstDcCodebook);
    if (!first)
        return false;
    // Unfolds the sign from the lowest bit: 0, 1, 2, 3, 4 become 0, -1, 1, -2, 2.
    blocks[0] = int16_t((*first >> 1) ^ -(*first & 1));

    uint32_t previousCode = 5;
    bool negative = false;
    for (size_t at = kBlockSamples; at < blocks.size(); at += kBlockSamples) {
        const std::optional<uint32_t> code = ReadProResCodeword(bits, CodebookAfter(kDcCodebooks, previousCode));
        if (!code)
            return false;
        // Later DC values are differences from the block before. An odd code flips the sign of the
        // last difference, an even one keeps it and 0 resets it to plus. From 100 with a plus
        // sign, code 3 gives 98 and code 4 then gives 96.
        negative = *code != 0 && negative != bool(*code & 1);
        const int magnitude = int((*code + 1) >> 1);
        blocks[at] = int16_t(blocks[at - kBlockSamples] + (negative ? -magnitude : magnitude));
        previousCode = *code;
    }
    return true;
}

// The blocks are interleaved: the first AC coefficient of every block, then the second of every block, and so on.
void DecodeProResAc(BitWindow& bits, const Scan& scan, std::span<int16_t> blocks)
{
    const size_t blockCount = blocks.size() / kBlockSamples;
    // The low blockBits of a position are the block and the rest is the index in the scan, which
    // is why the number of blocks must be a power of two.
    const int blockBits = std::countr_zero(blockCount);
    uint32_t previousRun = 4;
    uint32_t level = 2;
    // Starts on the last DC position, so the first run counts from the first AC coefficient. With
    // 8 blocks, a run of 2 leads from 7 to 10, which is block 2, scan index 1.
    for (size_t position = blockCount - 1;;) {
        const std::optional<uint32_t> run = ReadProResCodeword(bits, CodebookAfter(kRunCodebooks, previousRun));
        // The regular way out: the padding behind the last coefficient holds no codeword.
        if (!run)
            return;
        position += size_t(*run) + 1;
        const std::optional<uint32_t> code = ReadProResCodeword(bits, CodebookAfter(kLevelCodebooks, level));
        if (!code || position >= blocks.size())
            return;
        previousRun = *run;
        level = *code + 1;
        // All ones for a negative level, which makes the expression below negate it, and 0
        // otherwise. Levels are coded less 1, as zeros are covered by the runs.
        const uint32_t sign = -bits.Read(1);
        blocks[(position & (blockCount - 1)) * kBlockSamples + scan[position >> blockBits]] =
            int16_t((level ^ sign) - sign);
    }
}

int ReadAlphaDifference(BitWindow& bits, int sampleBits)
{
    if (bits.Read(1))
        return int(bits.Read(sampleBits));
    const int code = int(bits.Read(sampleBits == 16 ? 7 : 4));
    // The low bit is the sign: codes 0, 1, 2, 3 stand for 1, -1, 2, -2. A difference of 0 has no
    // short code.
    const int magnitude = (code + 2) / 2;
    return code & 1 ? -magnitude : magnitude;
}

using Block = std::array<std::array<int16_t, kBlockSide>, kBlockSide>;

// Transforms the eight columns side by side, which the compiler turns into vector arithmetic. The sums are unsigned
// so that those of a damaged slice wrap around.
template <int kShift>
void TransformColumns(const Block& in, Block& out)
{
    // The cosines of k * pi / 16, times the square root of 2 and 2^14.
    constexpr uint32_t w1 = 22725, w2 = 21407, w3 = 19265, w4 = 16384, w5 = 12873, w6 = 8867, w7 = 4520;
    constexpr uint32_t kRounding = 1u << (kShift - 1);
    const auto scaled = [](uint32_t sum) { return int16_t(int32_t(sum) >> kShift); };

    for (int x = 0; x < kBlockSide; ++x) {
        const uint32_t c0 = in[0][x], c1 = in[1][x], c2 = in[2][x], c3 = in[3][x];
        const uint32_t c4 = in[4][x], c5 = in[5][x], c6 = in[6][x], c7 = in[7][x];
        const uint32_t a0 = w4 * c0 + kRounding + w2 * c2 + w4 * c4 + w6 * c6;
        const uint32_t a1 = w4 * c0 + kRounding + w6 * c2 - w4 * c4 - w2 * c6;
        const uint32_t a2 = w4 * c0 + kRounding - w6 * c2 - w4 * c4 + w2 * c6;
        const uint32_t a3 = w4 * c0 + kRounding - w2 * c2 + w4 * c4 - w6 * c6;
        const uint32_t b0 = w1 * c1 + w3 * c3 + w5 * c5 + w7 * c7;
        const uint32_t b1 = w3 * c1 - w7 * c3 - w1 * c5 - w5 * c7;
        const uint32_t b2 = w5 * c1 - w1 * c3 + w7 * c5 + w3 * c7;
        const uint32_t b3 = w7 * c1 - w5 * c3 + w3 * c5 - w1 * c7;
        // Outputs x and 7 - x share their even part and differ only in the sign of the odd part,
        // so four sums of each kind serve all eight.
        out[0][x] = scaled(a0 + b0);
        out[1][x] = scaled(a1 + b1);
        out[2][x] = scaled(a2 + b2);
        out[3][x] = scaled(a3 + b3);
        out[4][x] = scaled(a3 - b3);
        out[5][x] = scaled(a2 - b2);
        out[6][x] = scaled(a1 - b1);
        out[7][x] = scaled(a0 - b0);
    }
}

Block Transposed(const Block& in)
{
    Block out;
    for (int y = 0; y < kBlockSide; ++y)
        for (int x = 0; x < kBlockSide; ++x)
            out[y][x] = in[x][y];
    return out;
}

void TransformBlock(const int16_t* block, const QuantisationFactors& factors, uint16_t* out, size_t stride)
{
    constexpr int kMidGreyBias = 8192; // comes out as 512
    constexpr int16_t kLowest = 4, kHighest = 1019;

    Block values;
    for (int y = 0; y < kBlockSide; ++y)
        for (int x = 0; x < kBlockSide; ++x)
            values[y][x] = int16_t(block[y * kBlockSide + x] * factors[y * kBlockSide + x]);

    // The horizontal pass comes first, on the transposed block, and transposing back prepares the
    // vertical one. A lone DC of 320 becomes 160 here, and (160 + 8192) / 16 = 522 after the
    // second pass.
    TransformColumns<15>(Transposed(values), values);
    Block rows = Transposed(values);
    // The bias goes only into the lowest vertical frequency, from where the second pass spreads it
    // evenly over each column.
    for (int16_t& value : rows[0])
        value = int16_t(value + kMidGreyBias);
    TransformColumns<18>(rows, values);

    for (int y = 0; y < kBlockSide; ++y)
        for (int x = 0; x < kBlockSide; ++x)
            out[y * stride + x] = uint16_t(std::clamp(values[y][x], kLowest, kHighest));
}

} // namespace

void DecodeProResCoefficients(std::span<const uint8_t> data, bool interlaced, std::span<int16_t> blocks)
{
    std::fill(blocks.begin(), blocks.end(), 0);
    BitWindow bits(data);
    // The AC codes have no position of their own; they begin where the DC codes end, so they are
    // unreachable if those fail.
    if (DecodeProResDc(bits, blocks))
        DecodeProResAc(bits, interlaced ? kInterlacedScan : kProgressiveScan, blocks);
}

void DecodeProResAlpha(std::span<const uint8_t> data, int bits, std::span<uint16_t> values)
{
    const int mask = (1 << bits) - 1;
    BitWindow in(data);
    // The first difference counts from full opacity, and the mask makes sums wrap around within
    // the sample's range.
    int alpha = mask;
    uint16_t stored = kOpaque;
    auto out = values.begin();
    while (out != values.end() && !in.AtEnd()) {
        alpha = (alpha + ReadAlphaDifference(in, bits)) & mask;
        // 16 bits lose their lowest 6. 8 bits get their top two repeated below, so that 255
        // becomes 1020 + 3 = 1023 and 0 stays 0.
        stored = uint16_t(bits == 16 ? alpha / 64 : alpha * 4 + alpha / 64);
        *out++ = stored;
        if (in.Read(1))
            continue;
        // The number of further repeats of the value just stored. A 0 in the short field announces
        // the 11-bit one.
        ptrdiff_t run = in.Read(4);
        if (run == 0)
            run = in.Read(11);
        out = std::fill_n(out, std::min(run, values.end() - out), stored);
    }
    // Data that ends early repeats its last value, and empty data gives an opaque slice.
    std::fill(out, values.end(), stored);
}

void ProResInverseDct(const int16_t* block, const QuantisationFactors& factors, uint16_t* out, size_t stride)
{
    pixel::RunVectorized([&] { TransformBlock(block, factors, out, stride); });
}

} // namespace tolvane::prores

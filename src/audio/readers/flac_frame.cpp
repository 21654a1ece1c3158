/*
 * Decodes FLAC frames one at a time from bytes in memory, and reads the STREAMINFO block that they
 * are checked against. Decode parses the header, then fills one buffer channel after channel: each
 * subframe puts its residuals where its samples belong, and prediction turns them into samples in
 * place. Stereo is undone once both channels are there, and the CRC-16 over the frame comes last,
 * so the steps before it have to get through damaged numbers. ToFloat and AppendWaveBytes read the
 * header and samples that the latest Decode left, so they may only follow one that returned
 * Decoded.
 */
#include "audio/readers/flac_frame.h"

#include "base/bits.h"

#include <array>
#include <type_traits>

namespace tolvane::flac {
namespace {

// Thirteen ones and a zero; the reserved bit after them is skipped, not compared.
constexpr uint32_t kSyncCode = 0x3FFE;
constexpr int kMaxFixedOrder = 4;
constexpr int kMaxLpcOrder = 32;
// The longest Rice code that ReadRice takes out of a single window; longer ones are read piece by
// piece.
constexpr int kWindowBits = 57;

// Most significant bit first, from 0. Taken over data and the CRC that follows it, the result is
// 0, which is what ParseFrameHeader tests for.
uint8_t Crc8(ByteSpan bytes)
{
    uint8_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>(crc << 1 ^ (crc & 0x80 ? 0x07 : 0));
    }
    return crc;
}

// Table n gives the CRC of a byte that n zero bytes follow, so that eight bytes can be taken in one step.
constexpr auto kCrc16Tables = [] {
    std::array<std::array<uint16_t, 256>, 8> tables = {};
    for (int byte = 0; byte < 256; ++byte) {
        auto crc = static_cast<uint16_t>(byte << 8);
        // The CRC is carried over from table to table, so each one adds eight more zero bits to
        // the one before.
        for (auto& table : tables) {
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>(crc << 1 ^ (crc & 0x8000 ? 0x8005 : 0));
            table[byte] = crc;
        }
    }
    return tables;
}();

uint16_t Crc16(ByteSpan bytes)
{
    const auto& t = kCrc16Tables;
    uint16_t crc = 0;
    for (; bytes.size() >= 8; bytes = bytes.subspan(8)) {
        // The CRC so far reaches only into the first two bytes, as it has 16 bits. Byte 0 has
        // seven bytes after it and so takes table 7, down to byte 7, which takes table 0.
        crc = t[7][bytes[0] ^ crc >> 8] ^ t[6][bytes[1] ^ (crc & 0xFF)] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^
              t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    // The last bytes, fewer than eight.
    for (const uint8_t byte : bytes)
        crc = static_cast<uint16_t>(crc << 8 ^ t[0][byte ^ crc >> 8]);
    return crc;
}

// RFC 9639 9.1.5: coded as UTF-8 is, but with up to 36 bits.
std::optional<int64_t> ReadCodedNumber(BitReader& in)
{
    const auto lead = static_cast<uint8_t>(in.Bits(8));
    const int ones = std::countl_one(lead);
    // A single leading one marks a continuation byte, which cannot come first, and eight give no
    // length.
    if (ones == 1 || ones == 8)
        return std::nullopt;
    // The shift binds before the mask. For the bytes C2 80 there are two ones, so the mask is 1F
    // and leaves 2; the next byte adds six zero bits, which makes 128. Without leading ones the
    // byte is the number, and the loop does not run.
    int64_t number = lead & 0x7F >> ones;
    for (int i = 1; i < ones; ++i)
        number = number << 6 | (in.Bits(8) & 0x3F);
    return number;
}

// RFC 9639 9.1.1, for a code that is not 0.
int ReadBlockSize(BitReader& in, uint32_t code)
{
    // These sizes stand after the coded number, less one, so this may only be called once that has
    // been read.
    if (code == 6 || code == 7)
        return static_cast<int>(in.Bits(code == 6 ? 8 : 16)) + 1;
    // Codes 2 to 5 give 576 to 4608, and 8 to 15 give 256 to 32768: code 12 is 1 << 12, or 4096.
    return code == 1 ? 192 : code < 6 ? 144 << code : 1 << code;
}

// RFC 9639 9.1.2; 0 for the rate of STREAMINFO.
int ReadSampleRate(BitReader& in, uint32_t code)
{
    constexpr int kRates[] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
    if (code < std::size(kRates))
        return kRates[code];
    // Code 12 counts in kHz, 13 in Hz and 14 in tens of Hz, so 4410 under code 14 is 44100. The
    // caller has refused 15.
    if (code == 12)
        return static_cast<int>(in.Bits(8)) * 1000;
    return static_cast<int>(in.Bits(16)) * (code == 14 ? 10 : 1);
}

// RFC 9639 9.1. A frame that states another format than STREAMINFO does is none of the stream's.
std::optional<FrameHeader> ParseFrameHeader(BitReader& in, ByteSpan bytes, const StreamInfo& info)
{
    if (in.Bits(14) != kSyncCode)
        return std::nullopt;
    in.Skip(1);
    const bool numberCountsSamples = in.Bit();
    const uint32_t blockSizeCode = in.Bits(4);
    const uint32_t rateCode = in.Bits(4);
    const auto channelCode = static_cast<int>(in.Bits(4));
    const uint32_t depthCode = in.Bits(3);
    in.Skip(1);
    const std::optional<int64_t> number = ReadCodedNumber(in);
    const int channels = channelCode < 8 ? channelCode + 1 : 2;
    // Refused before the codes are used below: block size 0 and channel codes above 10 are
    // reserved, and rate code 15 is invalid.
    if (!number || blockSizeCode == 0 || rateCode == 15 || channelCode > 10 || channels != info.channels)
        return std::nullopt;

    constexpr int kDepths[] = {0, 8, 12, 0, 16, 20, 24, 32};
    FrameHeader header;
    header.blockSize = ReadBlockSize(in, blockSizeCode);
    // With a fixed block size the number counts frames: frame 10 of 4096 samples begins at 40960.
    // The frame's own size would not do as the factor, since the last frame may be shorter.
    header.firstSample = numberCountsSamples ? *number : *number * info.maxBlockSize;
    // Codes 8, 9 and 10 become the values 1, 2 and 3, so Stereo must keep the format's order: left
    // and side, side and right, mid and side.
    header.stereo = channelCode < 8 ? Stereo::Independent : static_cast<Stereo>(channelCode - 7);
    // A code without a depth of its own takes that of STREAMINFO.
    header.bitsPerSample = kDepths[depthCode] != 0 ? kDepths[depthCode] : info.bitsPerSample;
    const int rate = ReadSampleRate(in, rateCode);
    // Steps over the CRC-8, so that the check below covers it too and comes to 0. The fields add
    // up to whole bytes, and Ok is asked first because a position past the end would make no valid
    // span.
    in.Skip(8);
    if (!in.Ok() || Crc8(bytes.first(in.BytePosition())) != 0 || (rate != 0 && rate != info.sampleRate) ||
        header.bitsPerSample != info.bitsPerSample)
        return std::nullopt;
    return header;
}

template <class Sample>
void ReadPlain(BitReader& in, int bits, std::span<Sample> out)
{
    for (Sample& sample : out)
        sample = static_cast<Sample>(in.SignedBits(bits));
}

template <class Sample>
void ReadRice(BitReader& reader, int parameter, std::span<Sample> out)
{
    BitReader in = reader; // a local stays in registers
    const uint32_t lowMask = (1U << parameter) - 1;
    for (Sample& sample : out) {
        const uint64_t window = in.Window();
        // The added lowest bit keeps the count at 63 or less. A window without a one then gives a
        // length above the limit, and the slow path counts again from the same place, as nothing
        // was skipped yet.
        auto quotient = static_cast<uint32_t>(std::countl_zero(window | 1));
        const uint32_t length = quotient + 1 + parameter;
        uint32_t low = 0;
        if (length <= kWindowBits) [[likely]] {
            low = static_cast<uint32_t>(window >> (64 - length)) & lowMask;
            in.Skip(length);
        } else {
            quotient = in.Unary();
            low = in.Bits(parameter);
        }
        // The sign is in the lowest bit: even numbers are 0, 1, 2 and odd ones -1, -2, -3. With
        // parameter 3 the bits 001 101 give quotient 2 and low 5, folded 21, which is -11.
        const uint32_t folded = quotient << parameter | low;
        sample = static_cast<int32_t>(folded >> 1 ^ (0 - (folded & 1)));
    }
    // Without this the caller would read the same partition again.
    reader = in;
}

// RFC 9639 9.2.7. The residuals take the places of the samples that follow the warm-up.
template <class Sample>
bool ReadResidual(BitReader& in, size_t order, std::span<Sample> block)
{
    const uint32_t method = in.Bits(2);
    const uint32_t partitionOrder = in.Bits(4);
    const size_t partitionSize = block.size() >> partitionOrder;
    // The block must divide evenly, and the first partition must have room for the warm-up
    // samples, which it counts but does not hold. A size of 0 fails here as well, so the loop
    // below always advances.
    if (method > 1 || partitionSize << partitionOrder != block.size() || partitionSize < order)
        return false;

    const int parameterBits = method == 0 ? 4 : 5;
    const int escape = (1 << parameterBits) - 1;
    // With 4096 samples, partition order 3 and predictor order 8, the first partition holds 504
    // residuals and the other seven 512 each.
    for (size_t begin = order, end = partitionSize; end <= block.size() && in.Ok(); begin = end, end += partitionSize) {
        const std::span<Sample> partition = block.subspan(begin, end - begin);
        const auto parameter = static_cast<int>(in.Bits(parameterBits));
        // The parameter of all ones, 15 or 31, means residuals stored plainly, in a width that the
        // next five bits give.
        if (parameter == escape)
            ReadPlain(in, static_cast<int>(in.Bits(5)), partition);
        else
            ReadRice(in, parameter, partition);
    }
    return in.Ok();
}

// Coefficient j weighs the sample j + 1 places back.
struct Predictor {
    size_t order = 0;
    int shift = 0;
    std::array<int32_t, kMaxLpcOrder> coefficients = {};
};

// Sums are unsigned so that damaged data wraps around; the CRC refuses it afterwards. With the order a constant the
// sum unrolls, and the newest sample, for which each step waits, comes from a register and is added last.
template <class Sample, size_t kOrder>
void RestoreOrder(const Predictor& predictor, std::span<Sample> block)
{
    using Sum = uint64_t;
    // A local copy cannot overlap the block, so writing samples does not force the coefficients to
    // be loaded again.
    const auto coefficients = predictor.coefficients;
    const int shift = predictor.shift;
    Sample newest = block[kOrder - 1];
    for (size_t i = kOrder; i < block.size(); ++i) {
        Sum sum = 0;
#pragma GCC unroll 32
        for (size_t j = kOrder - 1; j > 0; --j)
            sum += static_cast<Sum>(coefficients[j]) * static_cast<Sum>(block[i - 1 - j]);
        sum += static_cast<Sum>(coefficients[0]) * static_cast<Sum>(newest);
        // Shifted as a signed number, so that a negative sum rounds down: -3 shifted by 1 is -2.
        const auto prediction = static_cast<Sum>(static_cast<int64_t>(sum) >> shift);
        // The right side still reads the residual from the place that the sample then takes. At
        // fixed order 2, after 10 and 12, a residual of 1 gives 2 * 12 - 10 + 1 = 15.
        newest = block[i] = static_cast<Sample>(prediction + static_cast<Sum>(block[i]));
    }
}

template <class Sample, size_t... kIndex>
void Restore(const Predictor& predictor, std::span<Sample> block, std::index_sequence<kIndex...>)
{
    // Turns the order read from the file into a constant one, by a table with one function for
    // each order from 1 to 32. Order 0 predicts nothing, and its residuals are the samples
    // already.
    constexpr std::array kByOrder = {&RestoreOrder<Sample, kIndex + 1>...};
    if (predictor.order > 0)
        kByOrder[predictor.order - 1](predictor, block);
}

// RFC 9639 9.2.5.
Predictor FixedPredictor(size_t order)
{
    static constexpr std::array<int32_t, kMaxLpcOrder> kCoefficients[] = {{}, {1}, {2, -1}, {3, -3, 1}, {4, -6, 4, -1}};
    return {.order = order, .coefficients = kCoefficients[order]};
}

// RFC 9639 9.2.6.
std::optional<Predictor> ReadLinearPredictor(BitReader& in, size_t order)
{
    const auto precision = static_cast<int>(in.Bits(4)) + 1;
    Predictor predictor{.order = order, .shift = static_cast<int>(in.SignedBits(5))};
    // A coded precision of 15 is invalid, and shifting by a negative count would be undefined.
    if (precision == 16 || predictor.shift < 0)
        return std::nullopt;
    ReadPlain(in, precision, std::span(predictor.coefficients.data(), order));
    return predictor;
}

template <class Sample>
bool DecodePredicted(BitReader& in, uint32_t type, int bits, std::span<Sample> block)
{
    const bool linear = type >= 32;
    const size_t order = linear ? type - 31 : type - 8;
    // Leaves 8 to 12 for fixed orders 0 to 4, and 32 to 63 for linear orders 1 to 32. A type below
    // 8 wraps the order around, but is refused first. The warm-up must fit in the block.
    if (type < 8 || (!linear && order > kMaxFixedOrder) || order > block.size())
        return false;
    ReadPlain(in, bits, block.first(order));
    const std::optional<Predictor> predictor = linear ? ReadLinearPredictor(in, order) : FixedPredictor(order);
    if (!predictor || !ReadResidual(in, order, block))
        return false;
    Restore(*predictor, block, std::make_index_sequence<kMaxLpcOrder>());
    return true;
}

// RFC 9639 9.2.
template <class Sample>
bool DecodeSubframe(BitReader& in, int bits, std::span<Sample> block)
{
    constexpr uint32_t kConstant = 0;
    constexpr uint32_t kVerbatim = 1;

    const bool padding = in.Bit();
    const uint32_t type = in.Bits(6);
    // The count is stored less one in unary: after the flag, the bits 001 mean three wasted bits.
    // It is widened before the addition, so that this cannot wrap.
    const uint64_t wastedBits = in.Bit() ? uint64_t{in.Unary()} + 1 : 0;
    if (padding || wastedBits >= static_cast<uint64_t>(bits))
        return false;
    // Everything in the subframe is coded in the narrower width; the shift at the end restores the
    // scale.
    bits -= static_cast<int>(wastedBits);

    if (type == kConstant)
        std::fill(block.begin(), block.end(), static_cast<Sample>(in.SignedBits(bits)));
    else if (type == kVerbatim)
        ReadPlain(in, bits, block);
    else if (!DecodePredicted(in, type, bits, block))
        return false;

    if (wastedBits > 0) {
        for (Sample& sample : block)
            sample <<= wastedBits;
    }
    return in.Ok();
}

// RFC 9639 4.2.
template <class Sample>
void RestoreStereo(Stereo stereo, Sample* __restrict first, Sample* __restrict second, size_t count)
{
    using Wrapping = std::make_unsigned_t<Sample>;
    if (stereo == Stereo::LeftSide) {
        for (size_t i = 0; i < count; ++i)
            second[i] = static_cast<Sample>(Wrapping(first[i]) - Wrapping(second[i]));
    } else if (stereo == Stereo::SideRight) {
        for (size_t i = 0; i < count; ++i)
            first[i] = static_cast<Sample>(Wrapping(first[i]) + Wrapping(second[i]));
    } else if (stereo == Stereo::MidSide) {
        for (size_t i = 0; i < count; ++i) {
            // Mid is half the sum, rounded down, and side is left less right. Left 5 and right 2
            // are stored as mid 3 and side 3: right is 3 - 1 = 2, and left is 2 + 3 = 5.
            const Wrapping right = Wrapping(first[i]) - Wrapping(second[i] >> 1);
            first[i] = static_cast<Sample>(right + Wrapping(second[i]));
            second[i] = static_cast<Sample>(right);
        }
    }
}

template <class Sample>
bool DecodeChannels(BitReader& in, const FrameHeader& header, int channels, std::vector<Sample>& samples)
{
    const size_t size = header.blockSize;
    // The difference of two samples needs one bit more than they do, 17 for 16-bit sound. It is
    // the first channel only in SideRight.
    const int sideChannel = header.stereo == Stereo::Independent ? -1 : header.stereo == Stereo::SideRight ? 0 : 1;
    samples.resize(size * channels);
    for (int channel = 0; channel < channels; ++channel) {
        const int bits = header.bitsPerSample + (channel == sideChannel ? 1 : 0);
        if (!DecodeSubframe(in, bits, std::span(samples).subspan(channel * size, size)))
            return false;
    }
    // With one channel the second pointer is the end of the buffer, but such a frame is
    // Independent, and nothing is touched.
    RestoreStereo(header.stereo, samples.data(), samples.data() + size, size);
    return true;
}

template <class Convert>
void Interleave(const int32_t* in, size_t stride, int channels, size_t count, float* out, Convert convert)
{
    if (channels == 2) { // a loop of its own, which vectorises
        for (size_t i = 0; i < count; ++i) {
            out[2 * i] = convert(in[i]);
            out[2 * i + 1] = convert(in[stride + i]);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        for (int channel = 0; channel < channels; ++channel)
            *out++ = convert(in[channel * stride + i]);
    }
}

} // namespace

FrameDecoder::Result FrameDecoder::Decode(ByteSpan bytes)
{
    BitReader in(bytes);
    // Running out of bytes is told apart from damage by the reader's state at the time of the
    // call, so garbled lengths that lead past the end also ask for more bytes.
    const auto failure = [&] { return in.Ok() ? Result::Damaged : Result::NeedsMoreBytes; };

    const std::optional<FrameHeader> header = ParseFrameHeader(in, bytes, m_info);
    if (!header)
        return failure();
    m_header = *header;

    // Up to 31 bits, a side channel still fits in 32. A 32-bit frame needs 33 for it, so it is
    // decoded in the wide samples and narrowed once stereo is undone.
    if (m_header.bitsPerSample < 32) {
        if (!DecodeChannels(in, m_header, m_info.channels, m_samples))
            return failure();
    } else {
        if (!DecodeChannels(in, m_header, m_info.channels, m_wideSamples))
            return failure();
        m_samples.assign(m_wideSamples.begin(), m_wideSamples.end());
    }

    // Zero bits fill up the last byte before the CRC-16. The CRC is counted into the frame's
    // bytes, so an intact frame comes to 0, and the next one begins right after.
    in.AlignToByte();
    in.Skip(16);
    m_frameBytes = in.BytePosition();
    return in.Ok() && Crc16(bytes.first(m_frameBytes)) == 0 ? Result::Decoded : failure();
}

// The same scale as for a WAVE file: 2 to the power of the bits less one.
void FrameDecoder::ToFloat(int first, int count, float* out) const
{
    // Moves every channel on by the same offset, since Interleave finds channel n at n block sizes
    // from its start. The range asked for must lie within the block.
    const int32_t* in = m_samples.data() + first;
    // Worked out in double, as a float cannot hold every 32-bit sample; the result is rounded
    // once. At 16 bits, -32768 becomes -1.
    const double scale = 1.0 / static_cast<double>(int64_t{1} << (m_header.bitsPerSample - 1));
    Interleave(in, m_header.blockSize, m_info.channels, count, out,
               [=](int32_t sample) { return static_cast<float>(sample * scale); });
}

void FrameDecoder::AppendWaveBytes(LByteBuffer& bytes) const
{
    // Rounded up to whole bytes: 12 bits take two, 20 bits three. The lowest byte goes first, and
    // the sign fills the bits above the sample.
    const auto size = size_t(m_info.bitsPerSample + 7) / 8;
    const auto frames = size_t(m_header.blockSize);
    const auto channels = size_t(m_info.channels);
    const size_t start = bytes.size();
    bytes.resize(start + frames * channels * size);
    // Taken after the resize, which may move the buffer.
    uint8_t* out = bytes.data() + start;
    if (size == 2) { // a loop of its own, which vectorises
        for (size_t i = 0; i < frames; ++i) {
            for (size_t channel = 0; channel < channels; ++channel, out += 2) {
                const auto sample = static_cast<uint16_t>(m_samples[channel * frames + i]);
                out[0] = static_cast<uint8_t>(sample);
                out[1] = static_cast<uint8_t>(sample >> 8);
            }
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        for (size_t channel = 0; channel < channels; ++channel) {
            const auto sample = static_cast<uint32_t>(m_samples[channel * frames + i]);
            for (size_t byte = 0; byte < size; ++byte)
                *out++ = static_cast<uint8_t>(sample >> (8 * byte));
        }
    }
}

// RFC 9639 8.2.
StreamInfo ParseStreamInfo(ByteSpan bytes)
{
    // Expects the block's 34 bytes without the metadata header before them.
    BitReader in(bytes);
    StreamInfo info;
    in.Skip(16); // minimum block size
    info.maxBlockSize = in.Bits(16);
    in.Skip(24); // minimum frame size
    info.maxFrameBytes = in.Bits(24);
    info.sampleRate = static_cast<int>(in.Bits(20));
    // Channels and bits are stored less one: stereo as 1, 16 bits as 15.
    info.channels = static_cast<int>(in.Bits(3)) + 1;
    info.bitsPerSample = static_cast<int>(in.Bits(5)) + 1;
    // The total has 36 bits and is read in two parts, the first widened before its shift. The
    // format uses 0 for an unknown total.
    info.totalSamples = int64_t{in.Bits(4)} << 32;
    info.totalSamples |= in.Bits(32);
    for (uint8_t& byte : info.md5)
        byte = static_cast<uint8_t>(in.Bits(8));
    return info;
}

} // namespace tolvane::flac

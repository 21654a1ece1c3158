/*
 * Turns packed PCM bytes of integer, float and G.711 samples into floats, and floats back into
 * integer PCM, and measures or scales float samples. On the way in, a switch over the format picks
 * a decoder for one sample and one shared loop runs it over the buffer; integers are divided by a
 * power of two, so they span -1 to just under or at 1. On the way out, samples are scaled, rounded
 * and saturated before the cast to an integer. No state is kept between calls, and counts are of
 * single samples, not of frames, except where a channel is measured.
 */
#include "audio/sources/sample_conversion.h"

#include "audio/sources/sound_source.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tolvane {
namespace {

// 2 to the power of the bits less one, as in AES17 and in the other programs that convert samples.
constexpr float kScale8 = 128.0f;
constexpr float kScale16 = 32768.0f;
constexpr double kScale24 = 8388608.0;
// Double, because the upper limit of scale - 1 is 2147483647 here: a float would round that up to
// 2147483648, which no int32_t holds.
constexpr double kScale32 = 2147483648.0;

// The little-endian words are loaded as they stand and just the big-endian ones are swapped, which
// is right on a little-endian machine alone.
static_assert(std::endian::native == std::endian::little);

template <class Word>
Word Load(const uint8_t* bytes)
{
    Word word;
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for the
    // word.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The width is a template argument, so that each format gets a loop of its own with a fixed
// stride. The two buffers must not overlap: converting in place would break the promise of
// __restrict.
template <int kBytes, class Decode>
void Convert(float* __restrict out, const uint8_t* __restrict bytes, size_t count, Decode decode)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = decode(bytes + i * kBytes);
}

float From16(uint16_t word)
{
    return static_cast<int16_t>(word) / kScale16;
}

float From32(uint32_t word)
{
    // Divided as a double, which holds each int32_t exactly, so that rounding happens once, in the
    // cast; 2147483647 comes out as 1.0f.
    return static_cast<float>(static_cast<int32_t>(word) / kScale32);
}

float From24(uint32_t high, uint32_t middle, uint32_t low)
{
    // The three bytes go to the top of the word, which puts their sign bit at bit 31: 0x800000
    // becomes 0x80000000 and gives -1.
    return From32(high << 24 | middle << 16 | low << 8);
}

// NaN, infinity and doubles beyond a float's range, such as 1e300, become silence. Finite values
// above 1 are kept, not clipped.
float Finite(double sample)
{
    const auto narrowed = static_cast<float>(sample);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}

float FromALaw(uint8_t code)
{
    code ^= 0x55;
    const int segment = code >> 4 & 7;
    // The 8 is half a quantising step, so no code gives zero: 0xD5 becomes 0x80 and gives 8, and
    // 0x55 gives -8. The largest magnitude is (248 + 256) << 6 = 32256.
    const int mantissa = (code & 15) << 4 | 8;
    const int magnitude = segment == 0 ? mantissa : (mantissa + 0x100) << (segment - 1);
    return static_cast<float>(code & 0x80 ? magnitude : -magnitude) / kScale16;
}

float FromULaw(uint8_t code)
{
    constexpr int kBias = 0x84;
    code ^= 0xFF;
    // The bias is added before the shift and taken off after it: 0xFF inverts to 0 and gives 132 -
    // 132 = 0, while 0x80 inverts to 0x7F and gives (252 << 7) - 132 = 32124.
    const int magnitude = ((((code & 15) << 3) + kBias) << (code >> 4 & 7)) - kBias;
    return static_cast<float>(code & 0x80 ? -magnitude : magnitude) / kScale16;
}

// In this order of comparisons a NaN gives `low`, and the loops around it vectorise.
template <class Real>
Real Saturate(Real value, Real low, Real high)
{
    value = value > low ? value : low;
    return value < high ? value : high;
}

// To the nearest integer, halves to the even one as the processor rounds, within [-scale, scale - 1].
template <class Real>
Real RoundToScale(float sample, Real scale)
{
    return Saturate(std::nearbyint(sample * scale), -scale, scale - 1);
}

} // namespace

int BytesPerSample(PcmFormat format)
{
    using enum PcmFormat;
    switch (format) {
    case U8:
    case S8:
    case ALaw:
    case ULaw:
        return 1;
    case S16Le:
    case S16Be:
        return 2;
    case S24Le:
    case S24Be:
        return 3;
    case Float64Le:
    case Float64Be:
        return 8;
    default:
        return 4;
    }
}

float MaxAmplitudeOf(PcmFormat format)
{
    using enum PcmFormat;
    // The G.711 formats count as integer ones, as they expand to 16-bit values.
    const bool isFloat = format == Float32Le || format == Float32Be || format == Float64Le || format == Float64Be;
    return isFloat ? kFloatAmplitude : kIntegerAmplitude;
}

void PcmToFloatSamples(PcmFormat format, float* out, const uint8_t* bytes, size_t count)
{
    using enum PcmFormat;
    using In = const uint8_t*;
    switch (format) {
    case U8:
        return Convert<1>(out, bytes, count, [](In in) { return (*in - 128) / kScale8; });
    case S8:
        return Convert<1>(out, bytes, count, [](In in) { return static_cast<int8_t>(*in) / kScale8; });
    case S16Le:
        return Convert<2>(out, bytes, count, [](In in) { return From16(Load<uint16_t>(in)); });
    case S16Be:
        return Convert<2>(out, bytes, count, [](In in) { return From16(__builtin_bswap16(Load<uint16_t>(in))); });
    case S24Le:
        return Convert<3>(out, bytes, count, [](In in) { return From24(in[2], in[1], in[0]); });
    case S24Be:
        return Convert<3>(out, bytes, count, [](In in) { return From24(in[0], in[1], in[2]); });
    case S32Le:
        return Convert<4>(out, bytes, count, [](In in) { return From32(Load<uint32_t>(in)); });
    case S32Be:
        return Convert<4>(out, bytes, count, [](In in) { return From32(__builtin_bswap32(Load<uint32_t>(in))); });
    case Float32Le:
        return Convert<4>(out, bytes, count, [](In in) { return Finite(Load<float>(in)); });
    case Float32Be:
        return Convert<4>(out, bytes, count,
                          [](In in) { return Finite(std::bit_cast<float>(__builtin_bswap32(Load<uint32_t>(in)))); });
    case Float64Le:
        return Convert<8>(out, bytes, count, [](In in) { return Finite(Load<double>(in)); });
    case Float64Be:
        return Convert<8>(out, bytes, count,
                          [](In in) { return Finite(std::bit_cast<double>(__builtin_bswap64(Load<uint64_t>(in)))); });
    case ALaw:
        return Convert<1>(out, bytes, count, [](In in) { return FromALaw(*in); });
    case ULaw:
        return Convert<1>(out, bytes, count, [](In in) { return FromULaw(*in); });
    }
}

void FloatToUnsigned8Samples(uint8_t* out, const float* in, size_t count)
{
    // Rounded as a signed value first, then moved up by 128: -1 gives 0, silence 128, and 1
    // saturates at 127 and gives 255.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(static_cast<int>(RoundToScale(in[i], kScale8)) + 128);
}

void FloatToInt16Samples(int16_t* out, const float* in, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(RoundToScale(in[i], kScale16));
}

void FloatToInt24Samples(uint8_t* out, const float* in, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Cast through int32_t, as a negative number has no defined conversion from floating point
        // to an unsigned type. -1 becomes 0xFF800000, whose low three bytes are written as 00 00
        // 80.
        const auto word = static_cast<uint32_t>(static_cast<int32_t>(RoundToScale(in[i], kScale24)));
        *out++ = static_cast<uint8_t>(word);
        *out++ = static_cast<uint8_t>(word >> 8);
        *out++ = static_cast<uint8_t>(word >> 16);
    }
}

void FloatToInt32Samples(int32_t* out, const float* in, size_t count)
{
    std::transform(in, in + count, out,
                   [](float sample) { return static_cast<int32_t>(RoundToScale(sample, kScale32)); });
}

void ScaleSamples(float* samples, size_t count, float factor)
{
    for (size_t i = 0; i < count; ++i)
        samples[i] *= factor;
}

float FindPeak(const float* samples, size_t count)
{
    // Magnitudes order as their bit patterns do, and an integer maximum vectorises where a float one does not.
    int32_t peak = 0;
    // The mask clears the sign bit, so -0.5 counts as 0.5. A NaN has a larger pattern than
    // infinity and so becomes the peak.
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::bit_cast<int32_t>(samples[i]) & INT32_MAX);
    return std::bit_cast<float>(peak);
}

float ChannelMeanSquare(int channel, const float* samples, size_t frames, int channels)
{
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double sample = samples[i * channels + channel];
        sum += sample * sample;
    }
    // No frames give 0 instead of the NaN of 0 / 0.
    return frames == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(frames));
}

} // namespace tolvane

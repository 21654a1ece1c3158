// Between stored samples and floats. Full scale is 2 to the power of the bits less one (128, 32768 and so on), so a
// sample survives the trip to float and back, also to fewer bits when those it loses are zero. `count` is in samples,
// not frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

enum class PcmFormat {
    U8,
    S8,
    S16Le,
    S16Be,
    S24Le,
    S24Be,
    S32Le,
    S32Be,
    Float32Le,
    Float32Be,
    Float64Le,
    Float64Be,
    ALaw, // ITU-T G.711
    ULaw,
};

int BytesPerSample(PcmFormat format);

// kIntegerAmplitude or kFloatAmplitude.
float MaxAmplitudeOf(PcmFormat format);

// `bytes` needs no alignment. A float sample that is not a finite number becomes 0.
void PcmToFloatSamples(PcmFormat format, float* out, const uint8_t* bytes, size_t count);

// These round to the nearest integer, halves to the even one, and saturate.
void FloatToUnsigned8Samples(uint8_t* out, const float* in, size_t count);
void FloatToInt16Samples(int16_t* out, const float* in, size_t count);
void FloatToInt24Samples(uint8_t* out, const float* in, size_t count); // three bytes each, little-endian, rounded
void FloatToInt32Samples(int32_t* out, const float* in, size_t count);

void ScaleSamples(float* samples, size_t count, float factor);

// The largest magnitude.
float FindPeak(const float* samples, size_t count);

float ChannelMeanSquare(int channel, const float* samples, size_t frames, int channels);

} // namespace tolvane

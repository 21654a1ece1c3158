// The entropy coding and the inverse transform of a ProRes slice (SMPTE RDD 36, sections 7.1 to 7.4).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tolvane::prores {

constexpr int kBlockSide = 8;
constexpr int kBlockSamples = kBlockSide * kBlockSide;
constexpr uint16_t kOpaque = 1023;

using QuantisationFactors = std::array<int16_t, kBlockSamples>;

// Decodes one colour component of a slice into blocks of 64 coefficients, of which there must be a power of two.
// Coefficients that damaged or short data does not reach are 0.
void DecodeProResCoefficients(std::span<const uint8_t> data, bool interlaced, std::span<int16_t> blocks);

// Decodes the run-length coded alpha of a slice, of 8 or 16 bits a sample, into 10-bit values.
void DecodeProResAlpha(std::span<const uint8_t> data, int bits, std::span<uint16_t> values);

// Dequantises and transforms one block into 10-bit samples.
void ProResInverseDct(const int16_t* block, const QuantisationFactors& factors, uint16_t* out, size_t stride);

} // namespace tolvane::prores

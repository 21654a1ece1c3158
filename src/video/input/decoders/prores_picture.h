// Decodes one picture of a ProRes frame, which is the frame or one of its fields, into planes of 10-bit samples.
#pragma once

#include "base/bytes.h"
#include "video/input/decoders/prores_entropy.h"

#include <optional>

namespace tolvane::prores {

constexpr uint16_t kNeutralChroma = 512;

using QuantisationMatrix = std::array<uint8_t, kBlockSamples>;

enum class InterlaceMode : uint8_t { Progressive = 0, TopFieldFirst = 1, BottomFieldFirst = 2 };

struct FrameHeader {
    int width = 0;
    int height = 0;
    bool is444 = false;
    InterlaceMode interlaceMode = InterlaceMode::Progressive;
    int alphaBits = 0; // 0, 8 or 16
    QuantisationMatrix lumaMatrix;
    QuantisationMatrix chromaMatrix;
};

struct Plane {
    std::vector<uint16_t> samples;
    size_t stride = 0;

    uint16_t* Row(int y) { return &samples[y * stride]; }
    const uint16_t* Row(int y) const { return &samples[y * stride]; }
};

// They are padded to whole macroblocks, so that no block has to be clipped. What no slice covers keeps the samples of
// the frame before.
struct Planes {
    Plane y, cb, cr, alpha;

    // False when the frame is too large, for the memory or for the bytes that are said to hold it.
    bool Prepare(const FrameHeader& header, size_t codedSize);
};

// `firstLine` is 1 for a bottom field and 0 otherwise.
bool DecodePicture(ByteSpan picture, const FrameHeader& header, int firstLine, Planes& planes);

} // namespace tolvane::prores

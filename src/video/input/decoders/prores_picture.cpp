/*
 * Splits a picture into slices and writes their samples straight into the planes. DecodePicture
 * derives the slice grid from the frame's size and walks the table of slice sizes and the slice
 * data in step; DecodeSlice cuts each slice into its components and scales the matrices for them.
 * Planes::Prepare must have run for the same header, because rows are written without a bounds
 * check, relying on the padded size. When decoding fails midway, the slices already done stay in
 * the planes.
 */
#include "video/input/decoders/prores_picture.h"

#include "base/rational.h"
#include "base/system_info.h"

#include <bit>

namespace tolvane::prores {
namespace {

constexpr int kMacroblockSide = 16;
constexpr int kMacroblockSamples = kMacroblockSide * kMacroblockSide;
constexpr int kWidestSlice = 8; // in macroblocks
constexpr uint16_t kBlack = 64;

// Where the blocks of a macroblock lie, in coding order (RDD 36, 7.5.2).
struct BlockPlace {
    int x, y;
};
constexpr BlockPlace kLumaBlocks[] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
// Chroma blocks go down before they go across, unlike those of luma.
constexpr BlockPlace kChroma444Blocks[] = {{0, 0}, {0, 8}, {8, 0}, {8, 8}};
constexpr BlockPlace kChroma422Blocks[] = {{0, 0}, {0, 8}};

struct SlicePlace {
    int column; // in macroblocks, as is the width
    int width;
    int firstLine; // of the frame
    int lineStep;  // 2 for a field
};

void Resize(Plane& plane, size_t width, size_t height, uint16_t background)
{
    // Planes that have the right size already are left untouched, which is what keeps the samples
    // of the frame before.
    if (plane.stride != width || plane.samples.size() != width * height)
        plane = {std::vector<uint16_t>(width * height, background), width};
}

QuantisationFactors ScaleMatrix(const QuantisationMatrix& matrix, int quantiserIndex)
{
    const int index = std::clamp(quantiserIndex, 1, 224);
    // Steps of 1 up to 128 and of 4 above it: 128 stays 128, 129 becomes 132 and 224 becomes 512.
    const int scale = index <= 128 ? index : 4 * index - 384;
    QuantisationFactors factors;
    for (size_t i = 0; i < factors.size(); ++i)
        factors[i] = int16_t(matrix[i] * scale);
    return factors;
}

void DecodeComponent(ByteSpan data, const QuantisationFactors& factors, std::span<const BlockPlace> blocks,
                     const SlicePlace& slice, Plane& plane)
{
    if (data.empty())
        return;
    // Room for the largest slice, 8 macroblocks with 4 blocks each. Widths of 1, 2, 4 or 8 times 2
    // or 4 blocks also give the power of two that DecodeProResCoefficients needs.
    alignas(32) std::array<int16_t, kWidestSlice * kMacroblockSamples> coefficients;
    DecodeProResCoefficients(data, slice.lineStep != 1,
                             std::span(coefficients).first(slice.width * blocks.size() * kBlockSamples));

    // 16 samples for the four blocks of luma or 4:4:4 chroma, 8 for the two of 4:2:2.
    const size_t macroblockWidth = blocks.size() / 2 * kBlockSide;
    const int16_t* block = coefficients.data();
    for (int column = slice.column; column < slice.column + slice.width; ++column) {
        for (const BlockPlace& place : blocks) {
            uint16_t* out = plane.Row(slice.firstLine + place.y * slice.lineStep) + column * macroblockWidth + place.x;
            // In a field the stride is doubled, so that a block skips the lines of the other
            // field.
            ProResInverseDct(block, factors, out, plane.stride * slice.lineStep);
            block += kBlockSamples;
        }
    }
}

void DecodeAlpha(ByteSpan data, int bits, const SlicePlace& slice, Plane& plane)
{
    const int width = slice.width * kMacroblockSide;
    std::array<uint16_t, kWidestSlice * kMacroblockSamples> values;
    // Alpha is not split into blocks: its values run line by line over the whole width of the
    // slice.
    DecodeProResAlpha(data, bits, std::span(values).first(width * kMacroblockSide));
    for (int y = 0; y < kMacroblockSide; ++y)
        std::copy_n(&values[y * width], width,
                    plane.Row(slice.firstLine + y * slice.lineStep) + slice.column * kMacroblockSide);
}

// RDD 36, 5.3.
bool DecodeSlice(ByteSpan data, const FrameHeader& frame, const SlicePlace& slice, Planes& planes)
{
    constexpr size_t kShortestHeader = 6;
    // A slice too short for a header counts as left out, not as an error, and its area stays as it
    // was.
    if (data.size() < kShortestHeader)
        return true;

    ByteReader in(data);
    // The header's size is in the upper 5 bits of its first byte: 0x30 means 6 bytes and 0x40
    // means 8.
    ByteReader header = in.Sub(data[0] / 8);
    header.Skip(1);
    const int quantiserIndex = header.U8();
    const ByteSpan luma = in.Bytes(header.U16Be());
    const ByteSpan cb = in.Bytes(header.U16Be());
    // A 6-byte header has no room for the size of cr, which then takes all that is left. Any alpha
    // plane gets no data in that case and becomes opaque.
    const ByteSpan cr = in.Bytes(header.Remaining() >= 2 ? header.U16Be() : in.Remaining());
    if (!header.Ok() || !in.Ok())
        return false;

    using Blocks = std::span<const BlockPlace>;
    const Blocks chromaBlocks = frame.is444 ? Blocks(kChroma444Blocks) : Blocks(kChroma422Blocks);
    const QuantisationFactors chromaFactors = ScaleMatrix(frame.chromaMatrix, quantiserIndex);
    DecodeComponent(luma, ScaleMatrix(frame.lumaMatrix, quantiserIndex), kLumaBlocks, slice, planes.y);
    DecodeComponent(cb, chromaFactors, chromaBlocks, slice, planes.cb);
    DecodeComponent(cr, chromaFactors, chromaBlocks, slice, planes.cr);
    if (frame.alphaBits != 0)
        DecodeAlpha(in.Rest(), frame.alphaBits, slice, planes.alpha);
    return true;
}

} // namespace

bool Planes::Prepare(const FrameHeader& header, size_t codedSize)
{
    const size_t width = RoundUp(header.width, kMacroblockSide);
    // A row of field macroblocks covers 32 lines of the frame, so the height is padded to that for
    // both kinds: 1080 becomes 1088.
    const size_t height = RoundUp(header.height, 2 * kMacroblockSide);

    // Even an empty slice has its entry in the index.
    if (codedSize < size_t(header.width) * header.height / (kWidestSlice * kMacroblockSamples))
        return false;
    // Asked only when the size changes. Four full planes are the upper bound, for 4:4:4 with
    // alpha.
    if (y.samples.size() != width * height && !CanAllocate(4 * width * height * sizeof(uint16_t)))
        return false;

    Resize(y, width, height, kBlack);
    Resize(cb, header.is444 ? width : width / 2, height, kNeutralChroma);
    Resize(cr, header.is444 ? width : width / 2, height, kNeutralChroma);
    Resize(alpha, header.alphaBits != 0 ? width : 0, height, kOpaque);
    return true;
}

// RDD 36, 5.2.
bool DecodePicture(ByteSpan picture, const FrameHeader& header, int firstLine, Planes& planes)
{
    ByteReader in(picture);
    ByteReader pictureHeader = in.Sub(picture.empty() ? 0 : picture[0] / 8);
    pictureHeader.Skip(7); // sizes and the slice count, which follows from the frame's size
    const int sliceWidth = 1 << (pictureHeader.U8() >> 4);
    if (!pictureHeader.Ok() || sliceWidth > kWidestSlice)
        return false;

    const int lineStep = header.interlaceMode == InterlaceMode::Progressive ? 1 : 2;
    const int columns = DivideRoundingUp(header.width, kMacroblockSide);
    const int rows = DivideRoundingUp(header.height, kMacroblockSide * lineStep);
    // What is left of a row after the full slices is split into powers of two. A width of 720 has
    // 45 columns: five slices of 8, then 5 = 4 + 1, so popcount adds 2 and there are 7. The loop
    // below must arrive at the same number, or the slice data would not start where the table
    // ends.
    const int slicesPerRow = columns / sliceWidth + std::popcount(unsigned(columns % sliceWidth));
    ByteReader sizes = in.Sub(size_t(rows) * slicesPerRow * sizeof(uint16_t));

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            const int width = std::min<int>(sliceWidth, std::bit_floor(unsigned(columns - column)));
            const SlicePlace slice{column, width, firstLine + row * kMacroblockSide * lineStep, lineStep};
            // in.Ok() is asked after the slice's bytes were taken, so a size that reaches past the
            // picture is caught here.
            if (!DecodeSlice(in.Bytes(sizes.U16Be()), header, slice, planes) || !in.Ok())
                return false;
            column += width;
        }
    }
    return true;
}

} // namespace tolvane::prores

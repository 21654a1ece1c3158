// Packed RGB to YUV. Each chroma sample is the mean of the pixels that share it; alpha plays no part.
#include "image/buffer/converters.h"
#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"
#include "image/buffer/yuv_color.h"

namespace tolvane::pixel {
namespace {

// Channel sums over a block of two by two pixels. At an odd edge a pixel stands in for its missing neighbour.
class BlockSum {
public:
    // Takes the two columns and two rows separately, so that an edge can pass the same one twice.
    // The sum always covers four pixels, and no other divisor is needed at the edges.
    template <typename From>
    static BlockSum Of(const uint8_t* upper, const uint8_t* lower, size_t left, size_t right)
    {
        BlockSum sum;
        sum.Add(From::Load(upper + left * From::kBytes));
        sum.Add(From::Load(upper + right * From::kBytes));
        sum.Add(From::Load(lower + left * From::kBytes));
        sum.Add(From::Load(lower + right * From::kBytes));
        return sum;
    }

    // The channels are sums of four pixels, 2^2 times their mean, and the 2 passed on is that
    // power.
    uint8_t U(const RgbToYuvMatrix& matrix) const { return matrix.U(Red(), Green(), Blue(), 2); }
    uint8_t V(const RgbToYuvMatrix& matrix) const { return matrix.V(Red(), Green(), Blue(), 2); }

private:
    void Add(Argb color)
    {
        // Red and blue share one word: four times 255 is 1020, ten bits, so blue cannot reach red
        // at bit 16. Green is summed apart because blue would run into it, and it into red. The
        // masks drop alpha.
        m_redAndBlue += color & 0x00FF00FF;
        m_green += color & 0x0000FF00;
    }

    int Red() const { return static_cast<int>(m_redAndBlue >> 16); }
    int Green() const { return static_cast<int>(m_green >> 8); }
    int Blue() const { return static_cast<int>(m_redAndBlue & 0xFFFF); }

    uint32_t m_redAndBlue = 0;
    uint32_t m_green = 0;
};

template <typename From, size_t kStep>
void ConvertLumaRow(const RgbToYuvMatrix matrix, uint8_t* __restrict to, const uint8_t* __restrict from, size_t width)
{
    for (size_t x = 0; x < width; ++x) {
        const Argb color = From::Load(from + x * From::kBytes);
        to[x * kStep] = matrix.Y(RedOf(color), GreenOf(color), BlueOf(color));
    }
}

template <typename From, size_t kStep>
void ConvertChromaRow(const RgbToYuvMatrix matrix, uint8_t* __restrict u, uint8_t* __restrict v,
                      const uint8_t* __restrict upper, const uint8_t* __restrict lower, size_t width)
{
    // The left column follows from the sample, while the right one is passed in because it differs
    // at an odd edge.
    const auto convert = [&](size_t sample, size_t right) {
        const BlockSum sum = BlockSum::Of<From>(upper, lower, 2 * sample, right);
        u[sample * kStep] = sum.U(matrix);
        v[sample * kStep] = sum.V(matrix);
    };
    for (size_t sample = 0; sample < width / 2; ++sample)
        convert(sample, 2 * sample + 1);
    // The last column is used as both left and right. At width 5, sample 2 reads column 4 twice.
    if (width % 2 != 0)
        convert(width / 2, width - 1);
}

template <typename From>
void ConvertToYuv420(LImageBuffer& destination, const LImageBuffer& source)
{
    // Size and range pick the matrix by the source's size, and only Yuvj420p asks for full range.
    const RgbToYuvMatrix& matrix =
        ChooseRgbToYuvMatrix(source.GetSize(), destination.GetPixelFormat() == ImagePixelFormat::Yuvj420p);
    const ImagePlane u = destination.GetWritablePlane(1);
    const ImagePlane v = destination.GetWritablePlane(2);
    const size_t width = source.GetWidth();
    RunVectorized([&] {
        for (int y = 0; y < source.GetHeight(); ++y) {
            ConvertLumaRow<From, 1>(matrix, destination.Row(y), source.Row(y), width);
            // Chroma waits for the lower row of a block, or for the last row of the image. y & ~1
            // finds the upper row: 3 goes with 2, while at height 5 row 4 goes with itself.
            if (y % 2 != 0 || y + 1 == source.GetHeight())
                ConvertChromaRow<From, 1>(matrix, u.Row(y / 2), v.Row(y / 2), source.Row(y & ~1), source.Row(y), width);
        }
    });
}

template <typename From>
void ConvertToYuyv(LImageBuffer& destination, const LImageBuffer& source)
{
    // Yuyv422 is written in limited range, so the full-range flag is false.
    const RgbToYuvMatrix& matrix = ChooseRgbToYuvMatrix(source.GetSize(), false);
    const size_t width = source.GetWidth();
    for (int y = 0; y < source.GetHeight(); ++y) {
        uint8_t* const row = destination.Row(y);
        ConvertLumaRow<From, 2>(matrix, row, source.Row(y), width);
        // Yuyv422 keeps chroma for every row, so the same row is passed as upper and lower. Each
        // pixel then counts twice and the sum is still one of four.
        ConvertChromaRow<From, 4>(matrix, row + 1, row + 3, source.Row(y), source.Row(y), width);
        // Fills the second luma of the last pair, which has no pixel: at width 5, byte 10 repeats
        // byte 8.
        if (width % 2 != 0)
            row[2 * width] = row[2 * width - 2];
    }
}

} // namespace

void ConvertRgbToYuv(LImageBuffer& destination, const LImageBuffer& source)
{
    // The source must be packed RGB. Every destination other than Yuyv422 is written as three
    // planes, with U in plane 1 and V in plane 2.
    WithTraits(source.GetPixelFormat(), [&]<typename From>(From) {
        if (destination.GetPixelFormat() == ImagePixelFormat::Yuyv422)
            ConvertToYuyv<From>(destination, source);
        else
            ConvertToYuv420<From>(destination, source);
    });
}

} // namespace tolvane::pixel

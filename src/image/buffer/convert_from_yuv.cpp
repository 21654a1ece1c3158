// YUV to packed RGB. Chroma is not interpolated: the pixels that share a sample all take it as it is.
#include "image/buffer/converters.h"
#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"
#include "image/buffer/yuv_color.h"

namespace tolvane::pixel {
namespace {

// Weights are whole numbers of 1/1024, so the luma weight 1192 stands for about 1.164.
constexpr int kPrecision = 10;

// In units of 2^-kPrecision.
struct YuvToRgbMatrix {
    int lumaOffset;
    int luma;
    int redFromV;
    int greenFromU;
    int greenFromV;
    int blueFromU;
};

// The limited range has black at 16 and stretches luma; the full range starts at 0 with weight
// 1024, which is exactly 1.
constexpr YuvToRgbMatrix k601{16, 1192, 1634, -401, -832, 2066};
constexpr YuvToRgbMatrix k601Full{0, 1024, 1436, -352, -731, 1815};
constexpr YuvToRgbMatrix k709{16, 1192, 1836, -218, -546, 2163};
constexpr YuvToRgbMatrix k709Full{0, 1024, 1613, -192, -479, 1900};

// What one chroma sample adds to the luma of its pixels.
class ChromaTerms {
public:
    ChromaTerms(const YuvToRgbMatrix& matrix, int u, int v) : m_lumaWeight(matrix.luma)
    {
        // Folds the rounding half and the luma offset into one constant: for k601, 512 - 1192 * 16
        // = -18560. White at luma 235 with neutral chroma then gives (280120 - 18560) >> 10 = 255.
        const int bias = (1 << (kPrecision - 1)) - matrix.luma * matrix.lumaOffset;
        // Chroma is centred on 128, where these terms vanish and the pixel comes out grey.
        m_red = bias + matrix.redFromV * (v - 128);
        m_green = bias + matrix.greenFromU * (u - 128) + matrix.greenFromV * (v - 128);
        m_blue = bias + matrix.blueFromU * (u - 128);
    }

    Argb operator()(int y) const
    {
        // One multiplication is left per pixel, as the rest was worked out once for the chroma
        // sample. The sums can fall below 0 or rise above 255, so each channel is clamped.
        const int luma = m_lumaWeight * y;
        return MakeRgb(ClampToByte((luma + m_red) >> kPrecision), ClampToByte((luma + m_green) >> kPrecision),
                       ClampToByte((luma + m_blue) >> kPrecision));
    }

private:
    int m_lumaWeight;
    int m_red;
    int m_green;
    int m_blue;
};

// Converts one row, or two that share their chroma. `kStep` lies between luma samples: 1 in planes, 2 in Yuyv422.
template <typename To, size_t kStep, bool kTwoRows>
void ConvertYuvRows(const YuvToRgbMatrix matrix, uint8_t* __restrict to, uint8_t* __restrict toBelow,
                    const uint8_t* luma, const uint8_t* lumaBelow, const uint8_t* u, const uint8_t* v, size_t width)
{
    // In planes the chroma samples lie side by side; in Yuyv422 the next U or V comes four bytes
    // later.
    constexpr size_t kChromaStep = kStep == 1 ? 1 : 4;
    // Both samples come in one word, which spares the vector code a shuffle.
    using LumaPair = std::conditional_t<kStep == 1, uint16_t, uint32_t>;
    const auto storePair = [](uint8_t* pixels, const uint8_t* samples, const ChromaTerms& color) {
        const uint32_t pair = LoadWord<LumaPair>(samples);
        To::Store(pixels, color(pair & 0xFF));
        // The first luma is the low byte of the word and the second lies 8 * kStep bits higher: 8
        // bits in planes, and 16 in Yuyv422, where U sits between them.
        To::Store(pixels + To::kBytes, color(pair >> 8 * kStep & 0xFF));
    };
    const size_t pairs = width / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const ChromaTerms color(matrix, u[i * kChromaStep], v[i * kChromaStep]);
        storePair(to + 2 * i * To::kBytes, luma + 2 * i * kStep, color);
        if constexpr (kTwoRows)
            storePair(toBelow + 2 * i * To::kBytes, lumaBelow + 2 * i * kStep, color);
    }
    // The last pixel has no partner and is read alone, because loading a pair would go past the
    // luma of the row. At width 5, pairs is 2, so this is pixel 4 with the third chroma sample.
    if (width % 2 != 0) {
        const ChromaTerms color(matrix, u[pairs * kChromaStep], v[pairs * kChromaStep]);
        To::Store(to + 2 * pairs * To::kBytes, color(luma[2 * pairs * kStep]));
        if constexpr (kTwoRows)
            To::Store(toBelow + 2 * pairs * To::kBytes, color(lumaBelow[2 * pairs * kStep]));
    }
}

const YuvToRgbMatrix& ChooseMatrix(const LImageBuffer& source)
{
    // Only Yuvj420p counts as full range; the other sources get a matrix with black at 16.
    const bool isFullRange = source.GetPixelFormat() == ImagePixelFormat::Yuvj420p;
    if (FollowsBt709(source.GetSize()))
        return isFullRange ? k709Full : k709;
    return isFullRange ? k601Full : k601;
}

template <typename To>
void ConvertFromYuv420(LImageBuffer& destination, const LImageBuffer& source)
{
    const YuvToRgbMatrix& matrix = ChooseMatrix(source);
    const ConstImagePlane u = source.GetPlane(1);
    const ConstImagePlane v = source.GetPlane(2);
    RunVectorized([&] {
        int y = 0;
        // Taking two rows at once lets four pixels share one set of chroma terms. A height of 5
        // handles rows 0 to 3 here and leaves row 4 for the branch below.
        for (; y + 1 < source.GetHeight(); y += 2) {
            ConvertYuvRows<To, 1, true>(matrix, destination.Row(y), destination.Row(y + 1), source.Row(y),
                                        source.Row(y + 1), u.Row(y / 2), v.Row(y / 2), source.GetWidth());
        }
        if (y < source.GetHeight()) {
            // With kTwoRows false the lower row is never touched, so its pointers may be null.
            ConvertYuvRows<To, 1, false>(matrix, destination.Row(y), nullptr, source.Row(y), nullptr, u.Row(y / 2),
                                         v.Row(y / 2), source.GetWidth());
        }
    });
}

template <typename To>
void ConvertFromYuyv(LImageBuffer& destination, const LImageBuffer& source)
{
    const YuvToRgbMatrix& matrix = ChooseMatrix(source);
    RunVectorized([&] {
        for (int y = 0; y < source.GetHeight(); ++y) {
            const uint8_t* const row = source.Row(y);
            // U starts at byte 1 and V at byte 3 of each group of four. Every row has its own
            // chroma, so rows are not paired as they are for Yuv420p.
            ConvertYuvRows<To, 2, false>(matrix, destination.Row(y), nullptr, row, nullptr, row + 1, row + 3,
                                         source.GetWidth());
        }
    });
}

} // namespace

void ConvertYuvToRgb(LImageBuffer& destination, const LImageBuffer& source)
{
    // The destination must be a packed RGB format, which FindConverter ensures. Any source other
    // than Yuyv422 is read as three planes.
    WithTraits(destination.GetPixelFormat(), [&]<typename To>(To) {
        if (source.GetPixelFormat() == ImagePixelFormat::Yuyv422)
            ConvertFromYuyv<To>(destination, source);
        else
            ConvertFromYuv420<To>(destination, source);
    });
}

} // namespace tolvane::pixel

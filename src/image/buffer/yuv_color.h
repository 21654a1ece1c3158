// Luma and chroma of a colour, in integers.
#pragma once

#include "image/buffer/rectangle.h"

#include <cstdint>

namespace tolvane {

// Weights of red, green and blue, in units of 2^-precision.
struct RgbToYuvMatrix {
    int precision;
    int lumaOffset;
    int y[3];
    int u[3];
    int v[3];

    constexpr uint8_t Y(int red, int green, int blue) const
    {
        const int bias = (lumaOffset << precision) + (1 << (precision - 1));
        return static_cast<uint8_t>((y[0] * red + y[1] * green + y[2] * blue + bias) >> precision);
    }

    // The channels are sums over 2^shift pixels.
    constexpr uint8_t U(int red, int green, int blue, int shift) const { return Chroma(u, red, green, blue, shift); }
    constexpr uint8_t V(int red, int green, int blue, int shift) const { return Chroma(v, red, green, blue, shift); }

    // An exact half rounds down, which keeps full-range chroma within a byte.
    constexpr uint8_t Chroma(const int (&weights)[3], int red, int green, int blue, int shift) const
    {
        const int bits = precision + shift;
        const int sum = weights[0] * red + weights[1] * green + weights[2] * blue;
        return static_cast<uint8_t>(128 + ((sum + (1 << (bits - 1)) - 1) >> bits));
    }
};

inline constexpr RgbToYuvMatrix kRgbToYuv601{10, 16, {263, 516, 100}, {-152, -298, 450}, {450, -377, -73}};
inline constexpr RgbToYuvMatrix kRgbToYuv601Full{10, 0, {306, 601, 117}, {-173, -339, 512}, {512, -429, -83}};
inline constexpr RgbToYuvMatrix kRgbToYuv709{14, 16, {2991, 10064, 1016}, {-1649, -5547, 7196}, {7196, -6536, -660}};
inline constexpr RgbToYuvMatrix kRgbToYuv709Full{14, 0, {3483, 11718, 1183}, {-1877, -6315, 8192}, {8192, -7441, -751}};

// Pictures carry no colour description, so their size tells BT.709 from BT.601, as it does in players: pictures from
// 1280 pixels across, or of as many pixels as 1280 x 720, are high definition. Both directions of every conversion
// and every fill hold to this, so that a colour comes back as it went.
constexpr bool FollowsBt709(LSize size)
{
    return size.width >= 1280 || int64_t{size.width} * size.height >= 1280 * 720;
}

constexpr const RgbToYuvMatrix& ChooseRgbToYuvMatrix(LSize size, bool isFullRange)
{
    if (FollowsBt709(size))
        return isFullRange ? kRgbToYuv709Full : kRgbToYuv709;
    return isFullRange ? kRgbToYuv601Full : kRgbToYuv601;
}

// BT.601 in limited range (the levels of DVD-Video) and in full range.
// clang-format off
constexpr uint8_t RgbToY601(int r, int g, int b) { return kRgbToYuv601.Y(r, g, b); }
constexpr uint8_t RgbToU601(int r, int g, int b, int shift = 0) { return kRgbToYuv601.U(r, g, b, shift); }
constexpr uint8_t RgbToV601(int r, int g, int b, int shift = 0) { return kRgbToYuv601.V(r, g, b, shift); }
constexpr uint8_t RgbToYFull(int r, int g, int b) { return kRgbToYuv601Full.Y(r, g, b); }
constexpr uint8_t RgbToUFull(int r, int g, int b, int shift = 0) { return kRgbToYuv601Full.U(r, g, b, shift); }
constexpr uint8_t RgbToVFull(int r, int g, int b, int shift = 0) { return kRgbToYuv601Full.V(r, g, b, shift); }
// clang-format on

} // namespace tolvane

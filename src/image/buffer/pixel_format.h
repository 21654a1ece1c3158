// The pixel formats and what is constant about each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

// A colour with straight alpha, as 0xAARRGGBB. In memory it is a Bgra pixel.
using Argb = uint32_t;

inline constexpr Argb kOpaqueBlack = 0xFF000000;
inline constexpr Argb kOpaqueWhite = 0xFFFFFFFF;
inline constexpr Argb kMissingPixelColor = 0xFFFF00FF; // magenta, so that what was never drawn stands out

constexpr Argb MakeArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

constexpr Argb MakeRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return MakeArgb(0xFF, red, green, blue);
}

// clang-format off
constexpr int AlphaOf(Argb color) { return color >> 24; }
constexpr int RedOf(Argb color) { return color >> 16 & 0xFF; }
constexpr int GreenOf(Argb color) { return color >> 8 & 0xFF; }
constexpr int BlueOf(Argb color) { return color & 0xFF; }
// clang-format on

// Byte formats are named in memory order; the 16-bit ones are little-endian words, named from the top bit.
enum class ImagePixelFormat : int32_t {
    None = -1,
    Bgra = 0,
    Bgr24 = 1,
    Rgb565 = 2,
    Argb1555 = 3,
    Rgb555 = 4,
    Rgba = 5,
    Rgb24 = 6,
    Bits32 = 7,    // can only be copied
    Yuyv422 = 8,   // Y0 U Y1 V for each two pixels
    Yuv420p = 9,   // three planes, limited range
    Yuvj420p = 10, // three planes, full range
    Nv12 = 11,     // a luma plane and a plane of U, V pairs
    Bits4 = 12,    // can only be copied
    Index8 = 13,   // indices into a palette held elsewhere
};

inline constexpr int kPixelFormatCount = 14;

// 0 for the formats with more than one plane.
constexpr int GetBitsPerPixel(ImagePixelFormat format)
{
    constexpr int kBits[kPixelFormatCount] = {32, 24, 16, 16, 16, 32, 24, 32, 16, 0, 0, 0, 4, 8};
    const auto code = static_cast<uint32_t>(format);
    return code < kPixelFormatCount ? kBits[code] : 0;
}

// The distance between two pixels of plane 0; 1 where that is less than a byte or undefined.
constexpr int GetBytesPerPixel(ImagePixelFormat format)
{
    return GetBitsPerPixel(format) > 8 ? GetBitsPerPixel(format) / 8 : 1;
}

// Bgra to Rgb24: the seven formats whose pixels can be read and written as colours.
constexpr bool IsPackedRgbFormat(ImagePixelFormat format)
{
    return format >= ImagePixelFormat::Bgra && format <= ImagePixelFormat::Rgb24;
}

// 4:2:0 in three planes.
constexpr bool IsYuv420Format(ImagePixelFormat format)
{
    return format == ImagePixelFormat::Yuv420p || format == ImagePixelFormat::Yuvj420p;
}

// 4:2:0 in two or three planes.
constexpr bool IsPlanarYuvFormat(ImagePixelFormat format)
{
    return IsYuv420Format(format) || format == ImagePixelFormat::Nv12;
}

constexpr bool HasAlphaChannel(ImagePixelFormat format)
{
    using enum ImagePixelFormat;
    return format == Bgra || format == Argb1555 || format == Rgba || format == Bits32;
}

} // namespace tolvane

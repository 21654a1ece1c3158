// How each packed RGB format is loaded and stored. Kernels are templates over these, written for the vectoriser.
#pragma once

#include "image/buffer/pixel_format.h"

#include <bit>
#include <cstring>

namespace tolvane::pixel {

static_assert(std::endian::native == std::endian::little, "pixels are loaded as whole words");

template <typename Word>
Word LoadWord(const uint8_t* at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

template <typename Word>
void StoreWord(uint8_t* at, Word word)
{
    std::memcpy(at, &word, sizeof word);
}

// Widening by repeating the top bits: fast, and what the conversions and scalers do.
struct Replicated {
    static constexpr uint32_t From5(uint32_t value) { return value << 3 | value >> 2; }
    static constexpr uint32_t From6(uint32_t value) { return value << 2 | value >> 4; }
};

// Widening to the nearest value: what reading single pixels does.
struct Rounded {
    static constexpr uint32_t From5(uint32_t value) { return (value * 255 + 15) / 31; }
    static constexpr uint32_t From6(uint32_t value) { return (value * 255 + 31) / 63; }
};

constexpr uint32_t SwapRedAndBlue(uint32_t word)
{
    return (word & 0xFF00FF00) | (word >> 16 & 0xFF) | (word & 0xFF) << 16;
}

struct Bgra {
    static constexpr size_t kBytes = 4;
    static Argb Load(const uint8_t* at) { return LoadWord<uint32_t>(at); }
    static void Store(uint8_t* at, Argb color) { StoreWord(at, color); }
};

struct Rgba {
    static constexpr size_t kBytes = 4;
    static Argb Load(const uint8_t* at) { return SwapRedAndBlue(LoadWord<uint32_t>(at)); }
    static void Store(uint8_t* at, Argb color) { StoreWord(at, SwapRedAndBlue(color)); }
};

template <int kRed, int kBlue>
struct ThreeBytes {
    static constexpr size_t kBytes = 3;
    static Argb Load(const uint8_t* at) { return MakeRgb(at[kRed], at[1], at[kBlue]); }
    static void Store(uint8_t* at, Argb color)
    {
        at[kRed] = RedOf(color);
        at[1] = GreenOf(color);
        at[kBlue] = BlueOf(color);
    }
};

using Bgr24 = ThreeBytes<2, 0>;
using Rgb24 = ThreeBytes<0, 2>;

template <typename Widen = Replicated>
struct Rgb565 {
    static constexpr size_t kBytes = 2;
    static Argb Load(const uint8_t* at)
    {
        const uint32_t word = LoadWord<uint16_t>(at);
        return MakeRgb(Widen::From5(word >> 11), Widen::From6(word >> 5 & 63), Widen::From5(word & 31));
    }
    static void Store(uint8_t* at, Argb color)
    {
        StoreWord<uint16_t>(at, (color >> 8 & 0xF800) | (color >> 5 & 0x07E0) | (color >> 3 & 0x001F));
    }
};

template <typename Widen = Replicated>
struct Argb1555 {
    static constexpr size_t kBytes = 2;
    static Argb Load(const uint8_t* at)
    {
        const uint32_t word = LoadWord<uint16_t>(at);
        return MakeArgb((word >> 15) * 255, Widen::From5(word >> 10 & 31), Widen::From5(word >> 5 & 31),
                        Widen::From5(word & 31));
    }
    static void Store(uint8_t* at, Argb color)
    {
        StoreWord<uint16_t>(at, (color >> 16 & 0x8000) | (color >> 9 & 0x7C00) | (color >> 6 & 0x03E0) |
                                    (color >> 3 & 0x001F));
    }
};

// What a store does with the bit of an Rgb555 word that is no part of its colour.
enum class SpareBit { Kept, Set, Alpha };

template <SpareBit kSpareBit, typename Widen = Replicated>
struct Rgb555 {
    static constexpr size_t kBytes = 2;
    static Argb Load(const uint8_t* at) { return Argb1555<Widen>::Load(at) | kOpaqueBlack; }
    static void Store(uint8_t* at, Argb color)
    {
        if constexpr (kSpareBit == SpareBit::Kept)
            color = (color & ~kOpaqueBlack) | Argb{at[1]} << 24;
        else if constexpr (kSpareBit == SpareBit::Set)
            color |= kOpaqueBlack;
        Argb1555<>::Store(at, color);
    }
};

// Calls `kernel` with a value of the traits of a packed RGB format; false for any other format.
template <SpareBit kSpareBit = SpareBit::Kept, typename Widen = Replicated, typename Kernel>
bool WithTraits(ImagePixelFormat format, Kernel kernel)
{
    // clang-format off
    switch (format) {
    case ImagePixelFormat::Bgra: kernel(Bgra{}); return true;
    case ImagePixelFormat::Bgr24: kernel(Bgr24{}); return true;
    case ImagePixelFormat::Rgb565: kernel(Rgb565<Widen>{}); return true;
    case ImagePixelFormat::Argb1555: kernel(Argb1555<Widen>{}); return true;
    case ImagePixelFormat::Rgb555: kernel(Rgb555<kSpareBit, Widen>{}); return true;
    case ImagePixelFormat::Rgba: kernel(Rgba{}); return true;
    case ImagePixelFormat::Rgb24: kernel(Rgb24{}); return true;
    default: return false;
    }
    // clang-format on
}

// For kernels that move pixels without looking into them: calls `kernel` with a constant from 1 to 4.
template <typename Kernel>
void WithPixelSize(int bytes, Kernel kernel)
{
    // clang-format off
    switch (bytes) {
    case 1: return kernel(std::integral_constant<size_t, 1>{});
    case 2: return kernel(std::integral_constant<size_t, 2>{});
    case 3: return kernel(std::integral_constant<size_t, 3>{});
    default: return kernel(std::integral_constant<size_t, 4>{});
    }
    // clang-format on
}

template <typename To, typename From>
void ConvertRow(uint8_t* __restrict to, const uint8_t* __restrict from, size_t count)
{
    for (size_t x = 0; x < count; ++x)
        To::Store(to + x * To::kBytes, From::Load(from + x * From::kBytes));
}

constexpr int ClampToByte(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

} // namespace tolvane::pixel

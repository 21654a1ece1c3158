// Colours, brushes and pens: the plain values that all drawing code shares.
#pragma once

#include <cstdint>

namespace tolvane {

// An opaque sRGB colour.
struct LGuiColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const LGuiColor&) const = default;
};

// A colour with straight (not premultiplied) alpha. Every opaque colour converts to one.
struct LGuiColorAlpha {
    constexpr LGuiColorAlpha() = default;
    constexpr LGuiColorAlpha(LGuiColor rgb, uint8_t opacity = 255) : color(rgb), alpha(opacity) {}
    constexpr LGuiColorAlpha(uint8_t red, uint8_t green, uint8_t blue, uint8_t opacity = 255)
        : color{red, green, blue}, alpha(opacity)
    {}

    bool operator==(const LGuiColorAlpha&) const = default;

    LGuiColor color;
    uint8_t alpha = 255;
};

// Every fill is solid, so a brush is its colour.
using LGuiBrush = LGuiColorAlpha;
using LGuiSolidBrush = LGuiBrush;

struct LGuiSolidPen {
    LGuiColorAlpha color;
    float width = 1;
    bool dashed = false;
};

inline constexpr LGuiColor kBlack{0, 0, 0};
inline constexpr LGuiColor kWhite{255, 255, 255};
inline constexpr LGuiColorAlpha kTransparent{0, 0, 0, 0};

// The colour that lies `amount` (0 to 1) of the way from `from` to `to`.
LGuiColor MixColors(LGuiColor from, LGuiColor to, double amount);

// Multiplies each component by `factor`, stopping at white.
LGuiColor ScaleColor(LGuiColor color, double factor);

// The colours in which the standard controls are drawn.
enum class SystemColor { Window, WindowText, Control, ControlText, DisabledText, Highlight, HighlightedText };

LGuiColor GetSystemColor(SystemColor role);

} // namespace tolvane

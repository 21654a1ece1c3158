// Fonts as plain values.
//
// A font has two sizes. Its size in *points* is the height of its em square; one point is one toolkit pixel.
// Its size in *pixels* is the height of its character cell, which is also the pitch of its lines.
#pragma once

#include "gui/core/metrics.h"
#include "image/buffer/rectangle.h"

#include <string>
#include <string_view>

namespace tolvane {

inline constexpr float kSystemFontPoints = kSystemFontPixels;

// The average character width and the line pitch of the system font.
constexpr LSize GetSystemFontCharacterSize()
{
    return {kCharWidth, kCharHeight};
}

// Pixels of character cell per point.
constexpr float GetSystemFontFactor()
{
    return static_cast<float>(GetSystemFontCharacterSize().height) / kSystemFontPoints;
}

constexpr int ScaleBySystemFontFactor(float points)
{
    return static_cast<int>(points * GetSystemFontFactor() + 0.5f);
}

constexpr float FontPixelsToPoints(int pixels)
{
    return static_cast<float>(pixels) / GetSystemFontFactor();
}

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

class LGuiFont {
public:
    static constexpr int kRegularWeight = 400;
    static constexpr int kBoldWeight = 700;

    // The system font at the system size.
    LGuiFont() = default;

    // An empty family, or one that is not installed, gives the system font.
    static LGuiFont Create(int sizePixels, FontStyle style = {}, std::string_view family = {});
    // `weight` runs from 100 (thin) to 900 (black) and takes the place of `style.bold`; 0 leaves that in force.
    static LGuiFont CreateEx(int sizePixels, int weight, FontStyle style = {}, std::string_view family = {});
    // `factor` times the system size.
    static LGuiFont CreateScaled(float factor, FontStyle style = {}, std::string_view family = {});
    // The system font, `deltaPixels` larger or smaller.
    static LGuiFont CreateSystemRelative(int deltaPixels, FontStyle style = {});
    // A control's font at `factor` times its size, with the styles of `added` switched on as well.
    static LGuiFont CreateFromWindow(const LGuiFont& controlFont, float factor, FontStyle added = {});
    // The family of a control's font, `deltaPixels` larger or smaller.
    static LGuiFont CreateFromControl(const LGuiFont& controlFont, int deltaPixels, FontStyle style = {});

    // Makes the fonts of a file available to this process by their family names.
    static bool RegisterFontFile(const std::string& path);
    // Registers the file and takes the family of its first font. On failure the font stays as it was.
    bool LoadFromFile(const std::string& path);

    std::string GetFamilyName() const;
    bool IsSystemFont() const { return m_family.empty(); }
    float GetSizePoints() const { return m_points; }
    int GetSizePixels() const { return ScaleBySystemFontFactor(m_points); }
    int GetWeight() const { return m_weight; }
    bool IsBold() const { return m_weight >= kLightestBoldWeight; }
    bool IsItalic() const { return m_italic; }
    bool IsUnderline() const { return m_underline; }
    bool IsStrikethrough() const { return m_strikethrough; }

    // Does nothing for a family that is not installed.
    void SetFamily(std::string_view family);
    // The sign of the size is ignored.
    void SetSize(int sizePixels);
    void SetBold(bool bold) { m_weight = bold ? kBoldWeight : kRegularWeight; }
    void SetItalic(bool italic) { m_italic = italic; }
    void SetUnderline(bool underline) { m_underline = underline; }

    // The size of the first `characters` characters (all when negative) on one line, line breaks left out.
    LSize MeasureTextBlock(std::string_view text, int characters = -1) const;

    bool operator==(const LGuiFont&) const = default;

private:
    static constexpr int kLightestBoldWeight = 600;

    LGuiFont(float points, FontStyle style, std::string_view family);

    std::string m_family; // empty for the system font
    float m_points = kSystemFontPoints;
    int m_weight = kRegularWeight;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
};

} // namespace tolvane

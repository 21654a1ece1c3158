// The two ways of choosing at most `limit` colours for a valid image. See GenerateColorPalette.
#pragma once

#include "image/buffer/image_buffer.h"

#include <vector>

namespace tolvane {

// The root is never merged, so up to eight colours may remain whatever the limit.
TaskResult QuantizeByOctree(LTaskContext& task, const LImageBuffer& image, size_t limit, std::vector<Argb>& colors);

TaskResult QuantizeByMedianCut(LTaskContext& task, const LImageBuffer& image, size_t limit, std::vector<Argb>& colors);

// The mean of colours, opaque.
class ColorMean {
public:
    void Add(Argb color, uint64_t weight = 1)
    {
        m_red += RedOf(color) * weight;
        m_green += GreenOf(color) * weight;
        m_blue += BlueOf(color) * weight;
        m_weight += weight;
    }

    uint64_t Weight() const { return m_weight; }
    Argb RoundedDown() const { return Divide(0); }
    Argb Rounded() const { return Divide(m_weight / 2); }

private:
    Argb Divide(uint64_t bias) const
    {
        return MakeRgb((m_red + bias) / m_weight, (m_green + bias) / m_weight, (m_blue + bias) / m_weight);
    }

    uint64_t m_red = 0;
    uint64_t m_green = 0;
    uint64_t m_blue = 0;
    uint64_t m_weight = 0;
};

// A colour's cell in a cube of 64 levels a side.
inline constexpr size_t kColorCells = size_t{1} << 18;

constexpr size_t ColorCell(Argb color)
{
    return (BlueOf(color) >> 2) << 12 | (GreenOf(color) >> 2) << 6 | RedOf(color) >> 2;
}

} // namespace tolvane

// A separable Catmull-Rom filter. swscale would take RGB through YUV, which shifts flat colours and is slower.
#include "image/buffer/pixel_traits.h"
#include "image/buffer/scalers.h"
#include "image/buffer/vectorized.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace tolvane::pixel {
namespace {

// Rows are read as plain bytes, four to a pixel, so the images must be Bgra or Rgba.
constexpr size_t kChannels = 4;
constexpr double kRadius = 2;

using PixelVector = float __attribute__((vector_size(kChannels * sizeof(float))));

// The weight is 1 at distance 0, 0 at distances 1 and 2, and slightly negative between those two:
// -0.0625 at 1.5. The negative part keeps edges sharp but lets sums overshoot the byte range.
double CatmullRom(double distance)
{
    const double x = std::abs(distance);
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    return x < kRadius ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0;
}

// For each destination position, the same number of neighbouring source positions and their weights.
class Filter {
public:
    Filter(int to, int from) : m_starts(to)
    {
        const double ratio = static_cast<double>(from) / to;
        // Shrinking stretches the kernel over more source pixels, so that none are skipped;
        // enlarging keeps it at its natural width.
        const double width = std::max(ratio, 1.0);
        // From 100 to 50 the width is 2 and there are 8 taps. The limit `from` keeps the upper
        // bound of the clamp below from going negative.
        m_taps = static_cast<int>(std::min<double>(std::ceil(2 * kRadius * width), from));
        m_weights.resize(static_cast<size_t>(to) * m_taps);
        for (int position = 0; position < to; ++position) {
            // Positions are pixel centres, hence the halves. From 100 to 50, position 10 has
            // centre 20.5 and its taps are 17 to 24.
            const double centre = (position + 0.5) * ratio - 0.5;
            const double start = std::clamp<double>(std::floor(centre - kRadius * width) + 1, 0, from - m_taps);
            m_starts[position] = static_cast<int>(start);

            const std::span weights(&m_weights[static_cast<size_t>(position) * m_taps], m_taps);
            for (int tap = 0; tap < m_taps; ++tap)
                weights[tap] = static_cast<float>(CatmullRom((start + tap - centre) / width));
            // Near an edge the window is pushed inwards and the kernel is cut off, so the raw
            // weights need not add up to 1. Dividing by their total keeps a flat colour flat.
            const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
            for (float& weight : weights)
                weight = static_cast<float>(weight / total);
        }
    }

    int Taps() const { return m_taps; }
    int Start(int position) const { return m_starts[position]; }
    const float* Weights(int position) const { return &m_weights[static_cast<size_t>(position) * m_taps]; }

private:
    int m_taps;
    std::vector<int> m_starts;
    std::vector<float> m_weights;
};

// Taking two rows per pass halves the loads and stores of `sums`. The two inputs may be the same
// row, since neither is written.
void AddTwoRows(float* __restrict sums, const uint8_t* __restrict a, float weightA, const uint8_t* __restrict b,
                float weightB, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] += a[i] * weightA + b[i] * weightB;
}

void FilterVertically(std::span<float> line, const LImageBuffer& source, const Filter& filter, int y)
{
    std::fill(line.begin(), line.end(), 0.0F);
    const float* const weights = filter.Weights(y);
    for (int tap = 0; tap < filter.Taps(); tap += 2) {
        // An odd last tap is paired with its own row at weight 0, which avoids reading a row or a
        // weight past the end: 3 taps read rows 0 and 1, then 2 and 2.
        const bool isPair = tap + 1 < filter.Taps();
        const int row = filter.Start(y) + tap;
        AddTwoRows(line.data(), source.Row(row), weights[tap], source.Row(row + isPair), isPair ? weights[tap + 1] : 0,
                   line.size());
    }
}

void FilterHorizontally(std::span<float> to, const float* from, const Filter& filter)
{
    for (int x = 0; x < static_cast<int>(to.size() / kChannels); ++x) {
        const float* const weights = filter.Weights(x);
        const float* const first = from + filter.Start(x) * kChannels;
        PixelVector sum{};
        for (int tap = 0; tap < filter.Taps(); ++tap) {
            PixelVector pixel;
            // Copying avoids assuming that the floats are aligned for a vector.
            std::memcpy(&pixel, first + tap * kChannels, sizeof pixel);
            sum += pixel * weights[tap];
        }
        std::memcpy(&to[x * kChannels], &sum, sizeof sum);
    }
}

} // namespace

// The images must be different ones, as source rows are still read after destination rows are
// written. Each destination row first blends source rows into one line of source width, then
// filters that line across.
void ScaleImageBicubic(LImageBuffer& destination, const LImageBuffer& source)
{
    const Filter columns(destination.GetWidth(), source.GetWidth());
    const Filter rows(destination.GetHeight(), source.GetHeight());
    std::vector<float> sourceLine(source.GetWidth() * kChannels);
    std::vector<float> line(destination.GetWidth() * kChannels);
    RunVectorized([&] {
        for (int y = 0; y < destination.GetHeight(); ++y) {
            FilterVertically(sourceLine, source, rows, y);
            FilterHorizontally(line, sourceLine.data(), columns);
            // Overshoot is cut here: 260.4 becomes 255 and -3.2 becomes 0.
            std::transform(line.begin(), line.end(), destination.Row(y),
                           [](float value) { return ClampToByte(static_cast<int>(value + 0.5F)); });
        }
    });
}

} // namespace tolvane::pixel

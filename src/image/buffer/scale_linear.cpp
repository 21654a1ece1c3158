// Bresenham's scheme picks "key" pixels along the longer side, and the runs between two keys are blended. The walk is
// the same for every row, so it is planned once.
#include "image/buffer/pixel_traits.h"
#include "image/buffer/scalers.h"

#include <utility>
#include <vector>

namespace tolvane::pixel {
namespace {

// Where one destination pixel or row comes from: `first` alone, or blended with the next by `weight` / 256.
struct Tap {
    int first;
    int weight = kCopy;

    static constexpr int kCopy = -1;
};

// Share of the next pixel per step across `run` blended pixels, rounded down. A run of 3 gives 63,
// so its weights are 63, 126 and 189.
int WeightStep(int run)
{
    return 255 / (run + 1);
}

std::vector<Tap> PlanEnlargement(int to, int from)
{
    // Keys are the destination positions that copy a source pixel. Going from 3 pixels to 5 gives
    // 0, 1, a blend of 1 and 2 at weight 127, then 2 and 2.
    std::vector<Tap> taps{{0}};
    int64_t error = 2 * int64_t{from - 1} - (to - 1);
    int key = 0;
    int run = 0;
    for (int position = 1; position < to; ++position) {
        if (error < 0) {
            ++run;
        } else {
            // A run can only be written once the next key closes it, since its weights depend on
            // its length. From 255 pixels on, the whole step would round to 0, so each weight is
            // divided separately.
            for (int step = 1; step <= run; ++step)
                taps.push_back({key, run < 255 ? step * WeightStep(run) : static_cast<int>(255LL * step / (run + 1))});
            taps.push_back({++key});
            run = 0;
            error -= 2 * int64_t{to - 1};
        }
        error += 2 * int64_t{from - 1};
    }
    // A run left open after the last key has no next pixel to blend with, so it repeats the last
    // source pixel.
    taps.resize(to, {from - 1});
    return taps;
}

std::vector<Tap> PlanReduction(int to, int from)
{
    // Here the loop walks the source, and each key yields one destination pixel. Going from 5
    // pixels to 3 gives 0, 1, and a blend of 2 and 3 at weight 127.
    std::vector<Tap> taps{{0}};
    int64_t error = 2 * int64_t{to - 1} - (from - 1);
    int run = 0;
    const auto tapAt = [&](int position) { return run == 0 ? Tap{position} : Tap{position - 1, WeightStep(run)}; };
    for (int position = 1; position < from; ++position) {
        if (error < 0) {
            ++run;
        } else {
            taps.push_back(tapAt(position));
            run = 0;
            error -= 2 * int64_t{from - 1};
        }
        error += 2 * int64_t{to - 1};
    }
    // When shrinking to less than half, source pixels remain after the last key. The last tap
    // moves to the end: 5 pixels to 2 ends with 3 and 4 blended at weight 85.
    if (error < 0)
        taps.back() = tapAt(from - 1);
    return taps;
}

std::vector<Tap> Plan(int to, int from)
{
    return to >= from ? PlanEnlargement(to, from) : PlanReduction(to, from);
}

// Two channels at a time, each in its own half of a word.
Argb Blend(Argb a, Argb b, uint32_t weight)
{
    // A lane's sum is at most 255 * 256 = 65280, so it never carries into its neighbour.
    constexpr uint32_t kLanes = 0x00FF00FF;
    const uint32_t low = (a & kLanes) * (256 - weight) + (b & kLanes) * weight;
    const uint32_t high = (a >> 8 & kLanes) * (256 - weight) + (b >> 8 & kLanes) * weight;
    return (low >> 8 & kLanes) | (high & ~kLanes);
}

template <typename Pixel>
void BlendPixel(uint8_t* to, const uint8_t* a, const uint8_t* b, int weight)
{
    Pixel::Store(to, Blend(Pixel::Load(a), Pixel::Load(b), weight));
}

template <typename Pixel>
void ScaleLine(uint8_t* to, const uint8_t* from, std::span<const Tap> taps)
{
    for (const Tap tap : taps) {
        const uint8_t* const first = from + tap.first * Pixel::kBytes;
        if (tap.weight == Tap::kCopy)
            std::memcpy(to, first, Pixel::kBytes);
        else
            BlendPixel<Pixel>(to, first, first + Pixel::kBytes, tap.weight);
        to += Pixel::kBytes;
    }
}

template <typename Pixel>
void Scale(LImageBuffer& destination, const LImageBuffer& source)
{
    const std::vector<Tap> columns = Plan(destination.GetWidth(), source.GetWidth());
    std::vector<Tap> rows = Plan(destination.GetHeight(), source.GetHeight());
    // The bottom row is always a plain copy of the last source row, whatever the plan chose.
    rows.back() = {source.GetHeight() - 1};

    // Neighbouring source rows differ in parity, so two lines hold all that a destination row needs.
    const size_t rowBytes = columns.size() * Pixel::kBytes;
    std::vector<uint8_t> lines(2 * rowBytes);
    int held[2] = {-1, -1};
    const auto scaledRow = [&](int y) {
        uint8_t* const line = lines.data() + y % 2 * rowBytes;
        // The slot takes its new row number in the same step that tests the old one, so
        // consecutive destination rows that share a source row scale it once.
        if (std::exchange(held[y % 2], y) != y)
            ScaleLine<Pixel>(line, source.Row(y), columns);
        return line;
    };

    for (int y = 0; y < destination.GetHeight(); ++y) {
        const Tap tap = rows[y];
        uint8_t* const to = destination.Row(y);
        const uint8_t* const upper = scaledRow(tap.first);
        if (tap.weight == Tap::kCopy) {
            std::memcpy(to, upper, rowBytes);
            continue;
        }
        const uint8_t* const lower = scaledRow(tap.first + 1);
        for (size_t at = 0; at < rowBytes; at += Pixel::kBytes)
            BlendPixel<Pixel>(to + at, upper + at, lower + at, tap.weight);
    }
}

} // namespace

bool ScaleImageLinear(LImageBuffer& destination, const LImageBuffer& source)
{
    if (std::min({destination.GetWidth(), destination.GetHeight(), source.GetWidth(), source.GetHeight()}) < 2)
        return false;
    return WithTraits<SpareBit::Set>(source.GetPixelFormat(),
                                     [&]<typename Pixel>(Pixel) { Scale<Pixel>(destination, source); });
}

} // namespace tolvane::pixel

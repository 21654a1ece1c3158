/*
 * Copies, converts or blends a rectangle of one image into another without scaling. A request is
 * first clipped by Overlap and then carried out row by row. BlitImage moves plain bytes when the
 * formats match and otherwise runs a row kernel picked once before the loop, asking the task from
 * time to time whether to stop. BlendImageRect reads both rows as Argb, mixes them and writes the
 * result back.
 */
#include "image/buffer/blit.h"

#include "image/buffer/alpha.h"
#include "image/buffer/pixel_access.h"
#include "image/buffer/pixel_traits.h"

#include <chrono>
#include <vector>

namespace tolvane {
namespace {

using RowKernel = void (*)(uint8_t* to, const uint8_t* from, size_t count);

// Asking may run a step of a progress window, so it is done about this often.
constexpr std::chrono::milliseconds kCancelCheckInterval{100};

// The part of a request that lies in both images.
struct Overlap {
    LPoint from;
    LPoint to;
    LSize size;

    Overlap(const LImageBuffer& source, const LImageBuffer& destination, LPoint position, const LRectangle& area)
    {
        // The shift turns source coordinates into destination ones, and the destination's bounds
        // are moved back by it so that everything is intersected in source coordinates. With an
        // area from 10 to 30, position 25 and a destination 40 wide, the shift is 15, the
        // destination spans -15 to 25, and 10 to 25 remains, which lands at 25 to 40.
        const LPoint shift{position.x - area.left, position.y - area.top};
        const LRectangle common =
            area.Intersected(source.GetBounds()).Intersected(destination.GetBounds().Moved(-shift.x, -shift.y));
        from = common.TopLeft();
        to = {from.x + shift.x, from.y + shift.y};
        size = common.Size();
    }
};

// Null unless both are packed RGB formats.
RowKernel FindRowKernel(ImagePixelFormat from, ImagePixelFormat to)
{
    using namespace pixel;
    RowKernel kernel = nullptr;
    // The outer call fixes the source type and the inner one the destination type, so each pair of
    // formats selects its own ConvertRow. If either has no traits, the kernel stays null.
    WithTraits<SpareBit::Set>(from, [&]<typename From>(From) {
        WithTraits<SpareBit::Set>(to, [&]<typename To>(To) { kernel = ConvertRow<To, From>; });
    });
    return kernel;
}

// Replaces each destination pixel of the overlap by mix(source pixel, destination pixel).
template <typename Mix>
void MixPixels(const LImageBuffer& source, LImageBuffer& destination, const Overlap& overlap, Mix mix)
{
    // The buffers are reused for all rows. No count is passed to ReadPixelRow, so their size must
    // equal the width of the overlap.
    std::vector<Argb> above(overlap.size.width);
    std::vector<Argb> below(overlap.size.width);
    for (int y = 0; y < overlap.size.height; ++y) {
        ReadPixelRow(source, overlap.from.y + y, above, overlap.from.x);
        ReadPixelRow(destination, overlap.to.y + y, below, overlap.to.x);
        std::transform(above.begin(), above.end(), below.begin(), below.begin(), mix);
        WritePixelRow(destination, overlap.to.y + y, below, overlap.to.x);
    }
}

Argb MixByAlpha(Argb above, Argb below)
{
    const int alpha = AlphaOf(above);
    // The weights add up to 255, which keeps the sum within the range of DivideBy255. 200 over 100
    // at alpha 51 gives (10200 + 20400) / 255 = 120.
    const auto mix = [&](auto channel) { return DivideBy255(channel(above) * alpha + channel(below) * (255 - alpha)); };
    return MakeArgb(std::min(255, alpha + AlphaOf(below)), mix(RedOf), mix(GreenOf), mix(BlueOf));
}

} // namespace

TaskResult BlitImage(LTaskContext& task, const LImageBuffer& source, LImageBuffer& destination, LPoint position,
                     const LRectangle& area)
{
    const ImagePixelFormat format = source.GetPixelFormat();
    // The comparison relies on the order of the enumerators: only formats up to Bits32 may be
    // copied as bytes.
    const bool isCopy = format == destination.GetPixelFormat() && format <= ImagePixelFormat::Bits32;
    const RowKernel convert = FindRowKernel(format, destination.GetPixelFormat());
    if (!source.IsValid() || !destination.IsValid() || !(isCopy || convert))
        return TaskResult::Failed;

    const Overlap overlap(source, destination, position, area);
    const size_t sourceBytes = GetBytesPerPixel(format);
    const size_t destinationBytes = GetBytesPerPixel(destination.GetPixelFormat());
    // Due at once, so a task that is already cancelled stops before the first row is written.
    auto nextCheck = std::chrono::steady_clock::now();
    for (int y = 0; y < overlap.size.height; ++y) {
        if (const auto now = std::chrono::steady_clock::now(); now >= nextCheck) {
            // Rows written before a cancellation stay in the destination.
            if (task.IsCancelled())
                return TaskResult::Cancelled;
            nextCheck = now + kCancelCheckInterval;
        }
        const uint8_t* const from = source.Row(overlap.from.y + y) + overlap.from.x * sourceBytes;
        uint8_t* const to = destination.Row(overlap.to.y + y) + overlap.to.x * destinationBytes;
        // memmove allows the two stretches to overlap within a row, which can happen when source
        // and destination share pixels.
        if (isCopy)
            std::memmove(to, from, overlap.size.width * sourceBytes);
        else
            convert(to, from, overlap.size.width);
    }
    return TaskResult::Done;
}

TaskResult BlitImageSimple(const LImageBuffer& source, LImageBuffer& destination, LPoint position,
                           const LRectangle& area)
{
    LSilentTaskContext task;
    return BlitImage(task, source, destination, position, area);
}

void BlendImageRect(const LImageBuffer& source, LImageBuffer& destination, LPoint position, const LRectangle& area)
{
    if (source.IsValid() && destination.IsValid())
        MixPixels(source, destination, Overlap(source, destination, position, area), MixByAlpha);
}

} // namespace tolvane

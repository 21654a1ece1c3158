/*
 * Reduces images to at most 256 colours in two independent steps. GenerateColorPalette lets a
 * quantizer choose the colours and may append one entry for fully transparent pixels;
 * ConvertToIndexedColor then gives each pixel an index, through a cache in front of
 * FindNearestPaletteIndex. The steps share only the ColorPalette, whose transparentIndex keeps
 * that entry out of the colour search.
 */
#include "image/codecs/palette.h"

#include "image/buffer/pixel_access.h"
#include "image/buffer/pixel_traits.h"
#include "image/codecs/image_codec.h"
#include "image/codecs/quantizers.h"

#include <array>
#include <climits>

namespace tolvane {
namespace {

// An index has to fit into one byte.
constexpr int kMostColors = 256;

// Averages the colours hidden under zero alpha. The weight stays 0 if there are no such pixels,
// which tells the caller to add no entry. The pass has a silent task of its own, so it does not
// move the caller's progress.
ColorMean MeanOfTransparentPixels(const LImageBuffer& image)
{
    ColorMean mean;
    LSilentTaskContext silent;
    VisitRows(silent, image, RowOrder::TopDown, [&](std::span<const Argb> row) {
        for (const Argb color : row) {
            if (AlphaOf(color) == 0)
                mean.Add(color);
        }
    });
    return mean;
}

// Searches the palette once for each distinct colour.
class NearestColourCache {
public:
    // Keeps a reference, so the palette must outlive the cache and stay unchanged, or remembered
    // indices go stale.
    explicit NearestColourCache(const ColorPalette& palette) : m_palette(palette), m_cells(kColorCells) {}

    uint8_t Lookup(Argb color)
    {
        std::unique_ptr<Cell>& cell = m_cells[ColorCell(color)];
        if (!cell)
            cell = std::make_unique<Cell>();
        // The low two bits of each channel choose one of 64 slots: blue 6, green 5 and red 3 give
        // 2 << 4 | 1 << 2 | 3 = 39. The answer is exact only as long as ColorCell tells apart
        // colours that differ in the higher bits.
        const int slot = (BlueOf(color) & 3) << 4 | (GreenOf(color) & 3) << 2 | (RedOf(color) & 3);
        if (!(cell->known >> slot & 1)) {
            cell->known |= uint64_t{1} << slot;
            // The search returns -1 when the palette holds nothing but the transparent entry;
            // index 0 is then used.
            cell->indices[slot] = std::max(0, FindNearestPaletteIndex(m_palette, color));
        }
        return cell->indices[slot];
    }

private:
    // One bit of `known` for each slot, needed because 0 is also a valid index. A cell is
    // allocated when a colour first falls into it.
    struct Cell {
        uint64_t known = 0;
        std::array<uint8_t, 64> indices{};
    };

    const ColorPalette& m_palette;
    std::vector<std::unique_ptr<Cell>> m_cells;
};

// Floyd and Steinberg's weights, for pixel `x` of `row`.
void DiffuseError(std::span<Argb> row, std::span<Argb> nextRow, size_t x, Argb chosen)
{
    const int red = RedOf(row[x]) - RedOf(chosen);
    const int green = GreenOf(row[x]) - GreenOf(chosen);
    const int blue = BlueOf(row[x]) - BlueOf(chosen);
    if (red <= 0 && green <= 0 && blue <= 0)
        return;
    const auto add = [&](std::span<Argb> line, size_t at, int sixteenths) {
        // Also catches the pixel left of the first one: x - 1 wraps round to the largest size_t.
        if (at >= line.size())
            return;
        // The shift rounds down, so an error of 10 passes on 70 >> 4 = 4 to the right, and one of
        // -10 passes on -5.
        const auto moved = [&](int level, int error) { return pixel::ClampToByte(level + (error * sixteenths >> 4)); };
        const Argb color = line[at];
        // Alpha is kept, so spreading errors cannot change which pixels count as transparent.
        line[at] = MakeArgb(AlphaOf(color), moved(RedOf(color), red), moved(GreenOf(color), green),
                            moved(BlueOf(color), blue));
    };
    add(row, x + 1, 7);
    add(nextRow, x - 1, 3);
    add(nextRow, x, 5);
    add(nextRow, x + 1, 1);
}

} // namespace

TaskResult GenerateColorPalette(LTaskContext& task, const LImageBuffer& image, const ColorPaletteRequest& request,
                                ColorPalette& palette)
{
    task.SetStatusText("Generating color palette");
    if (!image.IsValid())
        return task.ErrorF("Invalid source image");

    const bool keepsTransparency = !request.ignoreTransparency && HasAlphaChannel(image.GetPixelFormat());
    // One place is set aside for the transparent entry before it is known whether any pixel needs
    // it: of 256 colours the quantizer gets 255. A request of 0 or less still yields one colour.
    const size_t limit = std::max(1, std::min(request.maxColors, kMostColors) - keepsTransparency);
    const auto quantize = request.method == PaletteMethod::MedianCut ? QuantizeByMedianCut : QuantizeByOctree;
    // Also resets transparentIndex to -1, so nothing is left of an earlier palette.
    palette = {};
    if (const TaskResult result = quantize(task, image, limit, palette.colors); result != TaskResult::Done)
        return result;

    if (const ColorMean mean = keepsTransparency ? MeanOfTransparentPixels(image) : ColorMean(); mean.Weight() > 0) {
        // Taken before the entry is appended, so it is that entry's own index.
        palette.transparentIndex = static_cast<int>(palette.colors.size());
        palette.colors.push_back(mean.RoundedDown());
    }
    task.SetProgress(1);
    return TaskResult::Done;
}

TaskResult ConvertToIndexedColor(LTaskContext& task, const LImageBuffer& source, const ColorPalette& palette,
                                 LImageBuffer& destination, IndexingMode mode)
{
    task.SetStatusText("Converting to indexed color");
    if (!source.IsValid())
        return task.ErrorF("Invalid source image");
    if (palette.colors.empty() || palette.colors.size() > kMostColors)
        return task.ErrorF("Invalid color palette");
    // The destination must not be the source image, whose pixels are read only after this.
    if (!destination.Allocate({ImagePixelFormat::Index8, source.GetWidth(), source.GetHeight()}))
        return task.ErrorF("Invalid destination image");

    // Error diffusion changes pixels of the current and the next row, so both are worked on as
    // copies. The first row starts out in nextRow because every step begins with a swap.
    NearestColourCache cache(palette);
    std::vector<Argb> row(source.GetWidth());
    std::vector<Argb> nextRow(source.GetWidth());
    ReadPixelRow(source, 0, nextRow);
    return ForEachRow(task, source.GetHeight(), [&](int y) {
        // On the last row nothing new is read and nextRow holds a finished row; errors added to it
        // are never used.
        row.swap(nextRow);
        if (y + 1 < source.GetHeight())
            ReadPixelRow(source, y + 1, nextRow);
        uint8_t* const indices = destination.Row(y);
        for (size_t x = 0; x < row.size(); ++x) {
            const bool isTransparent = AlphaOf(row[x]) == 0 && palette.transparentIndex >= 0;
            indices[x] = isTransparent ? palette.transparentIndex : cache.Lookup(row[x]);
            // The colour under a transparent pixel is not seen, so its error must not spread to
            // visible neighbours.
            if (mode == IndexingMode::ErrorDiffusion && !isTransparent)
                DiffuseError(row, nextRow, x, palette.colors[indices[x]]);
        }
        return true;
    });
}

int FindNearestPaletteIndex(const ColorPalette& palette, Argb color)
{
    int nearest = -1;
    int least = INT_MAX;
    // An exact match ends the search. Of equally near entries the first wins, because a later one
    // has to be strictly nearer.
    for (int index = 0; index < std::ssize(palette.colors) && least > 0; ++index) {
        const auto squared = [&](auto channel) {
            const int difference = channel(color) - channel(palette.colors[index]);
            return difference * difference;
        };
        const int distance = squared(RedOf) + squared(GreenOf) + squared(BlueOf);
        if (distance < least && index != palette.transparentIndex) {
            least = distance;
            nearest = index;
        }
    }
    return nearest;
}

} // namespace tolvane

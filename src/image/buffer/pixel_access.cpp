/*
 * Moves pixels between the packed formats and Argb colours, for whole rows, single pixels and
 * cursors that walk an area. The callers work out an address and hand it to ReadColors or
 * WriteColors, which choose the conversion by format. A cursor's constructor turns the order into
 * a start offset and two steps. After that m_index decides whether pixels remain while m_column
 * and m_row give the address, so a move from pixel to pixel must change all three together.
 */
#include "image/buffer/pixel_access.h"

#include "image/buffer/pixel_traits.h"

namespace tolvane {
namespace {

using namespace pixel;

// An index comes out as a colour from 0 to 255 with zero alpha. Rounded widening turns a 5-bit 3
// into (3 * 255 + 15) / 31 = 25, where replication would give 24.
void ReadColors(ImagePixelFormat format, const uint8_t* from, std::span<Argb> colors)
{
    auto* const to = reinterpret_cast<uint8_t*>(colors.data());
    const auto read = [&]<typename From>(From) { ConvertRow<Bgra, From>(to, from, colors.size()); };
    if (format == ImagePixelFormat::Index8)
        std::copy_n(from, colors.size(), colors.begin());
    else if (!WithTraits<SpareBit::Alpha, Rounded>(format, read))
        std::fill(colors.begin(), colors.end(), kMissingPixelColor);
}

// With SpareBit::Alpha the top bit of an Rgb555 word takes the top bit of alpha: 0x80 sets it,
// 0x7F clears it.
void WriteColors(ImagePixelFormat format, uint8_t* to, std::span<const Argb> colors)
{
    const auto* const from = reinterpret_cast<const uint8_t*>(colors.data());
    if (format == ImagePixelFormat::Index8)
        std::transform(colors.begin(), colors.end(), to, BlueOf);
    else
        WithTraits<SpareBit::Alpha>(format, [&]<typename To>(To) { ConvertRow<To, Bgra>(to, from, colors.size()); });
}

struct Walk {
    bool byColumns;
    bool fromRight;
    bool fromBottom;
};

// By PixelOrder.
constexpr Walk kWalks[] = {{false, false, false}, {true, true, false},  {false, true, true}, {true, false, true},
                           {true, false, false},  {false, false, true}, {true, true, true},  {false, true, false}};

} // namespace

void ReadPixelRow(const LImageBuffer& image, int y, std::span<Argb> colors, int x)
{
    ReadColors(image.GetPixelFormat(), image.Row(y) + size_t(x) * GetBytesPerPixel(image.GetPixelFormat()), colors);
}

void WritePixelRow(LImageBuffer& image, int y, std::span<const Argb> colors, int x)
{
    WriteColors(image.GetPixelFormat(), image.Row(y) + size_t(x) * GetBytesPerPixel(image.GetPixelFormat()), colors);
}

Argb LImageBuffer::GetPixel(int x, int y) const
{
    Argb color = kMissingPixelColor;
    if (GetBounds().Contains(x, y) && EnsureStore())
        ReadPixelRow(*this, y, {&color, 1}, x);
    return color;
}

void LImageBuffer::SetPixel(int x, int y, Argb color)
{
    if (GetBounds().Contains(x, y) && EnsureStore())
        WritePixelRow(*this, y, {&color, 1}, x);
}

LImagePixelReader::LImagePixelReader(const LImageBuffer& image, const LRectangle& area, PixelOrder order)
    : m_pixelFormat(image.GetPixelFormat())
{
    const auto orderIndex = static_cast<size_t>(order);
    // Returning here leaves m_count and m_rowLength at zero, which is what makes the cursor empty.
    if (!image.IsValid() || area.IsEmpty() || area.Intersected(image.GetBounds()) != area ||
        orderIndex >= std::size(kWalks))
        return;

    const Walk walk = kWalks[orderIndex];
    const ptrdiff_t bytes = GetBytesPerPixel(m_pixelFormat);
    const auto stride = static_cast<ptrdiff_t>(image.GetStride());
    m_data = image.GetData();
    m_startOffset =
        (walk.fromRight ? area.right - 1 : area.left) * bytes + (walk.fromBottom ? area.bottom - 1 : area.top) * stride;
    m_pixelStep = walk.fromRight ? -bytes : bytes;
    m_rowStep = walk.fromBottom ? -stride : stride;
    // Walking by columns swaps the steps. A 3 x 2 Bgra image with stride 12, read as TurnLeft,
    // starts at offset 8, steps +12 down the column and -4 to the next one, in rows of 2.
    if (walk.byColumns)
        std::swap(m_pixelStep, m_rowStep);
    m_rowLength = walk.byColumns ? area.Height() : area.Width();
    m_count = int64_t{area.Width()} * area.Height();
}

Argb LImagePixelReader::Get() const
{
    Argb color = kMissingPixelColor;
    if (HasMore())
        ReadColors(m_pixelFormat, m_data + CurrentOffset(), {&color, 1});
    return color;
}

void LImagePixelReader::Advance()
{
    if (!HasMore())
        return;
    ++m_index;
    if (++m_column == m_rowLength) {
        m_column = 0;
        ++m_row;
    }
}

void LImagePixelReader::StepBack()
{
    // At column 0 this asks for column -1, which SeekTo resolves through the index: with rows of
    // 4, row 2 gives index 7, so column 3 of row 1.
    if (m_index <= 0)
        m_index = -1;
    else
        SeekTo(m_column - 1, m_row);
}

void LImagePixelReader::SeekTo(int column, int row)
{
    // An empty cursor has no row length to divide by.
    if (m_rowLength == 0)
        return;
    m_index = int64_t{row} * m_rowLength + column;
    m_column = static_cast<int>(m_index % m_rowLength);
    m_row = static_cast<int>(m_index / m_rowLength);
}

size_t LImagePixelReader::ReadPixels(std::span<Argb> colors)
{
    size_t count = 0;
    for (; count < colors.size() && HasMore(); Advance())
        colors[count++] = Get();
    return count;
}

// The base is built first, so HasMore already tells whether there are pixels to ask writable
// memory for.
LImagePixelWriter::LImagePixelWriter(LImageBuffer& image, const LRectangle& area, PixelOrder order)
    : LImagePixelReader(image, area, order), m_writableData(HasMore() ? image.GetWritableData() : nullptr)
{}

void LImagePixelWriter::Put(Argb color)
{
    if (HasMore())
        WriteColors(m_pixelFormat, m_writableData + CurrentOffset(), {&color, 1});
}

} // namespace tolvane

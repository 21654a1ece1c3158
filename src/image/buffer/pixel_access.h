// Reading and writing pixels as colours, whatever the pixel format: by rows, or one by one in any of eight orders.
// Index8 passes the index itself. The YUV formats read as kMissingPixelColor and ignore writes; convert them first.
#pragma once

#include "image/buffer/image_buffer.h"

namespace tolvane {

// `colors.size()` pixels of row `y`, from column `x`. They must lie inside the image.
void ReadPixelRow(const LImageBuffer& image, int y, std::span<Argb> colors, int x = 0);
void WritePixelRow(LImageBuffer& image, int y, std::span<const Argb> colors, int x = 0);

// Named for what happens to a picture that is read in this order and written in the normal one.
enum class PixelOrder : int32_t {
    Normal = 0,
    TurnLeft = 1,
    HalfTurn = 2,
    TurnRight = 3,
    Transpose = 4,
    BottomUp = 5,
    Transverse = 6,
    Mirror = 7,
};

// for (LImagePixelReader pixel(image); pixel.HasMore(); pixel.Advance())
// The program's kernels go a row at a time, and turn pictures by planes; the cursors stay for a walk in another order.
// Empty from the start for an image without pixels and for an area that is not wholly inside it.
class LImagePixelReader {
public:
    explicit LImagePixelReader(const LImageBuffer& image, PixelOrder order = PixelOrder::Normal)
        : LImagePixelReader(image, image.GetBounds(), order)
    {}
    LImagePixelReader(const LImageBuffer& image, const LRectangle& area, PixelOrder order = PixelOrder::Normal);

    bool HasMore() const { return m_index >= 0 && m_index < m_count; }
    Argb Get() const;
    void Advance();
    // Stepping back from the first pixel ends the traversal.
    void StepBack();
    // In the traversal's own columns and rows.
    void SeekTo(int column, int row);
    // Reads and advances; returns how many pixels there were.
    size_t ReadPixels(std::span<Argb> colors);

protected:
    ptrdiff_t CurrentOffset() const { return m_startOffset + m_column * m_pixelStep + m_row * m_rowStep; }

    ImagePixelFormat m_pixelFormat;

private:
    const uint8_t* m_data = nullptr;
    ptrdiff_t m_startOffset = 0;
    ptrdiff_t m_pixelStep = 0;
    ptrdiff_t m_rowStep = 0;
    int64_t m_count = 0;
    int64_t m_index = 0;
    int m_rowLength = 0;
    int m_column = 0;
    int m_row = 0;
};

class LImagePixelWriter : public LImagePixelReader {
public:
    explicit LImagePixelWriter(LImageBuffer& image, PixelOrder order = PixelOrder::Normal)
        : LImagePixelWriter(image, image.GetBounds(), order)
    {}
    LImagePixelWriter(LImageBuffer& image, const LRectangle& area, PixelOrder order = PixelOrder::Normal);

    // Does not advance.
    void Put(Argb color);

private:
    uint8_t* m_writableData;
};

} // namespace tolvane

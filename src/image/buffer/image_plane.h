// Views of one plane of an image. They must not outlive a change of its format or store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tolvane {

template <typename Byte>
struct BasicImagePlane {
    Byte* data = nullptr;
    size_t stride = 0;
    size_t rowBytes = 0; // without the padding
    int rows = 0;

    Byte* Row(int y) const { return data + static_cast<size_t>(y) * stride; }
    std::span<Byte> RowSpan(int y) const { return {Row(y), rowBytes}; }

    operator BasicImagePlane<const Byte>() const { return {data, stride, rowBytes, rows}; }
};

using ImagePlane = BasicImagePlane<uint8_t>;
using ConstImagePlane = BasicImagePlane<const uint8_t>;

// for (LImageRowReader row(image.GetPlane(0)); row.IsValid(); row.Next())
template <typename Byte>
class ImageRowIterator {
public:
    explicit ImageRowIterator(BasicImagePlane<Byte> plane) : m_plane(plane) {}

    bool IsValid() const { return m_y >= 0 && m_y < m_plane.rows; }
    Byte* GetRow() const { return m_plane.Row(m_y); }

    // Each returns whether there is a row at the new position.
    bool Next() { return Skip(1); }
    bool Prev() { return Skip(-1); }
    bool Skip(int rows)
    {
        m_y += rows;
        return IsValid();
    }

private:
    BasicImagePlane<Byte> m_plane;
    int m_y = 0;
};

using LImageRowReader = ImageRowIterator<const uint8_t>;
using LImageRowWriter = ImageRowIterator<uint8_t>;

} // namespace tolvane

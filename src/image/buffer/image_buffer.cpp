/*
 * Pairs a format with the store that holds its pixels and decides when memory is kept, replaced,
 * copied or handed over. Allocate normalises the format with OwnLayout and asks CanReuseStore
 * whether the present block will do. SetFormat may leave the buffer without memory, and FindPlane
 * then has EnsureStore make it on the first access. Pixel copies go plane by plane through
 * FindPlane, so the two sides may differ in strides and layout.
 */
#include "image/buffer/image_buffer.h"

#include <bit>
#include <cstring>

namespace tolvane {
namespace {

// How an image of this format lies in memory of our own.
LImageFormat OwnLayout(LImageFormat format)
{
    format.planeLayout = ImagePlaneLayout::Contiguous;
    // Strides that hold a row are kept, padding included. Shorter ones give way to the defaults:
    // Bgr24 of width 10 with a stride of 16 needs 30 bytes and gets 32.
    if (!format.IsValid())
        format.ComputeStrides();
    return format;
}

bool SameGeometry(const LImageFormat& a, const LImageFormat& b)
{
    // The aspect and the resolution are left out because they do not move any byte, so SetFormat
    // can change them under a wrapped store.
    return a.SamePixelFormat(b) && a.SameSize(b) && a.stride == b.stride && a.strideU == b.strideU &&
           a.strideV == b.strideV && a.planeLayout == b.planeLayout;
}

void CopyPlane(ImagePlane to, ConstImagePlane from)
{
    // One block copy is possible only when neither side has padding. Otherwise the rows go singly,
    // and the padding of the destination is not written.
    if (to.stride == from.stride && to.stride == to.rowBytes) {
        std::memcpy(to.data, from.data, to.rowBytes * to.rows);
        return;
    }
    for (int y = 0; y < to.rows; ++y)
        std::memcpy(to.Row(y), from.Row(y), to.rowBytes);
}

} // namespace

LImageBuffer& LImageBuffer::operator=(const LImageBuffer& other)
{
    if (this == &other)
        return *this;
    if (!other.IsValid()) {
        Release();
        m_format = other.m_format;
    } else if (Allocate(other.m_format)) {
        CopyPixels(other);
    }
    return *this;
}

LImageBuffer& LImageBuffer::operator=(LImageBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    // A store that cannot move is copied. Inside this method `other` is an lvalue, so the
    // assignment below picks the copying operator and does not call itself.
    if (other.m_store && !other.m_store->IsMovable()) {
        *this = other;
    } else {
        m_format = other.m_format;
        m_store = std::move(other.m_store);
    }
    // This invalidates the format too, so a later access to the source does not allocate memory
    // for it.
    other.Clear();
    return *this;
}

void LImageBuffer::SetResolution(uint32_t pixelsPerMetreX, uint32_t pixelsPerMetreY)
{
    m_format.resolutionX = pixelsPerMetreX;
    m_format.resolutionY = pixelsPerMetreY;
}

bool LImageBuffer::CanReuseStore(const LImageFormat& format) const
{
    if (!IsValid() || !m_store->IsMovable() || format.GetRequiredSize() == 0)
        return false;
    // The offset of plane 1 is the size of plane 0. From Bgra 1920 x 1080 (8294400 bytes), 1600 x
    // 900 (5760000) keeps the block, while 1280 x 720 (3686400) is under half and gets a new one.
    // The comparison uses the current format, so after shrinking, a return to the old size
    // allocates again.
    const uint64_t oldBytes = m_format.GetPlaneOffset(1);
    const uint64_t newBytes = format.GetPlaneOffset(1);
    return newBytes >= oldBytes / 2 && newBytes <= oldBytes && format.GetRequiredSize() <= m_format.GetRequiredSize();
}

bool LImageBuffer::Allocate(const LImageFormat& format)
{
    // This has to be a copy: MakeWritable passes m_format itself, which Release and AttachStore
    // change.
    const LImageFormat wanted = OwnLayout(format);
    if (!CanReuseStore(wanted)) {
        Release(); // first, so that the two blocks need not fit side by side
        AttachStore(wanted, std::make_unique<LImageMemoryStore>(wanted.GetRequiredSize()));
        return IsValid();
    }
    m_format = wanted;
    return true;
}

bool LImageBuffer::AllocateAligned(const LImageFormat& format, size_t alignment)
{
    if (alignment == 0) {
        Clear();
        return false;
    }
    LImageFormat aligned = format;
    const size_t least = IsPlanarYuvFormat(format.pixelFormat) ? 1 : 4; // what the default strides have
    // An alignment of 24 becomes 32, and a row of 100 bytes then gets a stride of 128. Allocate
    // keeps these strides because they hold a row.
    aligned.AlignStrides(std::max(least, std::bit_ceil(alignment)));
    return Allocate(aligned);
}

void LImageBuffer::SetFormat(const LImageFormat& format)
{
    // With equal geometry even a wrapped store stays, since its bytes still lie where the new
    // format says.
    if (m_store && SameGeometry(m_format, format)) {
        m_format = format;
        return;
    }
    const LImageFormat wanted = OwnLayout(format);
    if (!CanReuseStore(wanted))
        Release();
    m_format = wanted;
}

bool LImageBuffer::EnsureStore() const
{
    if (m_store)
        return true;
    LImageBuffer fresh;
    // An invalid format is refused here because Allocate would repair its strides in `fresh` only,
    // and the store would no longer match m_format.
    if (!m_format.IsValid() || !fresh.Allocate(m_format))
        return false;
    fresh.Fill(kMissingPixelColor);
    m_store = std::move(fresh.m_store);
    return true;
}

void LImageBuffer::AttachStore(const LImageFormat& format, std::unique_ptr<LImageBufferStore> store)
{
    m_format = format;
    m_store = std::move(store);
    // Allocate relies on this: a bad format or a store without a first plane empties the buffer,
    // and IsValid then reports the failure.
    if (!IsValid() || !m_store->GetPlanes()[0])
        Clear();
}

bool LImageBuffer::StoreWraps(ImageStoreKind kind, const ImagePlanePointers& planes) const
{
    return m_store && m_store->GetKind() == kind && m_store->GetPlanes() == planes;
}

void LImageBuffer::Release()
{
    m_store.reset();
    // Memory made later by EnsureStore is a single block, so a layout of separate planes must not
    // survive the store it described.
    m_format.planeLayout = ImagePlaneLayout::Contiguous;
}

void LImageBuffer::Clear()
{
    m_store.reset();
    m_format.Invalidate();
}

bool LImageBuffer::CopyFrom(const LImageBuffer& source)
{
    if (!source.IsValid())
        return false;
    if (this == &source)
        return true;
    // When the picture fits, this buffer keeps its own strides; otherwise Allocate adopts those of
    // the source.
    const bool fits =
        IsValid() && m_store->IsMovable() && m_format.SamePixelFormat(source.m_format) && GetSize() == source.GetSize();
    return (fits || Allocate(source.m_format)) && CopyPixels(source);
}

bool LImageBuffer::CopyPixels(const LImageBuffer& source)
{
    if (m_store == source.m_store)
        return true;
    if (!IsValid() || !source.IsValid() || !m_format.SamePixelFormat(source.m_format) || GetSize() != source.GetSize())
        return false;
    for (int plane = 0; plane < m_format.GetPlaneCount(); ++plane)
        CopyPlane(GetWritablePlane(plane), source.GetPlane(plane));
    return true;
}

void LImageBuffer::MoveFrom(LImageBuffer& source)
{
    if (source.IsValid())
        *this = std::move(source);
    else
        source.Clear();
}

void LImageBuffer::Swap(LImageBuffer& other)
{
    // A frame that its store does not keep alive must not travel; the moves copy it.
    const auto isLent = [](const auto& store) { return store && store->GetKind() == ImageStoreKind::DecoderFrame; };
    if (isLent(m_store) || isLent(other.m_store))
        return std::swap(*this, other);
    std::swap(m_format, other.m_format);
    std::swap(m_store, other.m_store);
}

ImagePlane LImageBuffer::FindPlane(int plane) const
{
    // The rows are tested first, so that asking for an absent plane does not allocate memory.
    if (m_format.GetPlaneRows(plane) == 0 || !EnsureStore())
        return {};
    const ImagePlanePointers& planes = m_store->GetPlanes();
    // If the store does not name this plane, its place is computed from plane 0 as in the
    // contiguous layout.
    const bool separate = m_format.planeLayout == ImagePlaneLayout::Separate && planes[plane];
    return {separate ? planes[plane] : planes[0] + m_format.GetPlaneOffset(plane), m_format.GetPlaneStride(plane),
            m_format.GetPlaneRowBytes(plane), m_format.GetPlaneRows(plane)};
}

} // namespace tolvane

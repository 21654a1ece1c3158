// The memory behind an LImageBuffer: its own block, or a frame that a decoder lends it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvane {

enum class ImageStoreKind : int32_t { Memory = 1, DecoderFrame = 3, PixelBuffer = 9 };

// The first byte of each plane. The contiguous layout uses only the first entry.
using ImagePlanePointers = std::array<uint8_t*, 3>;

class LImageBufferStore {
public:
    LImageBufferStore(const LImageBufferStore&) = delete;
    LImageBufferStore& operator=(const LImageBufferStore&) = delete;
    virtual ~LImageBufferStore() = default;

    ImageStoreKind GetKind() const { return m_kind; }
    // Only our own memory may pass from one buffer to another, or be reused for another picture.
    bool IsMovable() const { return m_kind == ImageStoreKind::Memory; }
    const ImagePlanePointers& GetPlanes() const { return m_planes; }

protected:
    LImageBufferStore(ImageStoreKind kind, const ImagePlanePointers& planes) : m_planes(planes), m_kind(kind) {}

    ImagePlanePointers m_planes;

private:
    ImageStoreKind m_kind;
};

// An uninitialised block, aligned for vector code. Its first plane is null when the memory cannot be had.
class LImageMemoryStore final : public LImageBufferStore {
public:
    explicit LImageMemoryStore(size_t size);

    size_t GetCapacity() const { return m_capacity; }

private:
    std::unique_ptr<uint8_t[]> m_block;
    size_t m_capacity;
};

// Borrowed planes, which the lender keeps alive.
class LImageDecoderFrameStore final : public LImageBufferStore {
public:
    explicit LImageDecoderFrameStore(const ImagePlanePointers& planes)
        : LImageBufferStore(ImageStoreKind::DecoderFrame, planes)
    {}
};

// Borrowed planes that stay alive through a reference on their owner, such as a counted decoder frame.
class LImagePixelBufferStore final : public LImageBufferStore {
public:
    LImagePixelBufferStore(const ImagePlanePointers& planes, std::shared_ptr<const void> owner)
        : LImageBufferStore(ImageStoreKind::PixelBuffer, planes), m_owner(std::move(owner))
    {}

private:
    std::shared_ptr<const void> m_owner;
};

} // namespace tolvane

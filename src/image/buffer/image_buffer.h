// The image of the whole program: a format and the store that holds its pixels. One thread at a time may use it.
#pragma once

#include "base/task_context.h"
#include "image/buffer/image_format.h"
#include "image/buffer/image_plane.h"
#include "image/buffer/image_store.h"

namespace tolvane {

enum class ImageFlip : uint32_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class LImageBuffer {
public:
    LImageBuffer() = default;
    // Allocated and uninitialised; test IsValid.
    explicit LImageBuffer(const LImageFormat& format) { Allocate(format); }
    LImageBuffer(ImagePixelFormat format, int width, int height) : LImageBuffer(LImageFormat(format, width, height)) {}

    // A copy has its own pixels. A move passes our own memory on, copies a borrowed frame, and empties the source.
    LImageBuffer(const LImageBuffer& other) { *this = other; }
    LImageBuffer(LImageBuffer&& other) noexcept { *this = std::move(other); }
    LImageBuffer& operator=(const LImageBuffer& other);
    LImageBuffer& operator=(LImageBuffer&& other) noexcept;
    ~LImageBuffer() = default;

    // A valid format and a store.
    bool IsValid() const { return m_store && m_format.IsValid(); }

    const LImageFormat& GetFormat() const { return m_format; }
    ImagePixelFormat GetPixelFormat() const { return m_format.pixelFormat; }
    int GetWidth() const { return m_format.width; }
    int GetHeight() const { return m_format.height; }
    LSize GetSize() const { return m_format.GetSize(); }
    LRectangle GetBounds() const { return LRectangle::FromSize(GetSize()); }
    size_t GetStride() const { return m_format.stride; }

    void SetPixelAspect(LRational aspect) { m_format.SetPixelAspect(aspect); }
    void SetResolution(uint32_t pixelsPerMetreX, uint32_t pixelsPerMetreY);
    // Takes the pixel aspect and the resolution.
    void CopyMetricsFrom(const LImageFormat& other) { m_format.CopyMetricsFrom(other); }

    // Gives the buffer memory of its own for the format, uninitialised. Its present memory stays, with its bytes, when
    // the picture does not grow and shrinks by no more than half. A failure leaves the buffer empty.
    bool Allocate(const LImageFormat& format);
    // The same with the strides rounded up to `alignment`, itself rounded up to a power of two.
    bool AllocateAligned(const LImageFormat& format, size_t alignment);
    // Allocate for the buffer's own format.
    bool MakeWritable() { return Allocate(m_format); }

    // Changes the description without allocating. Unless the store still fits, memory comes with the first pixel
    // access, filled with kMissingPixelColor.
    void SetFormat(const LImageFormat& format);
    bool EnsureStore() const;

    // Wraps outside memory, which the format's strides and plane layout describe.
    void AttachStore(const LImageFormat& format, std::unique_ptr<LImageBufferStore> store);
    const LImageBufferStore* GetStore() const { return m_store.get(); }
    bool StoreWraps(ImageStoreKind kind, const ImagePlanePointers& planes) const;

    void Release(); // drops the pixels and keeps the format
    void Clear();   // drops both

    // Takes the source's pixels, and its format too unless pixel format and size agree. False if it has no pixels.
    // Unlike the assignments, CopyFrom and MoveFrom keep this buffer when the source has none; nothing needs that now.
    bool CopyFrom(const LImageBuffer& source);
    // Between two images of one pixel format and size.
    bool CopyPixels(const LImageBuffer& source);
    // A source without pixels leaves this buffer as it is.
    void MoveFrom(LImageBuffer& source);
    // Copies no pixels, except those of an LImageDecoderFrameStore.
    void Swap(LImageBuffer& other);

    // Plane 0 holds packed pixels or Y, 1 and 2 hold U and V. Empty when there is no such plane or no memory.
    ConstImagePlane GetPlane(int plane) const { return FindPlane(plane); }
    ImagePlane GetWritablePlane(int plane) { return FindPlane(plane); }

    const uint8_t* GetData() const { return FindPlane(0).data; }
    uint8_t* GetWritableData() { return FindPlane(0).data; }
    const uint8_t* GetPlaneU() const { return FindPlane(1).data; }
    const uint8_t* GetPlaneV() const { return FindPlane(2).data; }

    // A row of plane 0 of a valid image.
    const uint8_t* Row(int y) const { return m_store->GetPlanes()[0] + static_cast<size_t>(y) * m_format.stride; }
    uint8_t* Row(int y) { return m_store->GetPlanes()[0] + static_cast<size_t>(y) * m_format.stride; }

    // One pixel, for occasional use; see pixel_access.h for more. Outside the image there is kMissingPixelColor.
    Argb GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Argb color);

    // YUV images get the colour by the matrix that their size calls for (yuv_color.h). Fails without pixels.
    TaskResult FillColor(LTaskContext& task, Argb color);
    void Fill(Argb color);
    void FillBlack() { Fill(kOpaqueBlack); }
    void ClearPixels() { Fill(0); } // transparent black

    // Mirrors in place. Fails for Rgb555, Rgb24, Nv12 and the formats that can only be copied.
    TaskResult Flip(ImageFlip mode);

private:
    ImagePlane FindPlane(int plane) const;
    bool CanReuseStore(const LImageFormat& format) const;

    LImageFormat m_format;
    mutable std::unique_ptr<LImageBufferStore> m_store; // made on first access, also by a reader
};

} // namespace tolvane

// The description of an image: pixel format, size, pixel shape, print resolution and row strides. It owns no pixels.
#pragma once

#include "base/rational.h"
#include "image/buffer/pixel_format.h"
#include "image/buffer/rectangle.h"

namespace tolvane {

enum class ImagePlaneLayout : int32_t {
    Contiguous = 0, // the planes follow each other in one block
    Separate = 1,   // the store names the start of each plane
};

struct LImageFormat {
    ImagePixelFormat pixelFormat = ImagePixelFormat::None;
    int width = 0;
    int height = 0;
    LRational pixelAspect{1, 1}; // width : height of one pixel; see SetPixelAspect
    uint32_t resolutionX = 0;    // pixels per metre, 0 when unknown
    uint32_t resolutionY = 0;
    size_t stride = 0;  // bytes between the rows of plane 0
    size_t strideU = 0; // for Nv12, of the plane of U, V pairs
    size_t strideV = 0;
    ImagePlaneLayout planeLayout = ImagePlaneLayout::Contiguous;

    LImageFormat() = default;
    // Square pixels, no resolution, default strides.
    LImageFormat(ImagePixelFormat format, int width, int height);

    void Set(ImagePixelFormat format, int width, int height) { *this = LImageFormat(format, width, height); }
    void Reset() { *this = {}; }
    // Like Reset, but the pixel aspect stays.
    void Invalidate();

    // These keep the aspect and the resolution. A stride of 0 stands for the default.
    void Resize(ImagePixelFormat format, int width, int height);
    void SetWithStride(ImagePixelFormat format, int width, int height, size_t rowStride);
    void SetWithStrides(ImagePixelFormat format, int width, int height, size_t y, size_t u, size_t v,
                        ImagePlaneLayout layout);
    void SetStrides(size_t y, size_t u, size_t v);
    void ComputeStrides() { SetStrides(0, 0, 0); }
    // `alignment` is a power of two.
    void AlignStrides(size_t alignment);

    // Packed rows are padded to a multiple of four bytes, planar rows not at all.
    size_t DefaultStride() const;

    // Planes are numbered 0 (packed pixels or Y), 1 (U) and 2 (V). An absent plane has no rows and no bytes.
    int GetPlaneCount() const;
    int GetPlaneRows(int plane) const;
    size_t GetPlaneRowBytes(int plane) const; // without the padding
    size_t GetPlaneStride(int plane) const { return plane == 0 ? stride : plane == 1 ? strideU : strideV; }
    uint64_t GetPlaneOffset(int plane) const; // in the contiguous layout

    int GetChromaWidth() const { return width / 2 + width % 2; }
    int GetChromaHeight() const { return height / 2 + height % 2; }

    uint64_t GetRequiredSize64() const { return GetPlaneOffset(GetPlaneCount()); }
    // 0 for an image of 4 GiB or more, which is never allocated.
    size_t GetRequiredSize() const;

    // A pixel format, a positive size, and strides that hold a row.
    bool IsValid() const;
    bool SameSize(const LImageFormat& other) const { return GetSize() == other.GetSize(); }
    bool SamePixelFormat(const LImageFormat& other) const { return pixelFormat == other.pixelFormat; }

    ImagePixelFormat GetPixelFormat() const { return pixelFormat; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    LSize GetSize() const { return {width, height}; }
    LRational GetPixelAspect() const { return pixelAspect; }

    // Stored reduced; ignored unless both terms are positive.
    void SetPixelAspect(LRational aspect);
    bool IsSquarePixel() const;
    // Enlarges one side so that the picture keeps its shape in square pixels. The strides are left to the caller.
    void SquarePixelSize();

    // Takes the pixel aspect and the resolution.
    void CopyMetricsFrom(const LImageFormat& other);
};

// Width : height of the picture as it is shown, reduced; 0/0 for an empty one.
LRational GetDisplayAspectRatio(const LImageFormat& format);

} // namespace tolvane

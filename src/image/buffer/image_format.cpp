/*
 * Works out where the bytes of an image lie and what shape it has on screen. The plane methods
 * build on each other: the plane count limits the rows, and a plane without rows has no row bytes,
 * so absent planes add nothing to offsets and sizes. Default strides are derived from the pixel
 * format, width and height, so these must be set before SetStrides runs. Changing the fields
 * directly leaves the strides as they were.
 */
#include "image/buffer/image_format.h"

#include <climits>

namespace tolvane {
namespace {

int ScaleSide(int side, int numerator, int denominator)
{
    // The product is formed in 64 bits and capped at INT_MAX, and fractions are dropped.
    return static_cast<int>(std::min<int64_t>(int64_t{side} * numerator / denominator, INT_MAX));
}

} // namespace

LImageFormat::LImageFormat(ImagePixelFormat format, int width, int height)
{
    Resize(format, width, height);
}

void LImageFormat::Invalidate()
{
    const LRational aspect = pixelAspect;
    Reset();
    pixelAspect = aspect;
}

void LImageFormat::Resize(ImagePixelFormat format, int width, int height)
{
    SetWithStride(format, width, height, 0);
}

void LImageFormat::SetWithStride(ImagePixelFormat format, int width, int height, size_t rowStride)
{
    // An Nv12 chroma row consists of U, V pairs, so a Y stride of 5 gives a chroma stride of 6.
    // For other formats 0 selects the default, whatever padding plane 0 has.
    const size_t chromaStride = format == ImagePixelFormat::Nv12 ? RoundUp(rowStride, 2) : 0;
    SetWithStrides(format, width, height, rowStride, chromaStride, 0, planeLayout);
}

void LImageFormat::SetWithStrides(ImagePixelFormat format, int width, int height, size_t y, size_t u, size_t v,
                                  ImagePlaneLayout layout)
{
    pixelFormat = format;
    this->width = width;
    this->height = height;
    planeLayout = layout;
    SetStrides(y, u, v);
}

void LImageFormat::SetStrides(size_t y, size_t u, size_t v)
{
    stride = y ? y : DefaultStride();
    // A stride given for a plane that the format lacks is ignored, and the row bytes of that
    // plane, 0, are stored instead.
    strideU = u && GetPlaneCount() > 1 ? u : GetPlaneRowBytes(1);
    strideV = v && GetPlaneCount() > 2 ? v : GetPlaneRowBytes(2);
}

void LImageFormat::AlignStrides(size_t alignment)
{
    // The strides start again from the bare row bytes, so earlier padding is lost.
    stride = RoundUp(GetPlaneRowBytes(0), alignment);
    strideU = RoundUp(GetPlaneRowBytes(1), alignment);
    strideV = RoundUp(GetPlaneRowBytes(2), alignment);
}

size_t LImageFormat::DefaultStride() const
{
    return IsPlanarYuvFormat(pixelFormat) ? GetPlaneRowBytes(0) : RoundUp(GetPlaneRowBytes(0), 4);
}

int LImageFormat::GetPlaneCount() const
{
    if (IsPlanarYuvFormat(pixelFormat))
        return pixelFormat == ImagePixelFormat::Nv12 ? 2 : 3;
    return GetBitsPerPixel(pixelFormat) > 0 ? 1 : 0;
}

int LImageFormat::GetPlaneRows(int plane) const
{
    if (plane >= GetPlaneCount() || GetSize().IsEmpty())
        return 0;
    return plane == 0 ? height : GetChromaHeight();
}

size_t LImageFormat::GetPlaneRowBytes(int plane) const
{
    if (GetPlaneRows(plane) == 0)
        return 0;
    const size_t pixels = width;
    const size_t pairs = GetChromaWidth();
    if (plane > 0)
        return pixelFormat == ImagePixelFormat::Nv12 ? 2 * pairs : pairs;
    if (IsPlanarYuvFormat(pixelFormat))
        return pixels;
    // Yuyv422 stores whole pairs, so width 5 takes 3 * 4 = 12 bytes. For the other packed formats,
    // adding 7 rounds the bits up to a full byte.
    return pixelFormat == ImagePixelFormat::Yuyv422 ? 4 * pairs : (pixels * GetBitsPerPixel(pixelFormat) + 7) / 8;
}

uint64_t LImageFormat::GetPlaneOffset(int plane) const
{
    uint64_t offset = 0;
    for (int before = 0; before < plane; ++before) {
        // In Nv12 the chroma starts after an even number of Y rows: with height 5 and stride 6 at
        // byte 36, not 30.
        const bool evenRows = before == 0 && pixelFormat == ImagePixelFormat::Nv12;
        offset += RoundUp(uint64_t(GetPlaneRows(before)), evenRows ? 2 : 1) * GetPlaneStride(before);
    }
    return offset;
}

size_t LImageFormat::GetRequiredSize() const
{
    if (std::max({stride, strideU, strideV}) > UINT32_MAX) // their product with the height could wrap
        return 0;
    const uint64_t size = GetRequiredSize64();
    return size > UINT32_MAX ? 0 : size;
}

bool LImageFormat::IsValid() const
{
    // An absent plane needs 0 bytes, so a packed format passes with strideU and strideV at 0.
    return GetPlaneRows(0) > 0 && stride >= GetPlaneRowBytes(0) && strideU >= GetPlaneRowBytes(1) &&
           strideV >= GetPlaneRowBytes(2);
}

void LImageFormat::SetPixelAspect(LRational aspect)
{
    if (aspect.num > 0 && aspect.den > 0) {
        aspect.Reduce();
        pixelAspect = aspect;
    }
}

bool LImageFormat::IsSquarePixel() const
{
    return pixelAspect.num == pixelAspect.den;
}

void LImageFormat::SquarePixelSize()
{
    if (pixelAspect.num > 0 && pixelAspect.den > 0) {
        // The side to enlarge depends on the pixel shape: 720 x 576 with pixels of 16:15 becomes
        // 768 x 576, and 720 x 480 with 8:9 becomes 720 x 540.
        if (pixelAspect.num > pixelAspect.den)
            width = ScaleSide(width, pixelAspect.num, pixelAspect.den);
        else
            height = ScaleSide(height, pixelAspect.den, pixelAspect.num);
    }
    pixelAspect = {1, 1};
}

void LImageFormat::CopyMetricsFrom(const LImageFormat& other)
{
    pixelAspect = other.pixelAspect;
    resolutionX = other.resolutionX;
    resolutionY = other.resolutionY;
}

LRational GetDisplayAspectRatio(const LImageFormat& format)
{
    if (format.GetSize().IsEmpty())
        return {0, 0};
    const LRational pixel = format.pixelAspect;
    // An aspect with a term that is not positive counts as square.
    if (pixel.num <= 0 || pixel.den <= 0)
        return MakeRational(format.width, format.height);
    // The products need 64 bits for large sides. For 720 x 576 with pixels of 16:15 they are 11520
    // and 8640, which is 4:3.
    return MakeRational(int64_t{format.width} * pixel.num, int64_t{format.height} * pixel.den);
}

} // namespace tolvane

/*
 * Chooses a conversion function for a pair of pixel formats and runs it. FindConverter tries the
 * same format first, then the table of special pairs, then the general rules between packed RGB
 * and YUV. ConvertImage checks the images and, where no direct function exists, goes through a
 * temporary Bgra image made by ConvertImageTo, which in turn calls ConvertImage.
 */
#include "image/buffer/convert.h"

#include "image/buffer/converters.h"
#include "image/buffer/pixel_traits.h"
#include "image/buffer/vectorized.h"

namespace tolvane {
namespace {

using Format = ImagePixelFormat;
using Converter = void (*)(LImageBuffer& destination, const LImageBuffer& source);

void CopyImage(LImageBuffer& destination, const LImageBuffer& source)
{
    destination.CopyPixels(source);
}

void CopyWords(LImageBuffer& destination, const LImageBuffer& source)
{
    // The words go over unchanged, so the spare bit of Rgb555 becomes the alpha bit of Argb1555,
    // and the other way round.
    for (int y = 0; y < source.GetHeight(); ++y)
        std::memcpy(destination.Row(y), source.Row(y), source.GetFormat().GetPlaneRowBytes(0));
}

void ConvertPackedRows(LImageBuffer& destination, const LImageBuffer& source)
{
    // Both formats become types outside the loop, so the choice is made once per image and not per
    // pixel.
    pixel::WithTraits(source.GetPixelFormat(), [&]<typename From>(From) {
        pixel::WithTraits(destination.GetPixelFormat(), [&]<typename To>(To) {
            pixel::RunVectorized([&] {
                for (int y = 0; y < source.GetHeight(); ++y)
                    pixel::ConvertRow<To, From>(destination.Row(y), source.Row(y), source.GetWidth());
            });
        });
    });
}

struct SpecialPair {
    Format from;
    Format to;
    Converter converter;
};

constexpr SpecialPair kSpecialPairs[] = {
    {Format::Argb1555, Format::Rgb555, CopyWords},
    {Format::Rgb555, Format::Argb1555, CopyWords},
    {Format::Yuyv422, Format::Yuv420p, pixel::ConvertYuyvToYuv420},
    {Format::Yuv420p, Format::Yuyv422, pixel::ConvertYuv420ToYuyv},
    {Format::Yuv420p, Format::Yuvj420p, pixel::ConvertYuv420ToYuvj420},
    {Format::Yuvj420p, Format::Yuv420p, pixel::ConvertYuvj420ToYuv420},
    {Format::Nv12, Format::Yuv420p, pixel::ConvertNv12ToYuv420},
};

bool IsYuvWithRgbKernels(Format format)
{
    return format == Format::Yuyv422 || IsYuv420Format(format);
}

Converter FindConverter(Format from, Format to)
{
    if (from == to)
        return CopyImage;
    // Searched before the general rules, which would otherwise take Argb1555 and Rgb555 as an
    // ordinary packed pair.
    for (const SpecialPair& pair : kSpecialPairs) {
        if (pair.from == from && pair.to == to)
            return pair.converter;
    }
    if (IsPackedRgbFormat(from) && IsPackedRgbFormat(to))
        return ConvertPackedRows;
    if (IsPackedRgbFormat(from) && IsYuvWithRgbKernels(to))
        return pixel::ConvertRgbToYuv;
    if (IsYuvWithRgbKernels(from) && IsPackedRgbFormat(to))
        return pixel::ConvertYuvToRgb;
    return nullptr;
}

} // namespace

bool ConvertImage(LImageBuffer& destination, const LImageBuffer& source)
{
    if (!source.IsValid())
        return false;
    // Nothing is left to convert, and returning before MakeWritable leaves the image untouched.
    if (&destination == &source)
        return true;
    if (!destination.MakeWritable() || destination.GetSize() != source.GetSize())
        return false;

    if (const Converter convert = FindConverter(source.GetPixelFormat(), destination.GetPixelFormat())) {
        convert(destination, source);
        return true;
    }
    // Both halves must exist before the temporary image is made. Yuyv422 to Yuvj420p has no direct
    // function and goes through Bgra; Nv12 to Yuvj420p fails here, as Nv12 has no way to Bgra.
    if (!FindConverter(source.GetPixelFormat(), Format::Bgra) ||
        !FindConverter(Format::Bgra, destination.GetPixelFormat()))
        return false;
    // The inner call finds a direct function, so this goes no deeper. A temporary that failed is
    // not valid and makes it return false.
    return ConvertImage(destination, ConvertImageTo(source, Format::Bgra));
}

LImageBuffer ConvertImageTo(const LImageBuffer& source, ImagePixelFormat format)
{
    LImageBuffer result(format, source.GetWidth(), source.GetHeight());
    result.CopyMetricsFrom(source.GetFormat());
    if (format == Format::Rgb555)
        result.ClearPixels(); // the conversion keeps the spare bits
    if (!ConvertImage(result, source))
        result.Clear();
    return result;
}

} // namespace tolvane

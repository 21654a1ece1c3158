// Making and comparing the pictures of the image tests.
#pragma once

#include "image/buffer/pixel_access.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace tolvane::test {

using Colors = std::vector<Argb>;

inline LImageBuffer NoiseImage(ImagePixelFormat format, int width, int height)
{
    LImageBuffer image(format, width, height);
    // Noise goes over the raw bytes, not through pixels, so alpha varies too in formats that have
    // it.
    const LByteBuffer noise = NoiseBytes(image.GetFormat().GetRequiredSize());
    std::copy(noise.begin(), noise.end(), image.GetWritableData());
    return image;
}

inline LImageBuffer FlatImage(ImagePixelFormat format, int width, int height, Argb color)
{
    LImageBuffer image(format, width, height);
    image.Fill(color);
    return image;
}

inline LImageBuffer ImageOf(ImagePixelFormat format, int width, const Colors& colors)
{
    // The height follows from the count: 4 colors at width 4 make one row. Colors beyond the last
    // full row are ignored, and width must not be 0.
    LImageBuffer image(format, width, int(colors.size()) / width);
    for (int y = 0; y < image.GetHeight(); ++y)
        WritePixelRow(image, y, std::span(colors).subspan(y * width, width));
    return image;
}

inline Colors ColorsOf(const LImageBuffer& image, PixelOrder order = PixelOrder::Normal)
{
    // The reader fills a vector sized beforehand; widening the width first keeps the product from
    // overflowing int.
    Colors colors(size_t(image.GetWidth()) * image.GetHeight());
    LImagePixelReader(image, order).ReadPixels(colors);
    return colors;
}

// All planes, without their padding.
inline LByteBuffer SamplesOf(const LImageBuffer& image)
{
    ByteWriter samples;
    for (int index = 0; index < image.GetFormat().GetPlaneCount(); ++index) {
        const ConstImagePlane plane = image.GetPlane(index);
        for (int y = 0; y < plane.rows; ++y)
            samples.Bytes(plane.RowSpan(y));
    }
    return samples.Take();
}

// The largest difference in any channel.
inline int Distance(const Colors& a, const Colors& b)
{
    // 256 exceeds the largest possible channel difference, 255, so pictures of different sizes
    // can't pass as close, however well their common part matches.
    int most = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (const auto channel : {AlphaOf, RedOf, GreenOf, BlueOf})
            most = std::max(most, std::abs(channel(a[i]) - channel(b[i])));
    }
    return most;
}

// Runs ImageMagick on the picture; the last argument is the output file.
inline void Magick(const LImageBuffer& image, const LStringList& arguments)
{
    const Colors colors = ColorsOf(image);
    // Raw pixels carry no header, so size and depth have to come before the input. On a
    // little-endian machine an Argb lies in memory as blue, green, red, alpha, hence bgra.
    LStringList command{"convert", "-size", FormatString("%dx%d", image.GetWidth(), image.GetHeight()),
                        "-depth",  "8",     "bgra:" + WriteTestFile("input.bgra", BytesOf(std::span(colors)))};
    command.insert(command.end(), arguments.begin(), arguments.end());
    RunTool(command);
}

// What ImageMagick sees in the first picture of a file.
inline Colors MagickColors(const std::string& name)
{
    // Forcing an alpha channel gives four bytes per pixel even for opaque files, which the
    // division by sizeof(Argb) below relies on.
    RunTool({"convert", name + "[0]", "-auto-orient", "-colorspace", "sRGB", "-alpha", "set", "-depth", "8",
             "bgra:output.bgra"});
    const LByteBuffer bytes = ReadBytes(TestPath("output.bgra"));
    Colors colors(bytes.size() / sizeof(Argb));
    std::copy(bytes.begin(), bytes.end(), WritableBytesOf(std::span(colors)).begin());
    return colors;
}

} // namespace tolvane::test

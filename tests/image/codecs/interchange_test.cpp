// Other programs read what we write, and we read what they write.
#include "image/codecs/image_file.h"
#include "tests/image/pictures.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;

// Of odd width, with runs and noise, and with `mask` applied to every colour.
LImageBuffer Sample(Argb mask = kOpaqueWhite, Argb setBits = kOpaqueBlack)
{
    Colors colors = ColorsOf(NoiseImage(Bgra, 141, 9));
    // The run covers the pixels 100 to 399 and so crosses two row ends at a width of 141. Encoders
    // have to split or carry it there.
    std::fill_n(colors.begin() + 100, 300, colors[0]);
    for (Argb& color : colors)
        color = (color & mask) | setBits;
    return ImageOf(Bgra, 141, colors);
}

LImageBuffer Translucent(Argb mask = kOpaqueWhite)
{
    // The noise keeps its own alpha, but never 0, so no pixel is fully transparent, where a
    // program may drop the colour.
    return Sample(mask, 0x01000000);
}

// Of a side that an icon holds as it is.
LImageBuffer TranslucentSquare(int side)
{
    Colors colors = ColorsOf(NoiseImage(Bgra, side, side));
    for (Argb& color : colors)
        color |= 0x01000000;
    return ImageOf(Bgra, side, colors);
}

LImageBuffer Greys(int levels)
{
    Colors colors = ColorsOf(Sample());
    // The levels are spread from black to white, which works out evenly if levels - 1 divides 255:
    // 2 gives 0 and 255, and 256 gives each grey. A single level would divide by zero.
    for (Argb& color : colors)
        color = kOpaqueBlack | BlueOf(color) % levels * (255 / (levels - 1)) * 0x010101;
    return ImageOf(Bgr24, 141, colors);
}

LImageBuffer Gradient()
{
    Colors colors;
    // Neighbours differ by 3 at most within a row or column, so that lossy formats stay close. Red
    // ends at 192 and green at 198, and neither side is a multiple of 8.
    for (int i = 0; i < 65 * 67; ++i)
        colors.push_back(MakeRgb(i % 65 * 3, i / 65 * 3, 90));
    return ImageOf(Bgr24, 65, colors);
}

Colors Load(const std::string& name)
{
    LImageBuffer image;
    // Several formats come through here, so the bit depth that is returned is only checked not to
    // be 0.
    EXPECT_NE(LoadImageFile(image, TestPath(name)), 0);
    return ColorsOf(image);
}

TEST(ImageInterchange, ImageMagickReadsOurs)
{
    // Lossless formats have a tolerance of 0. Rgb565 drops three bits of red and blue, which is up
    // to 7, and the lossy formats get a little more.
    const struct {
        std::string name;
        LImageBuffer image;
        ImageEncodeOptions options;
        int tolerance;
    } cases[] = {
        {"alpha.bmp", Translucent()},
        {"24.bmp", Sample(), {.bmpDepth = BmpDepth::Bgr24}},
        {"16.bmp", Sample(), {.bmpDepth = BmpDepth::Rgb565}, 7},
        {"bitmap.ico", TranslucentSquare(48), {.icoEntries = kIco48x32}},
        {"png.ico", TranslucentSquare(256), {.icoEntries = kIco256x32}},
        {"a.pcx", Sample()},
        {"alpha.png", Translucent()},
        {"opaque.png", Greys(256)},
        {"alpha.tif", Translucent()},
        {"a.pbm", Sample()},
        {"1.pnm", Greys(2), {.pnmForm = PnmForm::TextBitmap}},
        {"2.pnm", Greys(256), {.pnmForm = PnmForm::TextGrey}},
        {"3.pnm", Sample(), {.pnmForm = PnmForm::TextColor}},
        {"4.pnm", Greys(2), {.pnmForm = PnmForm::Bitmap}},
        {"5.pnm", Greys(256), {.pnmForm = PnmForm::Grey}},
        {"packed.psd", Sample()},
        {"raw.psd", NoiseImage(Bgr24, 3, 2)},
        {"a.ras", Sample()},
        {"runs.tga", Translucent()},
        {"plain.tga", NoiseImage(Bgr24, 31, 17)},
        {"mapped.tga", Sample(0xC0C0C0)},
        {"grey.tga", Greys(256)},
        {"a.wbmp", Greys(2)},
        {"a.jpg", Gradient(), {}, 4},
        {"a.heic", Gradient(), {}, 8},
    };
    for (const auto& [name, image, options, tolerance] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SaveImageFile(image, TestPath(name), options));
        // ImageMagick is asked first. Our own loader alone would not show a mistake that our
        // writer and reader share.
        EXPECT_LE(Distance(MagickColors(name), ColorsOf(image)), tolerance);
        EXPECT_LE(Distance(Load(name), ColorsOf(image)), tolerance);
    }
    // The name says bitmap, but the picture has colours, so it is written as a colour file that
    // keeps them all.
    EXPECT_TRUE(ReadText(TestPath("a.pbm")).starts_with("P6\n141 9\n255\n"));
    // Some readers refuse a Sun raster file whose header leaves out the length of its data.
    const LByteBuffer sun = ReadBytes(TestPath("a.ras"));
    ByteReader header(sun);
    // The length follows four fields of four bytes, and it leaves out the header of 32 bytes.
    header.Skip(16);
    EXPECT_EQ(header.U32Be(), sun.size() - 32);
}

TEST(ImageInterchange, AlphaSurvivesInLayersAndColorMaps)
{
    ASSERT_TRUE(SaveImageFile(Translucent(), TestPath("a.psd")));
    // Index 0 is the merged picture and 1 the first layer, which holds the alpha.
    RunTool({"convert", "a.psd[1]", "layer.miff"});
    EXPECT_EQ(MagickColors("layer.miff"), ColorsOf(Translucent()));
    EXPECT_EQ(Load("a.psd"), ColorsOf(Translucent()));

    // The mask leaves 4 levels of alpha and 8 colours, 32 entries in all, so they fit into a
    // colour map.
    ASSERT_TRUE(SaveImageFile(Translucent(0xC0808080), TestPath("a.tga")));
    EXPECT_EQ(MagickColors("a.tga"), ColorsOf(Translucent(0xC0808080)));
    EXPECT_EQ(Load("a.tga"), ColorsOf(Translucent(0xC0808080)));
}

TEST(ImageInterchange, WeReadImageMagicks)
{
    const LImageBuffer square = FlatImage(Bgra, 256, 256, 0x80102030);
    const struct {
        // The prefix sets the format whatever the extension is, so misnamed.jpg holds a png, and
        // the loader has to go by the content.
        std::string output;
        LImageBuffer image;
        LStringList options;
        int tolerance;
    } cases[] = {
        {"bmp:alpha.bmp", Translucent()},
        {"bmp3:24.bmp", Sample(), {"-alpha", "off"}},
        {"bmp2:core.bmp", Sample(0xC0C0C0), {"-alpha", "off", "-type", "Palette"}},
        {"bmp3:rle.bmp", Sample(0xC0C0C0), {"-alpha", "off", "-type", "Palette", "-compress", "RLE"}},
        {"bmp3:4.bmp", Sample(0x808080), {"-alpha", "off", "-type", "Palette", "-compress", "None"}},
        {"bmp3:1.bmp", Greys(2), {"-alpha", "off", "-type", "Bilevel"}},
        {"bmp:565.bmp", Sample(), {"-alpha", "off", "-define", "bmp:subtype=RGB565"}, 8},
        {"ico:bitmap.ico", Translucent()},
        {"ico:mapped.ico", Sample(0x808080), {"-alpha", "off", "-type", "Palette"}},
        {"ico:png.ico", square},
        {"ico:16.ico", Sample(0x808080), {"-alpha", "off", "-colors", "16"}},
        {"pcx:24.pcx", Sample(), {"-alpha", "off"}},
        {"pcx:mapped.pcx", Sample(0xC0C0C0), {"-alpha", "off", "-type", "Palette"}},
        {"pcx:1.pcx", Greys(2), {"-alpha", "off", "-type", "Bilevel"}},
        {"png:alpha.png", Translucent()},
        {"png:grey.png", Greys(256), {"-alpha", "off"}},
        {"png48:deep.png", Sample()},
        {"png:misnamed.jpg", Sample(0x808080)},
        {"tiff:alpha.tif", Translucent()},
        {"tiff:grey.tif", Greys(256), {"-alpha", "off", "-type", "Grayscale"}},
        {"pbm:1.pbm", Greys(2), {"-compress", "None"}},
        {"pgm:2.pgm", Greys(256), {"-compress", "None"}},
        {"ppm:3.ppm", Sample(), {"-compress", "None"}},
        {"pbm:4.pbm", Greys(2)},
        {"pgm:5.pgm", Greys(256), {"-depth", "16"}},
        {"ppm:6.ppm", Sample()},
        {"ppm:deep.ppm", Sample(), {"-depth", "16"}},
        {"psd:rgb.psd", Sample(), {"-alpha", "off", "-compress", "RLE"}},
        {"psd:alpha.psd", Translucent()},
        {"psd:deep.psd", Sample(), {"-depth", "16", "-compress", "None"}},
        {"psd:grey.psd", Greys(256), {"-alpha", "off", "-type", "Grayscale"}},
        {"psd:mapped.psd", Sample(0xC0C0C0), {"-alpha", "off", "-type", "Palette"}},
        {"psd:cmyk.psd", Sample(), {"-alpha", "off", "-colorspace", "CMYK"}, 2},
        {"sun:24.ras", Sample(), {"-alpha", "off"}},
        {"sun:32.ras", Translucent()},
        {"sun:mapped.ras", Sample(0xC0C0C0), {"-alpha", "off", "-type", "Palette"}},
        {"sun:1.ras", Greys(2), {"-alpha", "off", "-type", "Bilevel"}},
        {"sun:rle.ras", Sample(), {"-alpha", "off", "-compress", "RLE"}},
        {"tga:32.tga", Translucent(), {"-orient", "TopLeft"}},
        {"tga:grey.tga", Greys(256), {"-orient", "TopLeft", "-alpha", "off", "-type", "Grayscale"}},
        {"tga:rle.tga", Sample(), {"-orient", "TopLeft", "-alpha", "off", "-compress", "RLE"}},
        {"tga:mapped.tga", Sample(0xC0C0C0), {"-orient", "TopLeft", "-alpha", "off", "-type", "Palette"}},
        {"wbmp:a.wbmp", Greys(2)},
        {"jpeg:a.jpg", Gradient(), {"-quality", "100"}, 4},
        {"jpeg:cmyk.jpg", Gradient(), {"-colorspace", "CMYK", "-quality", "100"}, 6},
        {"heic:a.heic", Gradient(), {"-alpha", "off", "-quality", "95"}, 12},
    };
    for (const auto& [output, image, options, tolerance] : cases) {
        SCOPED_TRACE(output);
        // The options are constant, and the output has to come last on ImageMagick's command line.
        LStringList arguments = options;
        arguments.push_back(output);
        Magick(image, arguments);
        // The prefix is for ImageMagick only. The file's name starts after the colon.
        EXPECT_LE(Distance(Load(output.substr(output.find(':') + 1)), ColorsOf(image)), tolerance);
    }
}

TEST(ImageInterchange, ResolutionTravelsAndIsNeverMadeUp)
{
    for (const std::string name : {"a.png", "a.jpg", "a.tif", "a.bmp"}) {
        // In pixels per metre: 0 means not known, 3780 is 96 per inch and 11811 is 300.
        for (const uint32_t resolution : {0, 3780, 11811}) {
            SCOPED_TRACE(name);
            LImageBuffer image = Gradient();
            image.SetResolution(resolution, resolution);
            ASSERT_TRUE(SaveImageFile(image, TestPath(name)));
            // The same image is loaded into, so a resolution left over from the save would hide a
            // loader that sets none. The comparison with 0 catches one that makes it up.
            ASSERT_NE(LoadImageFile(image, TestPath(name)), 0);
            EXPECT_EQ(std::pair(image.GetFormat().resolutionX, image.GetFormat().resolutionY),
                      std::pair(resolution, resolution));
        }
        // The file of the last round is still there, so ImageMagick should find 300.
        EXPECT_NEAR(std::stod(RunTool({"convert", name, "-units", "PixelsPerInch", "-format", "%x", "info:"})), 300,
                    0.5);
    }
}

TEST(ImageInterchange, PhotosTakenSidewaysComeUpright)
{
    Magick(Gradient(), {"-orient", "RightTop", "a.tif"});
    // An Exif segment with one field: the orientation, 6.
    const std::string_view exif("\xFF\xE1\0\x22"
                                "Exif\0\0MM\0\x2A\0\0\0\x08\0\1\x01\x12\0\3\0\0\0\1\0\6\0\0\0\0\0\0",
                                36);
    ASSERT_TRUE(SaveImageFile(Gradient(), TestPath("a.jpg")));
    // The segment goes in right after the two bytes that start a JPEG.
    WriteTestFile("a.jpg", ReadText(TestPath("a.jpg")).insert(2, exif));

    for (const std::string name : {"a.tif", "a.jpg"}) {
        LImageBuffer image;
        ASSERT_NE(LoadImageFile(image, TestPath(name)), 0) << name;
        // Orientation 6 is a quarter turn, so width and height change places.
        EXPECT_EQ(image.GetSize(), (LSize{Gradient().GetHeight(), Gradient().GetWidth()})) << name;
        EXPECT_LE(Distance(ColorsOf(image), MagickColors(name)), 2) << name;
        EXPECT_EQ(image.GetFormat().resolutionX, 0U) << name;
    }
}

TEST(ImageInterchange, IcotoolReadsEveryPictureOfOurIcons)
{
    constexpr Argb kColor = 0xFF3060C0;
    // The 13 low bits ask for every entry that an icon can have.
    ASSERT_TRUE(SaveImageFile(FlatImage(Bgr24, 100, 50, kColor), TestPath("all.ico"), {.icoEntries = 0x1FFF}));
    RunTool({"icotool", "-x", "all.ico"});
    const int sides[] = {16, 16, 16, 32, 32, 32, 48, 48, 48, 256, 24, 24, 24};
    for (int index = 0; index < std::ssize(sides); ++index) {
        const int side = sides[index];
        // The depths repeat as 4, 8, 32 for each side. The single 256 entry breaks the cycle, so
        // the 24s behind it are shifted back by one: index 10 becomes 9 and gives 4 bits.
        const int bits = side == 256 ? 32 : std::array{4, 8, 32}[(index - (side == 24)) % 3];
        const Colors colors = MagickColors(FormatString("all_%d_%dx%dx%d.png", index + 1, side, side, bits));
        const int area = side * side;
        ASSERT_EQ(std::ssize(colors), area);
        // The picture is twice as wide as high, so it fills the middle half of the square: at a
        // side of 16, pixels 64 to 191. Above and below it is transparent, and the colour there is
        // not compared.
        for (int i = 0; i < area; ++i)
            ASSERT_EQ(AlphaOf(colors[i]) ? colors[i] : 0, i >= area / 4 && i < area / 4 * 3 ? kColor : 0) << index;
    }
    // Of the 13 pictures, our loader picks the largest.
    EXPECT_EQ(Load("all.ico").size(), 256U * 256);
    // Bit 13 is past the last entry, which leaves an icon without a picture, and that is not
    // saved.
    EXPECT_FALSE(SaveImageFile(Sample(), TestPath("none.ico"), {.icoEntries = 1 << 13}));
}

TEST(ImageInterchange, SvgEmbedsThePng)
{
    ASSERT_TRUE(SaveImageFile(Translucent(), TestPath("a.svg")));
    // The script checks the stated size and takes the png out of the link, where its base64 text
    // starts after the comma. ImageMagick then reads only the png, so no SVG renderer can alter
    // the pixels.
    RunTool(
        {"python3", "-c",
         "import base64, xml.etree.ElementTree as x; image = x.parse('a.svg').getroot()[0][0];"
         "assert (image.get('width'), image.get('height')) == ('141', '9');"
         "open('a.png', 'wb').write(base64.b64decode(image.get('{http://www.w3.org/1999/xlink}href').split(',')[1]))"});
    EXPECT_EQ(MagickColors("a.png"), ColorsOf(Translucent()));
}

TEST(ImageInterchange, WbmpDithersGreys)
{
    ASSERT_TRUE(SaveImageFile(FlatImage(Yuv420p, 300, 100, 0xFF808080), TestPath("a.wbmp")));
    const Colors colors = MagickColors("a.wbmp");
    // Mid grey should turn half of the 30000 pixels white. A plain threshold would give none or
    // all of them.
    EXPECT_NEAR(std::count(colors.begin(), colors.end(), kOpaqueWhite), 15000, 1500);
}

} // namespace
} // namespace tolvane::test

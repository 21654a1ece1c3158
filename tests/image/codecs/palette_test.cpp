/*
 * Checks colour reduction in two halves: building a palette for a picture, then mapping the
 * picture's pixels to positions in that palette. Generate and Indices wrap the two calls and
 * expect success, so the tests can compare plain vectors; only the refusal of an empty palette is
 * tested with a direct call.
 */
#include "image/codecs/palette.h"
#include "tests/image/pictures.h"
#include "tests/support/recording_task.h"

namespace tolvane::test {
namespace {

using enum ImagePixelFormat;
using enum PaletteMethod;

ColorPalette Generate(const LImageBuffer& image, const ColorPaletteRequest& request)
{
    RecordingTask task;
    ColorPalette palette;
    EXPECT_EQ(GenerateColorPalette(task, image, request, palette), TaskResult::Done);
    return palette;
}

// The values returned are palette positions, one per pixel, so they can subscript palette.colors.
Colors Indices(const LImageBuffer& image, const ColorPalette& palette, IndexingMode mode = IndexingMode::Nearest)
{
    RecordingTask task;
    LImageBuffer indices;
    EXPECT_EQ(ConvertToIndexedColor(task, image, palette, indices, mode), TaskResult::Done);
    return ColorsOf(indices);
}

TEST(Palette, KeepsFewColorsAndMergesTheClosest)
{
    const LImageBuffer image = ImageOf(Bgr24, 4, {0xFF0000, 0x000011, 0x00FF00, 0x000010});
    EXPECT_EQ(Generate(image, {4, Octree}).colors, (Colors{0xFF000010, 0xFF000011, 0xFF00FF00, 0xFFFF0000}));
    EXPECT_EQ(Generate(image, {3, Octree}).colors, (Colors{0xFF000010, 0xFF00FF00, 0xFFFF0000}));
    EXPECT_EQ(Generate(image, {16, MedianCut}).colors.size(), 4U);
    // Averages round down: red and green are 255 / 4 = 63.75, giving 63, and blue is (17 + 16) / 4
    // = 8.25, giving 8.
    EXPECT_EQ(Generate(image, {1, MedianCut}).colors, Colors{MakeRgb(63, 63, 8)});
}

TEST(Palette, RepresentsNoiseWithinItsBudget)
{
    LImageBuffer image = NoiseImage(Bgra, 100, 100);
    // Ensures at least one fully transparent pixel, so the palette needs its transparent entry,
    // which is expected last.
    image.SetPixel(0, 0, 0);
    for (const PaletteMethod method : {Octree, MedianCut}) {
        const ColorPalette palette = Generate(image, {256, method});
        ASSERT_LE(palette.colors.size(), 256U);
        EXPECT_EQ(palette.transparentIndex + 1, std::ssize(palette.colors));
        const Colors colors = ColorsOf(image);
        const Colors indices = Indices(image, palette);
        for (size_t i = 0; i < colors.size(); ++i) {
            if (AlphaOf(colors[i]) == 0)
                ASSERT_EQ(int(indices[i]), palette.transparentIndex);
            else
                ASSERT_LT(Distance({palette.colors[indices[i]]}, {colors[i] | kOpaqueBlack}), 48);
        }
    }
}

TEST(Palette, DiffusesErrorsOnRequest)
{
    const ColorPalette palette{{kOpaqueBlack, kOpaqueWhite}};
    const LImageBuffer grey = FlatImage(Bgr24, 2, 2, 0x646464);
    // Grey 100 is 100 away from black and 155 from white, so the nearest color is black
    // throughout; diffusion passes the error on and turns half the pixels white.
    EXPECT_EQ(Indices(grey, palette), (Colors{0, 0, 0, 0}));
    EXPECT_EQ(Indices(grey, palette, IndexingMode::ErrorDiffusion), (Colors{0, 1, 1, 0}));

    RecordingTask task;
    LImageBuffer indices;
    EXPECT_EQ(ConvertToIndexedColor(task, grey, {}, indices), TaskResult::Failed);
    EXPECT_EQ(task.errors, LStringList{"Invalid color palette"});
}

} // namespace
} // namespace tolvane::test

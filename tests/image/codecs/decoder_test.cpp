// Files that other programs rarely write, and damaged ones.
#include "image/codecs/image_file.h"
#include "tests/image/pictures.h"
#include "tests/support/limited_run.h"

#include <filesystem>

namespace tolvane::test {
namespace {

using Type = ImageFileType;

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;

// The header comes by value, so that a caller can hand over a writer and the data is added to that
// copy.
LByteBuffer Joined(ByteWriter header, const LByteBuffer& data)
{
    header.Bytes(data);
    return header.Take();
}

LByteBuffer Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

// With a palette of red and blue.
LByteBuffer Bmp(int width, int height, int bits, int compression, const LByteBuffer& data)
{
    ByteWriter out;
    out.Text("BM");
    // The pixels start at 62: 14 bytes of file header, 40 of bitmap header and two palette entries
    // of 4. The sizes of the file and the data stay 0. Little-endian, 0xFF0000 is blue 0, green 0,
    // red 255, so index 0 is red and index 1 blue.
    for (const int field : {0, 0, 62, 40, width, height, bits << 16 | 1, compression, 0, 0, 0, 2, 0, 0xFF0000, 0xFF})
        out.U32Le(field);
    return Joined(out, data);
}

LByteBuffer Sun(uint32_t width, uint32_t height, uint32_t depth, uint32_t type, const LByteBuffer& data)
{
    ByteWriter out;
    // The fifth field, the length of the data, is left at 0, so a decoder has to work it out from
    // the other fields.
    for (const uint32_t field : {0x59A66A95U, width, height, depth, 0U, type, 0U, 0U})
        out.U32Be(field);
    return Joined(out, data);
}

// Two by two pixels. With a first index, it has a map of red and blue.
LByteBuffer Tga(uint8_t type, uint8_t bits, uint8_t descriptor, uint8_t firstIndex, const LByteBuffer& data)
{
    // Index 0 stands for no map, so a map that starts at 0 cannot be made here.
    const uint8_t mapped = firstIndex != 0;
    ByteWriter out(
        {0, mapped, type, firstIndex, 0, uint8_t(2 * mapped), 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, bits, descriptor});
    // Entries are blue, green, red: the first index is red and the next one blue.
    if (mapped)
        out.Bytes(LByteBuffer{0, 0, 255, 255, 0, 0});
    return Joined(out, data);
}

// One row of two pixels, a bit each.
LByteBuffer Pcx(const LByteBuffer& data)
{
    // The ninth byte is the last column, 1, which makes the row two pixels wide.
    ByteWriter out({10, 5, 1, 1, 0, 0, 0, 0, 1});
    out.PadTo(65);
    out.U8(1);
    out.U16Le(1);
    out.PadTo(128);
    return Joined(out, data);
}

TEST(ImageDecoders, ReadOrRefuseUnusualFiles)
{
    // In the first case a run of 2 alternates the indices 0 and 1, then three literal indices 1,
    // 1, 0 follow. The wrapping sizes are chosen to look harmless in 32 bits: 0x08000001 * 32 bits
    // leaves 32, the four bytes that are there, and 4294967297 leaves a width of 1. A run that
    // goes past the last pixel is accepted for Tga but refused for Pcx. Tga rows run from the
    // bottom up unless the descriptor says otherwise, and 0x30 means from the top and from the
    // right.
    const struct {
        const char* what;
        Type type;
        LByteBuffer file;
        Colors expected; // none for a refusal
    } cases[] = {
        {"RLE4 run and literal",
         Type::Bmp,
         Bmp(5, 1, 4, 2, {2, 0x01, 0, 3, 0x11, 0x00, 0, 1}),
         {kRed, kBlue, kBlue, kBlue, kRed}},
        {"RLE delta", Type::Bmp, Bmp(2, 1, 8, 1, {1, 0, 0, 2, 1, 0, 0, 1})},
        {"RLE short line", Type::Bmp, Bmp(2, 1, 8, 1, {1, 0, 0, 0, 0, 1})},
        {"RLE without an end", Type::Bmp, Bmp(2, 1, 8, 1, {2, 0, 0, 0})},
        {"top-down", Type::Bmp, Bmp(1, -2, 8, 0, {0, 0, 0, 0, 1, 0, 0, 0}), {kRed, kBlue}},
        {"index outside the palette", Type::Bmp, Bmp(1, 1, 8, 0, {2, 0, 0, 0})},
        {"5-5-5", Type::Bmp, Bmp(1, 1, 16, 0, {16, 0x7C, 0, 0}), {0xFFFF0084}},
        {"unused alpha", Type::Bmp, Bmp(1, 1, 32, 0, {255, 0, 0, 0}), {kBlue}},
        {"32 bits, filler first", Type::SunRaster, Sun(1, 1, 32, 1, {0, 1, 2, 3}), {0xFF030201}},
        {"runs across rows",
         Type::SunRaster,
         Sun(2, 2, 8, 2, {0x80, 0, 0x80, 2, 1}),
         {0xFF808080, 0xFF010101, 0xFF010101, 0xFF010101}},
        {"row length wraps", Type::SunRaster, Sun(0x08000001, 1, 32, 1, {0, 1, 2, 3})},
        {"first map index", Type::Tga, Tga(1, 8, 0, 5, {5, 5, 6, 5}), {kBlue, kRed, kRed, kRed}},
        {"index before the map", Type::Tga, Tga(1, 8, 0, 5, {5, 5, 4, 5})},
        {"packet past the end",
         Type::Tga,
         Tga(10, 16, 0x30, 0, {0, 0x1F, 0, 0xFF, 0, 0x7C}),
         {kRed, kBlue, kRed, kRed}},
        {"four alpha bits", Type::Tga, Tga(2, 32, 4, 0, LByteBuffer(16))},
        {"empty run", Type::Pcx, Pcx({0xC0, 0, 0x80}), {kOpaqueWhite, kOpaqueBlack}},
        {"run past the end", Type::Pcx, Pcx({0xC2, 0})},
        {"comments, no blanks", Type::Pnm, Text("P1#x\n2 1 01#"), {kOpaqueWhite, kOpaqueBlack}},
        {"few levels", Type::Pnm, Text("P2 1 1 15 7"), {0xFF777777}},
        {"no levels", Type::Pnm, Text("P2 1 1 0 0")},
        {"width wraps", Type::Pnm, Text("P5 4294967297 1 255 x")},
        {"comment for a separator", Type::Pnm, Text("P5 1 1 255#\nx")},
        {"width wraps", Type::Wbmp, {0, 0, 0x90, 0x80, 0x80, 0x80, 1, 1, 0}},
    };
    for (const auto& [what, type, file, expected] : cases) {
        LImageBuffer image;
        const bool loaded = DecodeImageMemory(image, file, type) != 0;
        // A refusal is compared as an empty list, so a file that loads although it should not
        // fails here as well.
        EXPECT_EQ(loaded ? ColorsOf(image) : Colors(), expected) << what;
    }
}

TEST(ImageDecoders, SurviveTruncationAndDamage)
{
    constexpr size_t kHuge = size_t{1} << 27;
    // A width of 17 fills no whole number of bytes at one bit per pixel and needs padding in
    // several formats.
    const LImageBuffer picture = NoiseImage(ImagePixelFormat::Bgra, 17, 16);
    for (const Type type : {Type::Bmp, Type::Ico, Type::Pcx, Type::Pnm, Type::Psd, Type::SunRaster, Type::Tga,
                            Type::Wbmp, Type::Png, Type::Jpeg, Type::Tiff, Type::Heif}) {
        SCOPED_TRACE(int(type));
        const LByteBuffer file = EncodeImageToMemory(picture, type, {.icoEntries = kIco16x4});
        ASSERT_FALSE(file.empty());
        // These three may give a picture from the part that is there. For them a cut file only has
        // to be survived.
        const bool mayLoadInPart = type == Type::Jpeg || type == Type::Tiff || type == Type::Heif;
        // Every length up to 16 is tried, then steps grow with the size, by 11 bytes at 160, so
        // that large files do not take long.
        for (size_t size = 0; size < file.size(); size += 1 + size / 16) {
            LImageBuffer image;
            const LByteBuffer start(file.begin(), file.begin() + size);
            EXPECT_TRUE(DecodeImageMemory(image, start, type) == 0 || mayLoadInPart) << size;
        }
        // The first 200 bytes are where a header states its sizes.
        for (size_t at = 0; at < std::min<size_t>(file.size(), 200); ++at) {
            for (const uint8_t value : {0x00, 0x7F, 0xFF}) {
                LByteBuffer damaged = file;
                damaged[at] = value;
                LImageBuffer image;
                // The result is left open, since a changed byte may still make a valid picture.
                // What counts is that no header talks the decoder into an enormous one.
                DecodeImageMemory(image, damaged, type);
                // The 64-bit size is needed: GetRequiredSize gives 0 for a picture that is far too
                // large, and would pass.
                EXPECT_LT(image.GetFormat().GetRequiredSize64(), kHuge) << at;
            }
        }
    }
}

// The fewest bytes that a picture of one colour, of the size that a header states, takes in each of our own formats.
struct SizedFile {
    const char* name;
    // Header and body are made apart, so that the header of one size can be joined to the body of
    // another.
    LByteBuffer (*header)(uint32_t width, uint32_t height);
    LByteBuffer (*body)(uint32_t width, uint32_t height);
};

// `count` zeros as runs of at most `longest`: each is the byte that `flag` gives for its length, then the value 0.
LByteBuffer Runs(uint64_t count, size_t longest, const std::function<uint8_t(size_t)>& flag)
{
    ByteWriter out;
    // 300 zeros with runs of at most 255 become 255, 0, 45, 0. A count of 0 gives nothing.
    for (uint64_t left = count; left > 0; left -= std::min<uint64_t>(left, longest)) {
        out.U8(flag(std::min<uint64_t>(left, longest)));
        out.U8(0);
    }
    return out.Take();
}

LByteBuffer Zeros(uint64_t count)
{
    return LByteBuffer(count);
}

LByteBuffer PcxHeader(uint32_t width, uint32_t height, bool runLength)
{
    ByteWriter out({10, 5, runLength, 1, 0, 0, 0, 0});
    // The header holds the last column and row, not the size: 15 for a side of 16.
    out.U16Le(width - 1);
    out.U16Le(height - 1);
    out.PadTo(65);
    out.U8(1);
    // Lines have an even number of bytes. PcxLines has to round in the same way.
    out.U16Le(RoundUp(DivideRoundingUp(width, 8), 2));
    out.PadTo(128);
    return out.Take();
}

LByteBuffer PcxLines(uint32_t width, uint32_t height)
{
    return Zeros(uint64_t(RoundUp(DivideRoundingUp(width, 8), 2)) * height);
}

// Seven bits at a time, the highest first.
void WbmpNumber(ByteWriter& out, uint32_t value)
{
    for (int shift = 28; shift > 0; shift -= 7) {
        // All the bits from here up are tested, not just these seven, so a zero group after the
        // first one is still written: 16384 becomes 0x81, 0x80, 0.
        if (value >> shift != 0)
            out.U8(0x80 | (value >> shift & 0x7F));
    }
    out.U8(value & 0x7F);
}

const SizedFile kSizedFiles[] = {
    {"a.bmp", [](uint32_t w, uint32_t h) { return Bmp(int(w), int(h), 1, 0, {}); },
     [](uint32_t w, uint32_t h) { return Zeros(uint64_t(DivideRoundingUp(w, 32)) * 4 * h); }},
    {"rle.bmp", [](uint32_t w, uint32_t h) { return Bmp(int(w), int(h), 8, 1, {}); },
     [](uint32_t w, uint32_t h) {
         ByteWriter out;
         // A run has to end with its row here: 4096 pixels are 16 runs of 255 and one of 16.
         const LByteBuffer row = Runs(w, 255, [](size_t run) { return uint8_t(run); });
         for (uint32_t y = 0; y < h; ++y) {
             out.Bytes(row);
             out.U8(0);
             out.U8(y + 1 < h ? 0 : 1); // the end of a line, or of the bitmap
         }
         return out.Take();
     }},
    {"a.ico",
     [](uint32_t w, uint32_t h) {
         ByteWriter out({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0});
         out.U32Le(0);  // the size, which is not read
         out.U32Le(22); // the offset
         // The height is doubled because the mask follows the colours, and the body is doubled
         // likewise. The last two fields are the palette, black and white.
         for (const uint32_t field : {40U, w, 2 * h, 1U << 16 | 1, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0xFFFFFFU})
             out.U32Le(field);
         return out.Take();
     },
     [](uint32_t w, uint32_t h) { return Zeros(uint64_t(DivideRoundingUp(w, 32)) * 4 * 2 * h); }},
    {"rle.pcx", [](uint32_t w, uint32_t h) { return PcxHeader(w, h, true); },
     [](uint32_t w, uint32_t h) {
         // The two high bits mark a run, which leaves six for its length and so at most 63.
         return Runs(PcxLines(w, h).size(), 63, [](size_t run) { return uint8_t(0xC0 | run); });
     }},
    {"plain.pcx", [](uint32_t w, uint32_t h) { return PcxHeader(w, h, false); }, PcxLines},
    {"a.pbm", [](uint32_t w, uint32_t h) { return Text(FormatString("P4 %u %u\n", w, h)); },
     [](uint32_t w, uint32_t h) { return Zeros(uint64_t(DivideRoundingUp(w, 8)) * h); }},
    {"a.psd",
     [](uint32_t w, uint32_t h) {
         ByteWriter out;
         out.Text("8BPS");
         out.U16Be(1);
         out.Zeros(6);
         out.U16Be(1); // channel
         out.U32Be(h);
         out.U32Be(w);
         out.U16Be(8);
         out.U16Be(1);  // grey
         out.Zeros(12); // no palette, resources or layers
         out.U16Be(1);  // packed
         // Two bytes per row for the packed lengths, left at 0. The body packs straight across the
         // rows, and 1 - run is the PackBits count as a signed byte: 128 gives -127, or 0x81.
         out.Zeros(2 * size_t(h));
         return out.Take();
     },
     [](uint32_t w, uint32_t h) { return Runs(uint64_t(w) * h, 128, [](size_t run) { return uint8_t(1 - run); }); }},
    {"a.ras", [](uint32_t w, uint32_t h) { return Sun(w, h, 1, 1, {}); },
     [](uint32_t w, uint32_t h) { return Zeros(uint64_t(DivideRoundingUp(w, 16)) * 2 * h); }},
    {"a.tga",
     [](uint32_t w, uint32_t h) {
         // Type 11 is grey with run lengths. A run of 1 is flagged 0x80, and one of 128 is 0xFF.
         ByteWriter out({0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         out.U16Le(w);
         out.U16Le(h);
         out.U8(8);
         out.U8(0);
         return out.Take();
     },
     [](uint32_t w, uint32_t h) { return Runs(uint64_t(w) * h, 128, [](size_t run) { return uint8_t(0x7F + run); }); }},
    {"a.wbmp",
     [](uint32_t w, uint32_t h) {
         ByteWriter out({0, 0});
         WbmpNumber(out, w);
         WbmpNumber(out, h);
         return out.Take();
     },
     [](uint32_t w, uint32_t h) { return Zeros(uint64_t(DivideRoundingUp(w, 8)) * h); }},
};

// Both flags are false for a damaged file, so each of the three outcomes has its own value.
struct Loaded {
    bool done = false;
    bool tooLarge = false;

    bool operator==(const Loaded&) const = default;
};

Loaded Load(const std::string& path)
{
    LSilentTaskContext task;
    LImageBuffer image;
    ImageLoadRequest request{path};
    const bool done = LoadImageFromFile(task, image, request) == TaskResult::Done;
    // The load sets tooLarge in the request, so it is read only after the call.
    return {done, request.tooLarge};
}

// A picture that there is no memory for is no damaged file, and a header that its bytes belie is no picture too large:
// the bytes are counted before anything is allocated. The program has room for 64 MB here, less than either of the
// large pictures would take.
TEST(ImageDecoders, TellAPictureTooLargeToHoldFromADamagedOne)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "a sanitizer leaves no room for a limit of memory";
    constexpr uint64_t kRoom = 64 << 20;
    constexpr uint32_t kLarge = 4096, kBelied = 10000;
    for (const auto& [name, header, body] : kSizedFiles) {
        SCOPED_TRACE(name);
        // The files are written before the memory is limited, and the side in the path keeps the
        // three apart.
        const auto joined = [&](uint32_t side, const LByteBuffer& rest) {
            ByteWriter out(header(side, side));
            out.Bytes(rest);
            return WriteTestFile(FormatString("%u/%s", side, name), out.Take());
        };
        const std::string small = joined(16, body(16, 16));
        const std::string large = joined(kLarge, body(kLarge, kLarge));
        // As a plain bitmap this has 2 MB of pixels, where its header asks for 12.5 MB.
        const std::string belied = joined(kBelied, body(kLarge, kLarge));
        EXPECT_TRUE(PassesWithRoom(kRoom, [&] {
            // The small picture goes first: it shows that the format is read within this limit, so
            // that the refusals after it mean something.
            return Load(small) == Loaded{true, false} && Load(large) == Loaded{false, true} &&
                   Load(belied) == Loaded{false, false};
        }));
    }

    // Text holds a blank between its numbers: this one would hold half of the picture that it states.
    std::string half = "P3 1600 1600 1\n";
    // 3.84 million samples of two bytes are 7.68 MB, and the header states 7.68 million samples. A
    // count of one byte for each sample would find enough.
    for (int sample = 0; sample < 1600 * 1600 * 3 / 2; ++sample)
        half += "0 ";
    const std::string text = WriteTestFile("text.ppm", half);
    EXPECT_TRUE(PassesWithRoom(16 << 20, [&] { return Load(text) == Loaded{false, false}; }));

    // A file that there is no memory to read into, whatever it holds.
    const std::string unread = WriteTestFile("unread.bmp", "BM");
    // The file grows to the size of the whole room, so it cannot be read into memory beside the
    // program.
    std::filesystem::resize_file(unread, kRoom);
    EXPECT_TRUE(PassesWithRoom(kRoom, [&] { return Load(unread) == Loaded{false, true}; }));
}

} // namespace
} // namespace tolvane::test

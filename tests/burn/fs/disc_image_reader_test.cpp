/*
 * Reads volume labels and boot images from disc images, first from those that other programs make
 * and then from one of our own that is cut short or damaged. LDiscImageReader takes either a path
 * or a SectorSource, and MemoryDisc is such a source over bytes in memory, which lets a test
 * change a byte and read again without a file.
 */
#include "burn/fs/disc_image_reader.h"

#include "burn/fs/el_torito.h"
#include "tests/burn/fs/image_fixture.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// Holds a view and not a copy, so the bytes must outlive it. A read past the end fails the test
// but still returns success, with the buffer left as it was, so that the reader under test carries
// on.
class MemoryDisc : public SectorSource {
public:
    explicit MemoryDisc(ByteSpan bytes) : m_bytes(bytes) {}

    uint32_t SectorCount() const override { return uint32_t(m_bytes.size() / kSectorSize); }

    BurnErrorCode Read(uint32_t firstSector, MutableByteSpan out) override
    {
        const size_t offset = size_t{firstSector} * kSectorSize;
        if (offset + out.size() > m_bytes.size())
            ADD_FAILURE() << "read past the end, at sector " << firstSector;
        else
            std::copy_n(m_bytes.data() + offset, out.size(), out.data());
        return {};
    }

private:
    ByteSpan m_bytes;
};

TEST(DiscImageReader, ReadsTheLabelsOfOtherMakers)
{
    WriteTestFile("tree/file", "content");
    RunTool({"genisoimage", "-V", "A primary label of some length", "-o", "primary.iso", "tree"});
    RunTool({"genisoimage", "-J", "-V", "Joliet holds sixteen", "-o", "joliet.iso", "tree"});
    RunTool({"mkudffs", "--utf8", "--new-file", "-b", "2048", "--lvid=Фильм", "udf.iso", "1000"});

    EXPECT_EQ(LDiscImageReader(TestPath("primary.iso")).GetVolumeLabel(), "A primary label of some length");
    // Joliet stores a label in 32 bytes of two-byte characters, so 16 characters are left.
    EXPECT_EQ(LDiscImageReader(TestPath("joliet.iso")).GetVolumeLabel(), "Joliet holds six");
    EXPECT_EQ(LDiscImageReader(TestPath("udf.iso")).GetVolumeLabel(), "Фильм");
    for (const char* notAnImage : {"tree", "tree/file", "missing"})
        EXPECT_EQ(LDiscImageReader(TestPath(notAnImage)).GetVolumeLabel(), "");
}

TEST(DiscImageReader, SurvivesTruncationAndDamage)
{
    const std::string label = "A label that only UDF holds whole";
    LByteBuffer image = ReadBytes(
        MakeImage(LAbstractFileSystem(label), {CompilationType::DataCdHybrid, WriteTestFile("boot", "code")}));
    std::set<std::string> labels;
    const auto inspect = [&](ByteSpan bytes) {
        MemoryDisc disc(bytes);
        labels.insert(LDiscImageReader(disc).GetVolumeLabel());
        // The sector may come from a damaged field, so the sum is made in 64 bits, where it cannot
        // wrap round to a small number that would pass.
        if (const auto boot = FindBootImage(disc)) {
            EXPECT_LE(uint64_t{boot->firstSector} * kSectorSize + boot->size, bytes.size());
        }
    };

    for (size_t size = 0; size <= image.size(); size += kSectorSize)
        inspect(ByteSpan(image).first(size));
    // The label has 33 characters: the primary descriptor keeps 32 and Joliet 16, and UDF has them
    // all. Equality also shows that no cut gives a broken label. It is checked before the damage
    // below, which may add others.
    EXPECT_EQ(labels, (std::set<std::string>{"", "A_LABEL_THAT_ONLY_UDF_HOLDS_WHOL", "A label that onl", label}));

    // Every byte that is in use, and the high bytes of the numbers that it may be part of.
    for (size_t i = image.size() - 1; i >= 3; --i) {
        // The highest byte of a little-endian 32-bit number lies three after its lowest. A zero
        // with a used byte at i - 3 is therefore changed as well: 10 01 00 00 becomes 0xFF000110.
        if ((image[i] | image[i - 3]) == 0)
            continue;
        const uint8_t original = std::exchange(image[i], 0xFF);
        inspect(image);
        // Put back, so that each round has one damaged byte only.
        image[i] = original;
    }
}

} // namespace
} // namespace tolvane::test

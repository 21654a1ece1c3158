/*
 * Sends CD-Text through EncodeCdText and back through DecodeCdText, once with more text than one
 * block can hold and once with damaged or random packs. Both sides share one flat byte buffer of
 * packs, so a test can spoil bytes in between.
 */
#include "burn/device/cd_text.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

TEST(CdText, NinetyNineLongTitlesAreShortenedToFitOneBlock)
{
    CdText text{.language = GetCdTextLanguage("de")};
    for (int i = 0; i <= 99; ++i)
        text.entries.push_back({std::to_string(i) + std::string(200, 't'), "Short"});
    const LByteBuffer packs = EncodeCdText(text);
    // A pack's number is one byte, so a block ends at 256 packs of 12 text bytes, 3072 in all,
    // while these titles alone come to over 20,000.
    EXPECT_LE(packs.size(), 256 * kCdTextPackSize);

    const std::vector<CdText> read = DecodeCdText(packs);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].language, 0x08);
    ASSERT_EQ(read[0].entries.size(), 100u);
    EXPECT_THAT(read[0].entries[99].title, testing::StartsWith("99tttttttttttttttt"));
    EXPECT_EQ(read[0].entries[99].performer, "Short");
}

TEST(CdText, DamagedPacksArePassedOver)
{
    LByteBuffer packs = EncodeCdText({.entries = {{"Album", "Band"}, {"Song", "Band"}}});
    // This byte is in the first pack's text, so its check sum no longer matches and the album's
    // title goes with it. The performers lie in another pack.
    packs[5] ^= 0x20;
    const std::vector<CdText> read = DecodeCdText(packs);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].entries[0].title, "");
    EXPECT_EQ(read[0].entries[1].performer, "Band");

    // Without check sums, anything is taken for a pack.
    LByteBuffer noise = NoiseBytes(4000 * kCdTextPackSize);
    for (size_t at = 0; at < noise.size(); at += kCdTextPackSize) {
        noise[at] = 0x80 | (noise[at] & 0x0F);
        noise[at + 16] = noise[at + 17] = 0;
    }
    for (const CdText& text : DecodeCdText(noise))
        EXPECT_LE(text.entries.size(), 100u);
}

} // namespace
} // namespace tolvane::test

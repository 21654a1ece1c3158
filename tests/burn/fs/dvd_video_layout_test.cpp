/*
 * Checks where the files of a DVD-Video folder come to lie on the disc. Players find them by
 * sector addresses in the IFO files, so the layout has to follow those and leave gaps where they
 * ask for them. The helpers write a folder "dvd/VIDEO_TS" with small made-up IFOs, and
 * ReadAddresses compares its files by their distance from VIDEO_TS.IFO. One test takes a folder
 * from real authoring tools instead and compares with genisoimage.
 */
#include "base/file_system.h"
#include "tests/burn/fs/image_fixture.h"
#include "tests/support/files.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

using testing::HasSubstr;
using Addresses = std::map<std::string, uint32_t>;

// Of each file of VIDEO_TS, counted from VIDEO_TS.IFO.
Addresses ReadAddresses(const std::string& image)
{
    const UdfImage udf(image);
    Addresses addresses;
    // The names come from the source folder in any case and are looked up in capitals, as they
    // must be on the disc. Distances from VIDEO_TS.IFO stay the same wherever an image puts the
    // folder.
    for (const std::string& name : LDirectoryIterator(TestPath("dvd/VIDEO_TS")))
        addresses[StrToUpper(name)] =
            udf.FirstSector("VIDEO_TS/" + StrToUpper(name)) - udf.FirstSector("VIDEO_TS/VIDEO_TS.IFO");
    return addresses;
}

void WriteSectors(const std::string& name, size_t count)
{
    WriteTestFile("dvd/VIDEO_TS/" + name, NoiseBytes(count * kSectorSize));
}

// Two sectors; the second is a table of one title.
void WriteIfo(const std::string& name, uint32_t lastOfSet, uint32_t menu, uint32_t titles, uint32_t titleSet = 0)
{
    ByteWriter out;
    out.Text(titleSet != 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS");
    out.PadTo(2 * kSectorSize);
    out.PatchU32Be(0x0C, lastOfSet);
    out.PatchU32Be(0x1C, 1);
    out.PatchU32Be(0xC0, menu);
    out.PatchU32Be(0xC4, titles);
    out.PatchU16Be(kSectorSize, 1);
    out.PatchU8(kSectorSize + 14, 1);
    out.PatchU32Be(kSectorSize + 16, titleSet);
    WriteTestFile("dvd/VIDEO_TS/" + name, out.Data());
}

TEST(DvdVideoLayout, AnAuthoredFolderLiesAsAnotherMasteringToolLaysItOut)
{
    RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=d=0.6", "-target", "pal-dvd", "title.mpg"});
    // Each run adds one title set to the folder. The run with -T has to come after both, since it
    // writes the VIDEO_TS.IFO that lists them.
    for (int titleSet = 0; titleSet < 2; ++titleSet)
        RunTool({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", "dvd", "-t", "title.mpg"});
    RunTool({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", "dvd", "-T"});
    RunTool({"genisoimage", "-dvd-video", "-o", "reference.iso", "dvd"});

    const std::string image = MakeImage(ScanFolder("dvd"), {CompilationType::VideoDvd});
    EXPECT_EQ(ReadAddresses(image), ReadAddresses(TestPath("reference.iso")));
    EXPECT_THAT(RunTool({"lsdvd", image}), HasSubstr("Title: 02"));
}

TEST(DvdVideoLayout, FilesLieWhereTheIfosSayWhateverTheirCase)
{
    // The set ends at sector 41, so its two-sector BUP lies at 40, and the menu lies at 5. The
    // title set begins at 100.
    WriteIfo("video_ts.ifo", 41, 5, 1, 100);
    // Counted from 100: the menu at 102, the titles at 120, and the last sector at 161, so the BUP
    // is at 160. VTS_01_2.VOB has no address of its own and follows the first part at 122.
    WriteIfo("VTS_01_0.IFO", 61, 2, 20);
    for (const char* name : {"VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.VOB", "vts_01_1.vob", "VTS_01_2.VOB",
                             "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_0.BUP", "VTS_02_1.VOB", "A.TXT"})
        WriteSectors(name, 2);
    LAbstractFileSystem tree = ScanFolder("dvd");
    tree.GetRoot().FindChild("VIDEO_TS")->SetName("Video_ts");

    // The second title set has no usable IFO, so it follows without gaps.
    const Addresses expected = {
        {"VIDEO_TS.IFO", 0},   {"VIDEO_TS.VOB", 5},   {"VIDEO_TS.BUP", 40},  {"VTS_01_0.IFO", 100},
        {"VTS_01_0.VOB", 102}, {"VTS_01_1.VOB", 120}, {"VTS_01_2.VOB", 122}, {"VTS_01_0.BUP", 160},
        {"VTS_02_0.IFO", 162}, {"VTS_02_1.VOB", 164}, {"VTS_02_0.BUP", 166}, {"A.TXT", 168},
    };
    EXPECT_EQ(ReadAddresses(MakeImage(tree, {CompilationType::VideoDvd})), expected);
}

TEST(DvdVideoLayout, AnImpossibleAddressIsRefused)
{
    WriteSectors("VTS_01_0.VOB", 10);
    WriteSectors("VTS_01_1.VOB", 1);
    // The menu begins at 2 and has 10 sectors, up to 11, so titles at 11 overlap it by one sector.
    // The other address lies far beyond the end of any DVD.
    for (const uint32_t titles : {11u, 0xF000'0000u}) {
        WriteIfo("VTS_01_0.IFO", 0, 2, titles);
        LSilentTaskContext task;
        const BurnErrorCode error = LayOutDiscImage(task, ScanFolder("dvd"), {CompilationType::VideoDvd}).error;
        EXPECT_TRUE(error.Is(BurnError::VideoFolderInvalid));
        EXPECT_THAT(error.first.message, HasSubstr("VTS_01_1.VOB"));
    }
}

} // namespace
} // namespace tolvane::test

/*
 * Builds disc images from folders and checks that other programs, the Linux kernel and this
 * project's own readers find the same files in them. The usual path is to write a tree below the
 * test folder, scan it, let MakeImage lay it out, and compare a Snapshot of the source, a map from
 * path to description, with one taken from the image. Where a file system has to change names or
 * move folders, only the descriptions are compared, sorted. The last tests go below MakeImage to
 * LayOutDiscImage and WriteImageFile, for reads at any sector and for reads that fail.
 */
#include "base/file.h"
#include "base/file_system.h"
#include "burn/fs/disc_image_reader.h"
#include "burn/jobs/image_file_writer.h"
#include "tests/burn/fs/image_fixture.h"
#include "tests/support/files.h"
#include "tests/support/needs_root.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::Contains;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Key;
using enum CompilationType;

// Files of awkward sizes, names and depths, and a folder whose records fill several sectors.
LAbstractFileSystem MakeSampleTree()
{
    // The sizes lie on and around one sector of 2048 bytes, and the size is also the seed, so the
    // contents differ. The single large file is what the check for data stored twice relies on.
    for (const size_t size : {0, 1, 2047, 2048, 2049, 3'000'000})
        WriteTestFile(FormatString("tree/size %d.bin", size), NoiseBytes(size, uint32_t(size)));
    for (const char* name : {"Grüße.txt", "日本語/音楽.mp3", "no extension", ".hidden", "a.b.c", "case",
                             "1/2/3/4/5/6/7/8/9/10/11/12/deep"})
        WriteTestFile(std::string("tree/") + name, name);
    // The longest name is that of 121, with 60 letters and three digits. Its 63 characters are
    // within Joliet's 64, so all of these stay as they are there.
    for (int i = 0; i < 150; ++i)
        WriteTestFile("tree/many/" + std::string(i % 61, 'n') + std::to_string(i), std::to_string(i));
    CreateFolderRecursive(TestPath("tree/empty"));
    // The times are set last, since creating an entry changes the time of the folder around it.
    RunTool({"find", "tree", "-exec", "touch", "-d", "2001-02-03 04:05:07 UTC", "{}", "+"});
    // The last second of a leap year, its 366th day, where a wrong count of days would show as
    // another year.
    RunTool({"touch", "-d", "1980-12-31 23:59:59 UTC", "tree/case", "tree/many"});
    return ScanFolder("tree");
}

// For hierarchies that must change the names: the paths are dropped and the descriptions compared
// as a sorted list. Equal descriptions all stay in it, so a lost or doubled file still shows.
std::vector<std::string> SortedValues(const Snapshot& snapshot)
{
    std::vector<std::string> values;
    for (const auto& item : snapshot)
        values.push_back(item.second);
    std::ranges::sort(values);
    return values;
}

// The primary hierarchy holds the folders that are too deep for it in one more folder at its top, whose name the kernel
// shows in lower case.
Snapshot WithoutMovedFolders(Snapshot snapshot)
{
    // Only the entry of the folder itself goes. What lies in it has a longer key and stays, so the
    // moved folders are still compared.
    std::erase_if(snapshot, [](const auto& item) { return StrToLower(item.first) == "deep_folders/"; });
    return snapshot;
}

// What to expect of one kind of disc. The revision is null where the disc has no UDF.
struct Format {
    CompilationType type;
    bool joliet;
    const char* udfRevision;
};

class DiscFormats : public testing::TestWithParam<Format> {};

// Each file system on the disc is read by at least one program that is not ours, and the primary
// hierarchy and Joliet by two. An image without UDF is done halfway through.
TEST_P(DiscFormats, OtherReadersReturnEveryFileNameAndTime)
{
    const Format format = GetParam();
    const std::string image = MakeImage(MakeSampleTree(), {format.type});
    const Snapshot expected = TakeSnapshot(TestPath("tree"));

    EXPECT_EQ(LDiscImageReader(image).GetVolumeLabel(), "Test Disc");
    if (format.joliet) {
        EXPECT_EQ(Extract(image, Reader::XorrisoJoliet), expected);
        // isoinfo lists dates without the time of day, so the source is taken in days as well.
        EXPECT_EQ(ListWithIsoinfo(image, Hierarchy::Joliet), IsoinfoNames(TakeSnapshot(TestPath("tree"), Times::Days)));
    }
    // A video DVD has no Joliet but does have a primary hierarchy beside its UDF. Names there are
    // changed, so only the descriptions can be compared.
    if (format.joliet || format.type == VideoDvd) {
        EXPECT_EQ(SortedValues(WithoutMovedFolders(Extract(image, Reader::XorrisoPrimary))), SortedValues(expected));
        EXPECT_EQ(SortedValues(WithoutMovedFolders(ListWithIsoinfo(image, Hierarchy::Primary))),
                  SortedValues(TakeSnapshot(TestPath("tree"), Times::Days)));
        EXPECT_THAT(RunTool({"isovfy", image}), HasSubstr("No errors found"));
    }
    if (!format.udfRevision)
        return;

    EXPECT_EQ(Extract(image, Reader::SevenZipUdf), expected);
    EXPECT_EQ(UdfImage(image).List(), TakeSnapshot(TestPath("tree"), Times::None));
    const ProgramResult info = TryTool({"udfinfo", image});
    // Complaints go to the error stream even where the rest is listed, so that has to be empty
    // too.
    EXPECT_EQ(info.errors, "");
    // The sample has 163 files: 6 by size, 7 by name and 150 in "many". The 16 folders are the
    // chain of 12, the Japanese one, "many", "empty" and the root. A change to MakeSampleTree has
    // to change these numbers.
    for (const std::string& line : {std::string("udfrev=") + format.udfRevision, std::string("numfiles=163"),
                                    std::string("numdirs=16"), std::string("integrity=closed")})
        EXPECT_THAT(SplitLines(info.output), Contains(line));
    // The file of 3,000,000 bytes would reach this limit by itself if a second file system had its
    // own copy.
    EXPECT_LT(GetFileSize(image), 6'000'000u) << "the large file is stored more than once";
}

INSTANTIATE_TEST_SUITE_P(, DiscFormats,
                         testing::Values(Format{DataCdIso, true, nullptr}, Format{DataDvdUdf, false, "1.02"},
                                         Format{DataDvdHybrid, true, "1.02"}, Format{VideoDvd, false, "1.02"},
                                         Format{VideoBluRay, false, "2.50"}, Format{DataBluRayHybrid, true, "2.50"}));

TEST(DiscImage, TheKernelReadsEachFileSystemOfEachKindOfDisc)
{
    TOLVANE_NEEDS_ROOT("tools/with-recorder");
    struct Mount {
        CompilationType type;
        std::string fileSystem;
    };
    // The first is read through the recorder, the others from their files.
    const std::vector<Mount> mounts = {
        {DataDvdHybrid, "iso9660"}, {DataDvdHybrid, "udf"},    {DataCdIso, "iso9660"},
        {DataDvdUdf, "udf"},        {VideoDvd, "iso9660"},     {VideoDvd, "udf"},
        {VideoBluRay, "udf"},       {DataBluRayHybrid, "udf"}, {DataBluRayHybrid, "iso9660"},
    };
    const LAbstractFileSystem tree = MakeSampleTree();
    // Many small writes to this machine are slow, so the copies come back in one archive.
    std::string script = "copy() { target=$1; type=$2; shift 2; mount -o ro,iocharset=utf8 -t $type \"$@\" /mnt; "
                         "cp -r --preserve=timestamps /mnt $TMPDIR/$target; umount /mnt; }\n";
    for (const Mount& mount : mounts) {
        const std::string image = FormatString("%d.iso", int(mount.type));
        // Images are named after their type, so a type that is mounted twice is built once.
        if (!FileExists(TestPath(image)))
            MakeImage(tree, {mount.type}, image);
        // Compared by address and not by type, since the second entry has the same type as the
        // first but is to be mounted from its file.
        const std::string device = &mount == &mounts.front() ? "/dev/sr0" : "-o loop " + image;
        // The shell function takes the target and the type and hands the rest to mount, so "-o
        // loop" and the file arrive there as separate words.
        script += FormatString("copy %d-%s %s %s\n", int(mount.type), mount.fileSystem, mount.fileSystem, device);
    }
    script += "tar -C $TMPDIR -cf copies.tar .\n";
    // With -e the shell stops at the first command that fails, so a mount that does not work fails
    // the test instead of leaving an empty copy.
    RunTool({SourcePath("tools/with-recorder"), FormatString("%d.iso", int(mounts.front().type)), "sh", "-ec", script});
    RunTool({"tar", "-xf", "copies.tar"});

    const Snapshot expected = TakeSnapshot(TestPath("tree"));
    for (const Mount& mount : mounts) {
        const Snapshot copy = TakeSnapshot(TestPath(FormatString("%d-%s", int(mount.type), mount.fileSystem)));
        if (mount.type == VideoDvd && mount.fileSystem == "iso9660") // without Joliet the names are another's
            EXPECT_EQ(SortedValues(WithoutMovedFolders(copy)), SortedValues(expected));
        else
            EXPECT_EQ(copy, expected) << int(mount.type) << ' ' << mount.fileSystem;
    }
}

// The descriptions of a tree's files without their paths, in order: what stays when folders move.
std::vector<std::string> SortedFiles(const Snapshot& tree)
{
    std::vector<std::string> files;
    for (const auto& [path, description] : tree) {
        if (!path.ends_with('/'))
            files.push_back(description.substr(description.find(' ')));
    }
    std::ranges::sort(files);
    return files;
}

TEST(DiscImage, FoldersBelowTheEighthLevelMoveUpInThePrimaryHierarchyOnly)
{
    // The root is the first level. Two folders of one name move to the same place, and one folder moves twice: from
    // the ninth level to the third, and then one of its own from below the eighth again. A folder of the user's has
    // the name that the moved ones would be given.
    for (const char* name : {"a/b/c/d/e/f/g/top.txt", "a/b/c/d/e/f/g/same/1.txt", "a/b/c/d/e/f/h/same/2.txt",
                             "a/b/c/d/e/f/g/2/3/4/5/6/7/8/9/10/11/12/13/14/deep.txt", "DEEP_FOLDERS/mine.txt"})
        WriteTestFile(std::string("tree/") + name, name);
    const std::string image = MakeImage(ScanFolder("tree"), {DataCdIso});
    const Snapshot expected = TakeSnapshot(TestPath("tree"));

    const auto expectShallowAndWhole = [&](const Snapshot& primary) {
        // Seven slashes put a file in a folder of the eighth level, the root being the first:
        // a/b/c/d/e/f/g/top.txt is just allowed. The key of a folder ends in a slash, so the same
        // limit holds for it.
        for (const auto& item : primary)
            EXPECT_LE(std::ranges::count(item.first, '/'), 7) << item.first;
        EXPECT_EQ(SortedFiles(primary), SortedFiles(expected));
    };
    expectShallowAndWhole(ListWithIsoinfo(image, Hierarchy::Primary));
    expectShallowAndWhole(Extract(image, Reader::XorrisoPrimary));
    EXPECT_THAT(RunTool({"isovfy", image}), HasSubstr("No errors found"));
    EXPECT_EQ(Extract(image, Reader::XorrisoJoliet), expected);

    TOLVANE_NEEDS_ROOT("tools/with-recorder");
    // Without Joliet and Rock Ridge the kernel is left with the primary hierarchy, which it would
    // otherwise pass over for the better names.
    RunTool({SourcePath("tools/with-recorder"), "disc.iso", "sh", "-ec",
             "mount -o ro,nojoliet,norock -t iso9660 /dev/sr0 /mnt; cp -r /mnt $TMPDIR/primary; umount /mnt; "
             "tar -C $TMPDIR -cf primary.tar primary"});
    RunTool({"tar", "-xf", "primary.tar"});
    // The copy was made without keeping times, so they are left out here.
    expectShallowAndWhole(TakeSnapshot(TestPath("primary"), Times::None));
}

TEST(DiscImage, NamesThatDoNotFitBecomeUniqueAndKeepTheirExtension)
{
    const std::string stem(70, 'x');
    const std::string fits = std::string(60, 'x') + ".txt";
    const LStringList names = {stem + "1.txt",
                               stem + "2.txt",
                               fits,
                               "a?b",
                               "a*b",
                               "a_b",
                               "twin",
                               "twin",
                               "..",
                               "end.",
                               "end",
                               "x/y",
                               "ÄPFEL",
                               "äpfel",
                               std::string(300, 'y'),
                               std::string(200, 'z') + "語",
                               "bad\xFF"};
    LAbstractFileSystem tree;
    for (size_t i = 0; i < names.size(); ++i) {
        // Each file holds its place in the list, which tells later which of several similar names
        // a file on the disc came from.
        const std::string source = WriteTestFile(std::to_string(i), std::to_string(i));
        tree.GetRoot().AddFile(source, 1, 0)->SetName(names[i]);
    }
    tree.GetRoot().AddFile(TestPath("0"), 1, 0); // the same source once more
    const std::string image = MakeImage(tree, {DataCdHybrid});

    // The 17 names and the repeated source make 18 entries. Two files under one name would leave
    // fewer, as one would take the other's place.
    for (const Reader reader : {Reader::XorrisoPrimary, Reader::XorrisoJoliet, Reader::SevenZipUdf})
        EXPECT_EQ(Extract(image, reader).size(), names.size() + 1);
    // This name has exactly 64 characters, the most that Joliet takes, and is kept.
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-i", image, "-x", "/" + fits}), "2");
    // Content "5" is the file that was called a_b from the start. "a?b" and "a*b" come earlier in
    // the list and would both turn into the same name, but have to give way to it.
    EXPECT_EQ(RunTool({"isoinfo", "-J", "-i", image, "-x", "/a_b"}), "5");
    // 58 letters, "~", a digit and ".txt" make 64 characters: the stem is cut to leave room for
    // the number and the extension.
    EXPECT_THAT(Extract(image, Reader::XorrisoJoliet), Contains(Key(testing::MatchesRegex("x{58}~[0-9]\\.txt"))));
    // UDF has room for all 75 characters, so this name is not touched.
    EXPECT_THAT(Extract(image, Reader::SevenZipUdf), Contains(Key(stem + "1.txt")));
    // Joliet names that differ in case alone count as the same, so one of the two gets a number.
    EXPECT_THAT(Extract(image, Reader::XorrisoJoliet), Contains(Key(testing::StartsWith("äpfel~"))));
    const std::string primary = RunTool({"isoinfo", "-f", "-i", image});
    for (const std::string_view name : SplitLines(primary))
        EXPECT_THAT(std::string(name), testing::MatchesRegex("/[A-Z0-9_]{1,30}\\.[A-Z0-9_]*;1"));
}

// Readers show a control character in a name each in a way of its own, or not at all: UDF gets "_" in its place, as
// Joliet does, so that a name reads the same wherever the disc goes.
TEST(DiscImage, AUdfNameHoldsNoControlCharacters)
{
    // The name that is given and the name expected on the disc. "\x01" stands apart from "first"
    // because the f would be read as one more hexadecimal digit.
    const std::pair<std::string, std::string> names[] = {{"new\nline.txt", "new_line.txt"},
                                                         {"tab\tbed", "tab_bed"},
                                                         {"\x01"
                                                          "first",
                                                          "_first"},
                                                         {"plain~", "plain~"}};
    LAbstractFileSystem tree;
    for (const auto& [name, onDisc] : names)
        tree.GetRoot().AddFile(WriteTestFile(onDisc, name), name.size(), 0)->SetName(name);
    const UdfImage udf(MakeImage(tree, {DataDvdUdf}));
    for (const auto& [name, onDisc] : names)
        EXPECT_EQ(udf.Read(onDisc), name) << onDisc;
    EXPECT_EQ(udf.List().size(), std::size(names));
}

// The names have 41 to 45 characters and begin with the same 40, more than the 30 that the primary
// hierarchy keeps. There all of them collapse into one and need numbers to tell them apart, while
// Joliet and UDF hold them whole.
TEST(DiscImage, AFolderOfTwentyThousandSimilarNamesIsComplete)
{
    constexpr size_t kCount = 20'000;
    const std::string source = WriteTestFile("source", "data");
    const std::string stem(40, 'n');
    LAbstractFileSystem tree;
    for (size_t i = 0; i < kCount; ++i)
        tree.GetRoot().AddFile(source, 4, 0)->SetName(stem + std::to_string(i));
    const std::string image = MakeImage(tree, {DataBluRayHybrid});

    for (const LStringList& command :
         {LStringList{"isoinfo", "-f", "-i", image}, {"isoinfo", "-f", "-J", "-i", image}}) {
        const std::string listing = RunTool(command);
        const std::vector<std::string_view> names = SplitLines(listing);
        // A set drops repeated names, so a full count means that all of them are different.
        EXPECT_EQ(std::set(names.begin(), names.end()).size(), kCount);
    }
    // One source of 4 bytes stands behind every name: 20,000 * 4 = 80,000.
    EXPECT_THAT(RunTool({"7z", "t", "-tudf", image}), ContainsRegex("Files: 20000\nSize: +80000\n"));
    EXPECT_EQ(UdfImage(image).Read(stem + "9999"), "data");
}

TEST(DiscImage, AFileOfFiveGibibytesIsWholeInEveryFileSystem)
{
    // Marks lie across the places where one extent ends and the next begins.
    constexpr int64_t kGiB = int64_t{1} << 30;
    // A mark is 16 digits long, and three of them begin 4 bytes before a border and end 12 past
    // it. kGiB - 2052 crosses kGiB - 2048, the most whole sectors in a UDF extent, whose length
    // stays below 2^30. 4 * kGiB - 2052 does the same for ISO 9660, whose extents stay below 2^32.
    const std::vector<int64_t> marks = {0, kGiB - 65'540, kGiB - 2052, 4 * kGiB - 2052, 4 * kGiB + 100, 5 * kGiB};
    const auto markAt = [](int64_t offset) { return FormatString("%016d", offset); };
    WriteTestFile("tree/next", "after");
    // Writing only the marks leaves holes between them, so the file of 5 GiB and 16 bytes takes up
    // little room.
    for (const int64_t offset : marks)
        Overwrite(TestPath("tree/big"), offset, markAt(offset));

    for (const CompilationType type : {DataDvdHybrid, DataBluRayHybrid}) {
        const std::string image = MakeImage(ScanFolder("tree"), {type});
        struct stat status = {};
        ASSERT_EQ(stat(image.c_str(), &status), 0);
        // st_blocks counts the units of 512 bytes that are really allocated, unlike the size,
        // which is above 5 GiB here. The limit is 100 MiB.
        EXPECT_LT(status.st_blocks * 512, 100 << 20) << "the holes of the source have been filled";
        const UdfImage udf(image);
        for (const int64_t offset : marks)
            EXPECT_EQ(udf.Read("big", offset, 16), markAt(offset));
        // Read without a length, so anything after the last 16 bytes would show.
        EXPECT_EQ(udf.Read("big", marks.back()), markAt(marks.back()));
        EXPECT_EQ(udf.Read("next"), "after");

        // xorriso joins the extents of the Joliet records again.
        RunTool({"xorriso", "-osirrox", "on:sparse=1m", "-indev", image, "-extract", "/big", "extracted"});
        for (const int64_t offset : marks)
            EXPECT_EQ(AsText(LBufferedFileReader(TestPath("extracted")).ReadBytesAt(offset, 16)), markAt(offset));
        EXPECT_EQ(GetFileSize(TestPath("extracted")), uint64_t(marks.back()) + 16);
        // The next round extracts to the same name and must not be judged by this round's file.
        DeleteFile(TestPath("extracted"));

        const std::string extents = RunTool({"xorriso", "-indev", image, "-find", "/big", "-exec", "report_sections"});
        const uint32_t first = udf.FirstSector("big");
        // 2,097,151 sectors of 2048 bytes are 4,294,965,248 bytes, the most whole sectors below 4
        // GiB.
        EXPECT_THAT(extents, ContainsRegex(FormatString(" %d , +2097151 , 4294965248 ,", first)));
        // The second extent follows directly. 5,368,709,136 - 4,294,965,248 leaves 1,073,743,888
        // bytes, which is 524,289 sectors and 16 bytes, so 524,290 sectors.
        EXPECT_THAT(extents, ContainsRegex(FormatString(" %d , +524290 , 1073743888 ,", first + 2'097'151)));
    }
}

TEST(DiscImage, TheMirrorStandsInForDestroyedMetadata)
{
    WriteTestFile("tree/BDMV/STREAM/00000.m2ts", "first");
    WriteTestFile("tree/BDMV/STREAM/00001.m2ts", "second");
    const std::string image = MakeImage(ScanFolder("tree"), {VideoBluRay});
    // Stream files begin at a multiple of 32 sectors, which is 64 KiB.
    EXPECT_EQ(UdfImage(image).FirstSector("BDMV/STREAM/00001.m2ts") % 32, 0u);

    // Looked up before the damage, while the main metadata can still be read.
    const uint32_t firstData = UdfImage(image).FirstSector("BDMV/STREAM/00000.m2ts");
    // Sector 256 holds the UDF anchor and stays, as does all before it. Everything from 257 up to
    // the first stream is zeroed, so the folders can only be found through the mirror.
    Overwrite(image, 257 * kSectorSize, std::string((firstData - 257) * kSectorSize, '\0'));
    EXPECT_EQ(UdfImage(image).Read("BDMV/STREAM/00001.m2ts"), "second");
}

TEST(DiscImage, AnyRunOfSectorsReadsAsItDoesInTheWholeImage)
{
    LSilentTaskContext task;
    const auto image = LayOutDiscImage(task, MakeSampleTree(), {DataBluRayHybrid}).source;
    // The buffers are filled with different values, 0xEE here and 0xDD below, so a byte that a
    // read leaves unset cannot match by chance.
    LByteBuffer whole(size_t{image->SectorCount()} * kSectorSize, 0xEE);
    ASSERT_FALSE(image->Read(0, whole).Failed());
    // An image file gets much of its data by another way.
    ASSERT_FALSE(WriteImageFile(task, *image, TestPath("disc.iso")).Failed());
    EXPECT_TRUE(ReadBytes(TestPath("disc.iso")) == whole);

    LByteBuffer run(3 * kSectorSize, 0xDD);
    // Moving on by one sector lets nearly every sector be the first, the middle and the last of a
    // run, so each border between the parts of the image is crossed at every position.
    for (uint32_t sector = 0; sector + 3 <= image->SectorCount(); ++sector) {
        ASSERT_FALSE(image->Read(sector, run).Failed());
        ASSERT_TRUE(std::equal(run.begin(), run.end(), whole.begin() + sector * kSectorSize)) << sector;
    }
}

// A source that runs out of memory on some read, on whichever thread reads it.
class StarvedSource : public SectorSource {
public:
    explicit StarvedSource(uint32_t starved) : m_starved(starved) {}
    uint32_t SectorCount() const override { return 8192; }
    // Allows the writer to read from several threads, so the exception may come up on one that is
    // not the caller's.
    bool AllowsConcurrentReads() const override { return true; }
    BurnErrorCode Read(uint32_t first, std::span<uint8_t> out) override
    {
        // True for the one read whose sectors include m_starved; the end is exclusive.
        if (m_starved >= first && m_starved < first + out.size() / kSectorSize)
            throw std::bad_alloc();
        std::ranges::fill(out, uint8_t(1));
        return {};
    }

private:
    uint32_t m_starved;
};

// A read that runs out of memory fails the image, and never the process or a chunk of the image unseen.
TEST(DiscImage, AnImageWhoseReadRunsOutOfMemoryFailsAsSuch)
{
    LSilentTaskContext task;
    // From the first sector to the last of the 8192, so that the failing read comes at the start,
    // in between and at the very end.
    for (const uint32_t starved : {0u, 600u, 1200u, 4000u, 8191u}) {
        SCOPED_TRACE(starved);
        StarvedSource source(starved);
        const BurnErrorCode error = WriteImageFile(task, source, TestPath("disc.iso"));
        EXPECT_TRUE(error.Failed());
        EXPECT_THAT(error.first.message, HasSubstr(SystemErrorText(ENOMEM)));
    }
}

} // namespace
} // namespace tolvane::test

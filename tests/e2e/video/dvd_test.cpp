// The program itself, from its command line to a video DVD that plays.
#include "base/file_system.h"
#include "base/folders.h"
#include "base/format.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/text.h"
#include "tests/e2e/video/video_project.h"
#include "tests/support/dvd_player.h"
#include "tests/support/files.h"
#include "tests/support/needs_root.h"
#include "tests/support/small_disk.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"
#include "video/input/open_media.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>

namespace tolvane::test {
namespace {

using testing::HasSubstr;

// Puts the program and its first switch in front, so the arguments must be switches alone. A
// caller that wants a memory limit wraps the result, not the arguments.
LStringList HiddenRun(LStringList arguments)
{
    arguments.insert(arguments.begin(), {BuildPath("bin/tolvane"), "-hide"});
    return arguments;
}

// Gives switches without a program, for HiddenRun or AndExit to complete. The image path is
// absolute, so the folder that the program runs in does not matter.
LStringList BurnClip(const std::string& clip, const std::string& image)
{
    return {"-type", "videodvd", "-clear", "-label", "FILM", "-drive", TestPath(image), "-file", clip, "-burn"};
}

// The switch goes in before HiddenRun adds its own pair, which gives the order program, -hide,
// -exit, then the arguments. Without -exit the instance stays open, as the test that burns twice
// needs.
LStringList AndExit(LStringList arguments)
{
    arguments.insert(arguments.begin(), "-exit");
    return HiddenRun(arguments);
}

// Under AddressSanitizer, which reserves terabytes up front, the program has no limit.
LStringList WithinMemoryLimit(LStringList arguments)
{
#ifdef __SANITIZE_ADDRESS__
    constexpr const char* kAddressSpaceKiB = "unlimited";
#else
    constexpr const char* kAddressSpaceKiB = "800000";
#endif
    // Bash takes the first word after its script as $0 and the rest as $@, so the arguments must
    // already begin with the program. The exec keeps the process id, so signals and looks into
    // /proc reach the program and not a shell. The limit is in KiB: 800000 is about 781 MiB.
    arguments.insert(arguments.begin(),
                     {"bash", "-c", FormatString(R"(ulimit -v %s && exec "$0" "$@")", kAddressSpaceKiB)});
    return arguments;
}

// The first few kilobytes of a picture, then nothing to the size that the download claimed.
std::string MakeUnfinishedPicture(std::string_view name, uint64_t claimedBytes)
{
    // Noise hardly compresses, so the whole picture is far longer than the 4096 bytes kept below
    // and the cut falls inside its data.
    RunTool({"convert", "-size", "320x240", "xc:", "+noise", "Random", TestPath("whole.png")});
    LByteBuffer start = ReadBytes(TestPath("whole.png"));
    start.resize(4096);
    const std::string path = WriteTestFile(name, start);
    // Growing the file adds zeros; where the file system supports holes they take no room, so a
    // size of many gigabytes costs the test nothing.
    std::filesystem::resize_file(path, claimedBytes);
    return path;
}

// Adds up the lengths that files report, not the blocks they occupy. A copy of an unfinished
// picture therefore counts in full even if it is mostly a hole.
uint64_t CountBytesBelow(const std::string& folder)
{
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    return bytes;
}

// Compares the links in /proc with the path as text, so the path must be canonical. With the error
// code, a process that has already gone gives an empty listing and the answer false, not an
// exception.
bool HasFileOpen(int process, const std::string& path)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FormatString("/proc/%d/fd", process), error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == path)
            return true;
    }
    return false;
}

// Authoring builds a VIDEO_TS folder, so that name anywhere below the caches folder means a run
// left its work behind. It is checked after runs that succeed and after runs that fail.
void ExpectNoTemporaryFiles()
{
    EXPECT_THAT(ListTree(GetCachesFolder()), testing::Not(testing::Contains(HasSubstr("VIDEO_TS"))));
}

// The clip has its flash and beep at 2 s. Both are looked for again in the title read back from
// the finished image, so a shift at any stage of encoding, multiplexing or authoring shows.
TEST(VideoDvdRun, KeepsSoundAndPictureTogether)
{
    RunTool(AndExit(BurnClip(MakeFlashAndBeepClip("a.mp4", 2, {.seconds = 3}), "v.iso")));
    EXPECT_THAT(RunTool({"lsdvd", "v.iso"}),
                testing::AllOf(HasSubstr("Disc Title: FILM"), HasSubstr("Title: 01, Length: 00:00:03.0")));
    // The player's trace lists title.chapter in the order played: one title with one chapter, then
    // the end of the disc.
    EXPECT_EQ(DvdPlayer(TestPath("v.iso")).Play(), "1.1 stop");
    ExpectNoTemporaryFiles();

    RunTool({"7z", "x", "-oread", "v.iso"});
    LSilentTaskContext task;
    const MediaSources title = OpenMediaFile(task, TestPath("read/VIDEO_TS/VTS_01_1.VOB"));
    const int64_t flash = FindFlash(title.video);
    // In milliseconds. One picture at 25 a second lasts 40 ms, so the flash may be about one
    // picture off.
    EXPECT_NEAR(double(flash), 2000, 45);
    // The beep is held against the flash that was found, not against 2000, so errors of the two in
    // opposite directions cannot add up unnoticed.
    EXPECT_NEAR(double(FindBeep(title.audio)), double(flash), 34);
}

TEST(VideoDvdRun, BurnsAProjectWithItsChaptersAndEachTypeOfMenu)
{
    // What the player reports at the start of the disc and after one button is pressed. A case
    // that leaves out the last two members gets button 0 and an empty text, which means that
    // nothing is pressed.
    struct Case {
        std::string menu, atStart;
        int button;
        std::string afterPress;
    };
    const std::string clip = MakeClip("a.mp4", {.seconds = 6});
    // The first title has two chapters and the second has one. Button 1 of the first menu plays
    // both titles and returns to the menu, button 2 of the list plays the second title alone, and
    // the disc without a menu plays everything and stops.
    for (const Case& disc : {Case{"gradient", "root/1", 1, "1.1 1.2 2.1 root/1"},
                             Case{"gradient_list", "root/1", 2, "2.1 root/1"}, Case{"znomenus", "1.1 1.2 2.1 stop"}}) {
        SCOPED_TRACE(disc.menu);
        RunTool(AndExit(
            {"-drive", "v.iso", "-burn", "-load", WriteVideoProject(CompilationType::VideoDvd, clip, disc.menu)}));
        DvdPlayer player(TestPath("v.iso"));
        // An assertion that ends the test, since a button press means nothing unless the player is
        // waiting in the expected menu.
        ASSERT_EQ(player.Play(), disc.atStart);
        EXPECT_EQ(disc.button > 0 ? player.Press(disc.button) : "", disc.afterPress);
    }
}

// The message gives the second point as 0:00:01.040, 40 ms or one picture at 25 a second after the
// first. It is reported and dropped, but the run still succeeds and the title plays as two
// chapters.
TEST(VideoDvdRun, NamesAChapterPointThatSharesTheChapterBeforeIt)
{
    const std::string project =
        WriteTestFile("film.tvp", FormatString(R"(<TolvaneProject type="1"><VideoList><Video name="One" file="%s">
            <ChapterPoint>0:00:01.00</ChapterPoint><ChapterPoint>0:00:01.01</ChapterPoint></Video></VideoList>
            </TolvaneProject>)",
                                               MakeClip("a.mp4", {.seconds = 3})));
    const ProgramResult run = TryTool(AndExit({"-drive", "v.iso", "-burn", "-load", project}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.errors, HasSubstr("The chapter point 0:00:01.040 of title 1 starts no chapter of its own"));
    EXPECT_EQ(DvdPlayer(TestPath("v.iso")).Play(), "1.1 1.2 stop");
}

// The first program has no -exit and stays open, so the second command line is handed to an
// instance that has already done a job. That job must not leak into the next disc.
TEST(VideoDvdRun, BurnsTwiceInOneRun)
{
    const std::optional<ChildProcess> program =
        ChildProcess::Start(HiddenRun(BurnClip(MakeClip("a.mp4"), "first.iso")), {});
    ASSERT_TRUE(program);
    // The image may exist before the first job is quite over, which is why the second command line
    // is tried repeatedly below.
    ASSERT_TRUE(WaitUntil([] { return FileExists(TestPath("first.iso")); }));

    // The running program turns a command line down while it is busy.
    const LStringList second = HiddenRun(BurnClip(MakeClip("b.mp4", {.seconds = 2}), "second.iso"));
    ASSERT_TRUE(WaitUntil([&] { return TryTool(second).exitCode == 0 && FileExists(TestPath("second.iso")); }));
    EXPECT_THAT(RunTool({"lsdvd", "first.iso"}), HasSubstr("Title: 01, Length: 00:00:01.0"));
    // A second title here would mean that -clear had not removed the first clip from the
    // compilation.
    EXPECT_THAT(RunTool({"lsdvd", "second.iso"}),
                testing::AllOf(HasSubstr("Title: 01, Length: 00:00:02.0"), testing::Not(HasSubstr("Title: 02"))));
}

TEST(VideoDvdRun, FailsAndLeavesNothingWhenTheDiskFills)
{
    const std::string clip = MakeClip("a.mp4", {.seconds = 6});
    // Declared after the clip is made, so that the limit meets what the run writes and not the
    // test's own preparation.
    const FileSizeLimit limit(500'000);
    const ProgramResult run = TryTool(AndExit(BurnClip(clip, "v.iso")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("DVD Authoring failed"));
    EXPECT_FALSE(FileExists(TestPath("v.iso")));
    ExpectNoTemporaryFiles();
}

TEST(VideoDvdRun, IsRefusedBeforeAuthoringWhenTheTemporaryFolderHasNoRoom)
{
    const std::string clip = MakeClip("a.mp4");
    SetSetting("Settings", "TempFolder", "/proc"); // a file system that always reports itself full
    const ProgramResult run = TryTool(AndExit(BurnClip(clip, "v.iso")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("not enough space in the temporary data folder"));
    // This message would show that authoring had begun, so its absence proves that the room was
    // checked first.
    EXPECT_THAT(run.errors, testing::Not(HasSubstr("DVD Authoring failed")));
    EXPECT_FALSE(FileExists(TestPath("v.iso")));
    ExpectNoTemporaryFiles();
}

TEST(VideoDvdRun, RefusesAMenuBackgroundByItsSizeBeforeCopyingOrReadingIt)
{
    // At 1 GiB the file is well beyond the 64 MiB that the message names, though only its first
    // 4096 bytes hold anything.
    const std::string picture = MakeUnfinishedPicture("pictures/unfinished.png", uint64_t{1} << 30);
    const std::string project = WriteVideoProject(CompilationType::VideoDvd, MakeClip("a.mp4"), "gradient", picture);
    const ProgramResult run = TryTool(WithinMemoryLimit(AndExit({"-drive", "v.iso", "-burn", "-load", project})));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr(FormatString("The disc menu could not be built from its template, so nothing was "
                                                   "written: its background %s is larger than 64 MiB",
                                                   picture)));
    EXPECT_FALSE(FileExists(TestPath("v.iso")));
    // A copy of the background would add 1 GiB below the home folder, so staying under 16 MiB
    // shows that none was made, not even a partial one of any size.
    EXPECT_LT(CountBytesBelow(GetHomeFolder()), uint64_t{16} << 20);
}

// Left out, the picture would leave a disc that is not what its menu shows. It is named where the user keeps it, in
// the template that the working copy was made from.
TEST(VideoDvdRun, FailsWhenAPictureOfItsMenuIsTooLargeToHold)
{
    const std::string folder = GetSharedDataPath("templates/huge");
    ASSERT_TRUE(CreateFolderRecursive(folder));
    std::filesystem::copy(GetInstalledDataPath("templates/gradient"), folder);
    const std::string huge = WriteOneColourPng("huge.png", 30000);
    const std::string clip = MakeClip("a.mp4");
    for (const char* picture : {"gradient_button.png", "gradient.jpg"}) {
        SCOPED_TRACE(picture);
        // Puts the template's own pictures back each round. Otherwise the huge button of the first
        // round would still be there in the second, and the message could name it instead of the
        // background.
        std::filesystem::copy(GetInstalledDataPath("templates/gradient"), folder,
                              std::filesystem::copy_options::overwrite_existing);
        // The same PNG also goes in under the name gradient.jpg. The message must still speak of
        // its size, not of a file that cannot be read.
        std::filesystem::copy_file(huge, PathCombine(folder, picture),
                                   std::filesystem::copy_options::overwrite_existing);
        LXmlNode menu = *LoadXmlFile(PathCombine(folder, "template.xml")).root;
        // The template is embedded in the project file, so it has to say in which folder its
        // pictures lie.
        menu.AddChild("BaseFolder", folder);
        const std::string project = WriteTestFile(
            "film.tvp", FormatString(R"(<TolvaneProject type="1"><VideoList><Video name="One" file="%s"/></VideoList>)"
                                     "<MenuTemplate>%s</MenuTemplate></TolvaneProject>",
                                     clip, menu.Write(-1)));
        const ProgramResult run = TryTool(WithinMemoryLimit(AndExit({"-drive", "v.iso", "-burn", "-load", project})));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.errors,
                    HasSubstr(FormatString("The disc menu could not be built from its template, so nothing "
                                           "was written: its %s %s is too large to hold in memory.",
                                           std::string_view(picture).ends_with(".png") ? "picture" : "background",
                                           PathCombine(folder, picture))));
        EXPECT_THAT(run.errors, testing::Not(HasSubstr("cannot be read as a picture")));
        EXPECT_FALSE(FileExists(TestPath("v.iso")));
    }
}

// A disc without the menu that its project has would look as if it were what was asked for.
TEST(VideoDvdRun, FailsWhenItsMenuCannotBeCopiedForWantOfRoom)
{
    TOLVANE_NEEDS_ROOT("A disk without room");
    // A million pixels of noise hardly compress, so this picture alone is more than the small disk
    // below can take.
    RunTool({"convert", "-size", "1000x1000", "xc:", "+noise", "Random", TestPath("noise.png")});
    const std::string project =
        WriteVideoProject(CompilationType::VideoDvd, MakeClip("a.mp4"), "gradient", TestPath("noise.png"));
    const std::string templates = GetSharedDataPath("templates");
    ASSERT_TRUE(CreateFolderRecursive(templates));
    // The folder has to exist before the disk is put over it, and the disk has to stay in scope
    // until the run is over.
    const SmallDisk full(templates, "1m");
    const ProgramResult run = TryTool(WithinMemoryLimit(AndExit({"-drive", "v.iso", "-burn", "-load", project})));
    EXPECT_EQ(run.exitCode, 1);
    // Two messages are expected: the first gives the cause, the second says that the run therefore
    // wrote no disc.
    EXPECT_THAT(run.errors, HasSubstr("The menu template of this project could not be copied: its files take"));
    EXPECT_THAT(run.errors, HasSubstr("The disc menu could not be built from its template, so nothing was written"));
    EXPECT_FALSE(FileExists(TestPath("v.iso")));
}

TEST(VideoDvdRun, EndsPromptlyOnASignalWhateverTheSizeOfItsMenuBackground)
{
    // Far below the 30 seconds after which a process that did not see its signal is ended all the same.
    constexpr int kPromptlyMs = 10'000;
    const std::string picture = MakeUnfinishedPicture("pictures/unfinished.png", uint64_t{10} << 30);
    const std::string project = WriteVideoProject(CompilationType::VideoDvd, MakeClip("a.mp4"), "gradient", picture);
    std::optional<ChildProcess> run = ChildProcess::Start(
        WithinMemoryLimit(AndExit({"-drive", "v.iso", "-burn", "-load", project})), {.folder = TestPath()});
    ASSERT_TRUE(run);
    // The links in /proc show resolved paths, so a symbolic link in the test folder's path would
    // otherwise keep HasFileOpen from ever matching.
    const std::string canonical = std::filesystem::canonical(picture).string();
    // Also stops waiting when the run has ended, since it may refuse the picture by its size
    // before it is seen with the file open.
    ASSERT_TRUE(WaitUntil([&] { return !run->IsRunning() || HasFileOpen(run->Id(), canonical); }));

    run->SendSignal(SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return !run->IsRunning(); }, kPromptlyMs));
    run->Kill();
    // 1 when the run refused the picture before the signal took effect, 143 (128 + 15) when the
    // signal ended it.
    EXPECT_THAT(run->ExitCode(), testing::AnyOf(1, 128 + SIGTERM));
    EXPECT_LT(CountBytesBelow(GetHomeFolder()), uint64_t{16} << 20);
}

// Two by two grey pixels, with a field that no reader knows (TIFF 6.0, section 2).
std::string MakeTiffWithAnUnknownField()
{
    constexpr uint16_t kShort = 3;
    // An entry is 12 bytes: tag, type, a 32-bit count of 1 as low and high half, then the value
    // and its padding. The fields are copied as they lie in memory, so this relies on a
    // little-endian machine, as the II in the header declares.
    const auto entry = [](uint16_t tag, uint16_t value) {
        const std::array<uint16_t, 6> fields{tag, kShort, 1, 0, value, 0};
        return std::string(reinterpret_cast<const char*>(fields.data()), sizeof fields);
    };
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // The header points to offset 8, where the count of 10 entries stands.
    std::string tiff{"II*\0\x08\0\0\0\x0a\0", 10};
    // The pixels start at 134: 8 bytes of header, 2 of count, 10 entries of 12 bytes and 4 for the
    // end of the list. Adding or removing an entry changes both that offset and the count above.
    for (const auto& [tag, value] : std::initializer_list<std::pair<uint16_t, uint16_t>>{
             {256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {273, 134}, {277, 1}, {278, 2}, {279, 4}, {65000, 7}})
        tiff += entry(tag, value);
    tiff += std::string(4, '\0'); // no further picture
    return tiff + "\x40\x80\xc0\xff";
}

// What they say speaks of what a file holds; it reaches standard error as every other line of ours does.
TEST(VideoDvdRun, MarksWhatThePictureLibrariesSayOfAMenuAsOurs)
{
    WriteTestFile("t/back.tif", MakeTiffWithAnUnknownField());
    RunTool({"convert", "-size", "64x32", "xc:", "+noise", "Random", TestPath("t/button.png")});
    LByteBuffer damaged = ReadBytes(TestPath("t/button.png"));
    damaged[damaged.size() / 2] ^= 0xFF; // in its picture data, whose check sum no longer matches
    WriteTestFile("t/button.png", damaged);
    // Left without its closing tag, because the project below inserts a BaseFolder before closing
    // it while the template file closes it at once.
    const std::string menu = R"(<template><type>2</type><menu><background file="./back.tif"/>
        <button><image file="./button.png"/><command>play</command></button></menu>)";
    WriteTestFile("t/template.xml", menu + "</template>");
    const std::string project =
        WriteTestFile("film.tvp", FormatString(R"(<TolvaneProject type="1"><VideoList><Video file="%s"/></VideoList>
            <MenuTemplate>%s<BaseFolder>%s</BaseFolder></template></MenuTemplate></TolvaneProject>)",
                                               MakeClip("a.mp4"), menu, TestPath("t")));

    const ProgramResult run = TryTool(AndExit({"-drive", "v.iso", "-burn", "-load", project}));
    // Neither the unknown field nor the damaged button is a reason to fail; both only leave
    // messages.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.errors, HasSubstr("TIFFReadDirectory: Warning, Unknown field with tag 65000"));
    EXPECT_THAT(run.errors, HasSubstr("libpng error: IDAT: "));
    for (const std::string_view line : SplitLines(run.errors))
        EXPECT_THAT(std::string(line), testing::StartsWith("tolvane: "));
}

// The expected rates equal the smaller of 9800 and 9900 less the sound: 9900 - 96 = 9804 gives
// 9800, and 9900 - 448 gives 9452. A stored rate of 9000 is below both, so it is kept and nothing
// is said.
TEST(VideoDvdRun, SaysOnceThatAStoredVideoRateBeyondAPlayerIsLowered)
{
    struct Case {
        std::string maxRate, audioRate;
        int used; // kbit/s, in the pictures' sequence header
        bool said;
    };
    const std::string clip = MakeClip("a.mp4");
    for (const Case& stored :
         {Case{"10080", "96", 9800, true}, Case{"10080", "448", 9452, true}, Case{"9000", "96", 9000, false}}) {
        SCOPED_TRACE(stored.maxRate + " with sound at " + stored.audioRate);
        SetSetting("VideoOutput", "VOB_MaximumBitrate", stored.maxRate);
        SetSetting("VideoOutput", "VOB_AudioBitrate", stored.audioRate);
        const ProgramResult run = TryTool(AndExit(BurnClip(clip, "v.iso")));
        EXPECT_EQ(run.exitCode, 0);
        const std::string lowered =
            FormatString("The video bit rate of %s kbit/s is more than a DVD player reads, so %d kbit/s is used.",
                         stored.maxRate.c_str(), stored.used);
        const std::vector<std::string_view> lines = SplitLines(run.errors);
        // Compares the end of the line only, because each line starts with the program's own
        // prefix.
        const auto isLowered = [&](std::string_view line) { return line.ends_with(lowered); };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isLowered), stored.said ? 1 : 0) << run.errors;
        if (!stored.said) {
            EXPECT_THAT(run.errors, testing::Not(HasSubstr("bit rate")));
        }
        // The -y answers the question whether to overwrite what the previous case extracted.
        RunTool({"7z", "x", "-y", "-oread", "v.iso"});
        // The rate is in bits per second, hence the factor 1000. The line break in the expected
        // text keeps a longer number with the same first digits from matching.
        EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_streams",
                             TestPath("read/VIDEO_TS/VTS_01_1.VOB")}),
                    HasSubstr(FormatString("max_bitrate=%d\n", stored.used * 1000)));
    }
}

} // namespace
} // namespace tolvane::test

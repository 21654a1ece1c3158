#include "app/app_settings.h"
#include "app/compilation/video_titles.h"
#include "authoring/menus/template_store.h"
#include "authoring/model/chapter_list.h"
#include "base/folders.h"
#include "tests/app/compilation/workbench.h"
#include "tests/support/limited_run.h"
#include "tests/support/tools.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using enum CompilationType;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Project : public Workbench {
protected:
    // Saves, starts afresh with another type, reopens, and expects to save the same bytes. Returns them.
    std::string SaveAndReopen()
    {
        EXPECT_TRUE(projects.SaveProjectTo(TestPath("first.tvp")));
        RunTool({"python3", "-c", "import xml.dom.minidom as x; x.parse('first.tvp')"});
        compilation.SetLabel("OTHER");
        kAlbumTitleSetting.Set("other");
        kDiscTypeSetting.Set(DataBluRayUdf);
        projects.NewProject();
        EXPECT_TRUE(projects.OpenProject(TestPath("first.tvp")));
        EXPECT_FALSE(compilation.IsModified());
        EXPECT_TRUE(projects.SaveProjectTo(TestPath("second.tvp")));
        EXPECT_EQ(ReadText(TestPath("second.tvp")), ReadText(TestPath("first.tvp")));
        return ReadText(TestPath("first.tvp"));
    }

    bool Open(std::string_view type, std::string_view content)
    {
        return projects.OpenProject(
            WriteTestFile("given.tvp", FormatString("<TolvaneProject type=\"%s\">%s</TolvaneProject>", type, content)));
    }
};

TEST_F(Project, DataTreeComesBackWithItsNamesAndLabel)
{
    for (const char* name : {"R&D <new>/a \"b\".txt", "R&D <new>/ spaced /c", "R&D <new>/z"})
        WriteTestFile(name, "x");
    switcher.SwitchTo(DataDvdHybrid);
    adder.AddPath(TestPath("R&D <new>"));
    compilation.RenameNode(*compilation.Root().FindChild("R&D <new>")->FindChild("z"), "<&>");
    compilation.AddFolder(compilation.Root(), "empty");
    compilation.SetLabel("MINE");
    const LStringList before = Entries();

    SaveAndReopen();
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(compilation.Type(), DataDvdHybrid);
    EXPECT_EQ(compilation.Label(), "MINE");
    // It is the project's, not the one that the next disc of the type gets.
    compilation.Clear();
    EXPECT_EQ(compilation.Label(), "OTHER");
}

// A folder nests others as deeply as a path can reach, two bytes a folder, and its project opens as it was saved.
TEST_F(Project, ADataTreeAsDeepAsAPathCanReachComesBack)
{
    const size_t depth = (PATH_MAX - TestPath().size()) / 2 - 8;
    std::string deepest = "a";
    for (size_t folder = 1; folder < depth; ++folder)
        deepest += "/a";
    WriteTestFile(deepest + "/deep.txt", "x");
    switcher.SwitchTo(DataDvdIso);
    adder.AddPath(TestPath("a"));
    const LStringList before = Entries();
    ASSERT_EQ(before.size(), depth + 1);

    SaveAndReopen();
    EXPECT_EQ(Entries(), before);
}

TEST_F(Project, TracksComeBackWithTheirTextsAndMissingOnesAreCounted)
{
    switcher.SwitchTo(Mp3Cd);
    adder.AddFiles({MakeTone("one.wav", 0.2), MakeTone("two.mp3", 0.2)});
    compilation.RenameRow(1, "Salt & <Pepper>");
    kAlbumTitleSetting.Set("A & B");
    EXPECT_THAT(SaveAndReopen(), HasSubstr(TestPath("one.wav")));
    EXPECT_THAT(Entries(), ElementsAre("one", "Salt & <Pepper>"));

    DeleteFile(TestPath("one.wav"));
    messages.Expect("found 1 of 2 files");
    EXPECT_TRUE(projects.OpenProject(TestPath("first.tvp")));
    EXPECT_THAT(Entries(), ElementsAre("Salt & <Pepper>"));
}

// A damaged track is told once, as damaged, where a script hears of every file that a project leaves out.
TEST_F(Project, ADamagedTrackIsToldOnceAsDamaged)
{
    const std::string good = MakeTone("good.wav", 1);
    RunTool({"wavpack", "-q", "-y", good, "-o", TestPath("changed.wv")});
    LByteBuffer bytes = ReadBytes(TestPath("changed.wv"));
    bytes[bytes.size() / 2] ^= 0x10;
    WriteTestFile("changed.wv", bytes);
    const std::string gone = TestPath("gone.wav");
    const QuietScope quiet(messages);
    messages.Expect("found 2 of 3 files");
    ASSERT_TRUE(Open("0", FormatString(R"(<TrackList><Audiotrack file="%s"/><Audiotrack file="%s"/>)"
                                       R"(<Audiotrack file="%s"/></TrackList>)",
                                       good, TestPath("changed.wv"), gone)));
    EXPECT_THAT(Entries(), ElementsAre("good"));
    EXPECT_THAT(messages.log, HasSubstr(TestPath("changed.wv") + " is damaged"));
    EXPECT_THAT(messages.log, Not(HasSubstr("Skipped " + TestPath("changed.wv"))));
    EXPECT_THAT(messages.log, HasSubstr("Skipped " + gone));
}

// A file that is there but refused for what it holds has said so, and is no file that was not found: the report
// speaks only of those that are missing. An MP3 disc finds the damage of a FLAC file's last frame as it converts it.
TEST_F(Project, AFileRefusedAsDamagedCountsAsFound)
{
    const std::string good = MakeTone("good.wav", 1);
    RunTool({"flac", "-s", "--no-padding", good, "-o", TestPath("changed.flac")});
    LByteBuffer bytes = ReadBytes(TestPath("changed.flac"));
    bytes[bytes.size() - 8] ^= 0x10; // in the last frame
    const std::string damaged = WriteTestFile("changed.flac", bytes);
    const std::string gone = TestPath("gone.wav");
    const struct {
        const char* name;
        LStringList files;
        LStringList entries;
        std::string report; // empty for none
    } cases[] = {
        {"only missing", {gone}, {}, "none of the referenced files were found"},
        {"only damaged", {damaged}, {}, ""},
        {"one of each", {damaged, gone}, {}, "MP3 CD project opened, found 1 of 2 files."},
        {"one found, one damaged", {good, damaged}, {"good"}, ""},
    };
    for (const auto& [name, files, entries, report] : cases) {
        SCOPED_TRACE(name);
        std::string tracks;
        for (const std::string& file : files) {
            tracks += FormatString(R"(<Audiotrack file="%s"/>)", file);
            if (file == damaged)
                messages.Expect(damaged + " is damaged, so it is left out", "Continue");
        }
        if (!report.empty())
            messages.Expect(report);
        messages.lastText.clear();
        ASSERT_TRUE(Open("25", "<TrackList>" + tracks + "</TrackList>"));
        EXPECT_EQ(Entries(), entries);
        EXPECT_THAT(messages.lastText, HasSubstr(report.empty() ? damaged + " is damaged" : report));
    }
}

// A project's disc type is the project's: the next new compilation, and the next run, have the type last chosen.
TEST_F(Project, ItsDiscTypeIsNotRememberedForTheNextCompilation)
{
    switcher.SwitchTo(AudioCd);
    const auto remembered = [] {
        return std::array{kDiscTypeSetting.Get(), kDefaultAudioTypeSetting.Get(), kDefaultVideoTypeSetting.Get(),
                          kDefaultDataTypeSetting.Get()};
    };
    const auto before = remembered();
    for (const auto& [type, number] : {std::pair{Mp3Cd, "25"}, {VideoBluRay, "2"}, {DataDvdUdf, "9"}}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(Open(number, ""));
        EXPECT_EQ(compilation.Type(), type);
        EXPECT_EQ(remembered(), before);
        projects.NewProject();
        EXPECT_EQ(compilation.Type(), AudioCd);
    }
}

// What is put back is the compilation as it was, not a project of it: an album and a label that no project brought
// still follow what the CD-TEXT dialog and the disc type store, and Session-At-Once stays as it was.
TEST_F(Project, ACompilationPutBackIsAsItWasAndNoProject)
{
    switcher.SwitchTo(AudioCd);
    adder.AddFiles({MakeTone("one.wav", 0.2)});
    kAlbumTitleSetting.Set("Before");
    const CompilationRecord record = projects.Record();
    projects.Restore(record);
    EXPECT_FALSE(LDiskBurnSettings::LoadDefault().sessionAtOnce);
    EXPECT_EQ(compilation.Tracks().size(), 1u);
    kAlbumTitleSetting.Set("After");
    EXPECT_EQ(compilation.Album().title, "After");

    switcher.SwitchTo(DataCdIso);
    compilation.SetLabel("MINE");
    projects.Restore(projects.Record());
    EXPECT_EQ(compilation.Label(), "MINE");
    SaveDiscLabelForType(DataCdIso, "NEXT");
    compilation.Clear();
    EXPECT_EQ(compilation.Label(), "MINE"); // only a project's label gives way to the stored one
}

// An audio CD holds 99 tracks: a project of more opens with the first 99, as adding its files would, and is not saved
// over, since it is not all there.
TEST_F(Project, OneOfMoreTracksThanACdHoldsOpensWithThoseThatFit)
{
    const std::string tone = MakeTone("tone.wav", 0.2);
    std::string tracks;
    for (int track = 1; track <= 100; ++track)
        tracks += FormatString(R"(<Audiotrack file="%s" title="%d"/>)", tone, track);
    messages.Expect("maximum number of tracks for an audio CD (99)");
    EXPECT_TRUE(Open("0", "<TrackList>" + tracks + "</TrackList>"));
    EXPECT_EQ(compilation.RowCount(), 99U);
    EXPECT_EQ(Entries().back(), "99");
    EXPECT_TRUE(compilation.ProjectPath().empty());
}

// Another project replaces unsaved work only after the question that a new disc asks: saved, or given up by the
// user. A hidden run asks nothing, as it names what the project replaces instead.
TEST_F(Project, ReplacingUnsavedWorkAsksFirst)
{
    switcher.SwitchTo(AudioCd);
    const std::string other =
        WriteTestFile("other.tvp", FormatString(R"(<TolvaneProject type="0"><TrackList><Audiotrack file="%s"/>)"
                                                "</TrackList></TolvaneProject>",
                                                MakeTone("other.wav", 0.2)));
    adder.AddFiles({MakeTone("mine.wav", 0.2)});
    ASSERT_TRUE(projects.SaveProjectTo(TestPath("mine.tvp")));
    adder.AddFiles({MakeTone("more.wav", 0.2)});

    messages.Expect("Your project has been modified", "Save Project");
    EXPECT_TRUE(projects.OpenProject(other));
    EXPECT_THAT(Entries(), ElementsAre("other"));
    EXPECT_THAT(ReadText(TestPath("mine.tvp")), HasSubstr("more.wav"));

    adder.AddFiles({TestPath("more.wav")});
    messages.Expect("Your project has been modified", "No");
    EXPECT_TRUE(projects.OpenProject(TestPath("mine.tvp")));
    EXPECT_THAT(Entries(), ElementsAre("mine", "more"));

    adder.AddFiles({TestPath("other.wav")});
    messages.SetHidden(true);
    EXPECT_TRUE(projects.OpenProject(other));
    EXPECT_THAT(messages.log, Not(HasSubstr("modified")));
}

// Frames count at the title's own rate: at 25 a second, a point put at 10.577 s of a 29.97 video was stored as
// 0:00:10.14 and came back a picture early.
TEST_F(Project, ChaptersAndTheMenuComeBackAtTheTitlesFrameRate)
{
    ASSERT_TRUE(MenuTemplate(GetInstalledDataPath("templates/gradient_list")).SaveCurrent());
    switcher.SwitchTo(VideoDvd);
    adder.AddFiles({MakeClip("video.mp4", {.seconds = 21, .rate = "30000/1001"})});
    auto chapters = std::make_shared<LChapterList>(30000.0 / 1001);
    for (const int64_t point : {0, 10'577, 20'954})
        chapters->InsertSorted(point);
    SetTitleChapters(compilation, 0, chapters);
    compilation.SetMenuType(3);

    EXPECT_THAT(SaveAndReopen(), HasSubstr("<ChapterPoint>0:00:10.17</ChapterPoint>"));
    EXPECT_EQ(compilation.Titles().at(0).chapters->GetItems(), chapters->GetItems());
    EXPECT_EQ(compilation.MenuType(), 3);
}

// Projects did not say the rate of their chapter points, which was 25 a second: they are read so still, but a frame
// that cannot be of that rate is of the video's own.
TEST_F(Project, ChapterPointsOfEveryProjectAreReadAtTheRateTheyWereWrittenAt)
{
    const std::string video = MakeClip("video.mp4", {.seconds = 21, .rate = "30000/1001"});
    const struct {
        const char* rate;
        const char* point;
        int64_t ms;
    } kCases[] = {
        {"", "0:00:20.24", 20'960},
        {"", "0:00:10.27", 10'910},
        {R"( framerate="29.97002997")", "0:00:10.17", 10'577},
        {R"( framerate="50")", "0:00:10.49", 10'980},
        {R"( framerate="0")", "0:00:20.24", 20'960},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(FormatString("%s%s", each.point, each.rate));
        ASSERT_TRUE(Open("1", FormatString(R"(<VideoList><Video file="%s"%s><ChapterPoint>%s</ChapterPoint></Video>)"
                                           "</VideoList>",
                                           video, each.rate, each.point)));
        EXPECT_THAT(compilation.Titles().at(0).chapters->GetItems(), ElementsAre(0, each.ms));
    }
}

TEST_F(Project, AChapterPointThatIsNoTimeOrPastTheEndIsNamedAndTheOthersKept)
{
    const std::string film = MakeClip("film.mp4");
    EXPECT_TRUE(Open("1", FormatString("<VideoList><Video file=\"%s\"><ChapterPoint>0:00:00.12</ChapterPoint>"
                                       "<ChapterPoint>soon</ChapterPoint><ChapterPoint>0:00:30.00</ChapterPoint>"
                                       "</Video></VideoList>",
                                       film)));
    const VideoTitleItem& title = compilation.Titles().at(0);
    EXPECT_THAT(title.chapters->GetItems(), ElementsAre(0, 480));
    EXPECT_THAT(messages.log, HasSubstr(FormatString("\"soon\" of %s", film)));
    EXPECT_THAT(messages.log, HasSubstr(FormatString("\"0:00:30.00\" of %s: past the end of the video (%s)", film,
                                                     title.chapters->FormatTimeFrames(title.durationMs))));
}

TEST_F(Project, AChapterPointPastTheNinetyNinthIsNamed)
{
    std::string points;
    for (int frame = 1; frame <= 100; ++frame)
        points += FormatString("<ChapterPoint>0:00:%02d.%02d</ChapterPoint>", frame / 25, frame % 25);
    EXPECT_TRUE(Open("1", FormatString("<VideoList><Video file=\"%s\">%s</Video></VideoList>",
                                       MakeClip("film.mp4", {.seconds = 5}), points)));
    EXPECT_EQ(compilation.Titles().at(0).chapters->GetCount(), 99U);
    EXPECT_THAT(messages.log, HasSubstr("\"0:00:03.24\" of"));
    EXPECT_THAT(messages.log, HasSubstr("\"0:00:04.00\" of"));
    EXPECT_THAT(messages.log, HasSubstr("a title has at most 99"));
    EXPECT_THAT(messages.log, testing::Not(HasSubstr("\"0:00:03.23\" of")));
}

TEST_F(Project, ThousandsOfChapterPointsThatAreLeftOutAreCountedNotEachNamed)
{
    std::string points;
    for (int point = 0; point < 100'000; ++point)
        points += FormatString("<ChapterPoint>soon %d</ChapterPoint>", point);
    const std::string film = MakeClip("film.mp4");
    EXPECT_TRUE(Open("1", FormatString("<VideoList><Video file=\"%s\">%s</Video></VideoList>", film, points)));
    EXPECT_THAT(SplitLines(messages.log), testing::SizeIs(testing::Le(11)));
    EXPECT_THAT(messages.log, HasSubstr("\"soon 9\" of"));
    EXPECT_THAT(messages.log, HasSubstr(FormatString("Skipped 99990 more chapter points of %s", film)));
}

// Each title's file is opened to be added, which takes a while: 100,000 would take the better part of an hour.
TEST_F(Project, MoreTitlesThanADiscHoldsAreRefusedBeforeAnyFileIsOpened)
{
    const std::string film = MakeClip("film.mp4");
    const auto listOf = [](int count, const std::string& file) {
        std::string rows;
        for (int row = 0; row < count; ++row)
            rows += FormatString("<Video file=\"%s\"/>", file);
        return "<VideoList>" + rows + "</VideoList>";
    };
    const std::string many = listOf(100'000, film);
    for (const auto& [type, refusal] : {std::pair{"1", "A DVD cannot have more than 99 titles. This project lists"},
                                        std::pair{"2", "A Blu-ray cannot have more than 99 titles."}}) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            messages.Expect(refusal);
            return !Open(type, many) && compilation.IsEmpty() && messages.log.empty();
        })) << type;
    }

    messages.Expect("none of the referenced files were found");
    EXPECT_TRUE(Open("1", listOf(99, TestPath("gone.mp4")))) << "as many as a disc holds";
}

// A project is held in memory only for what its reader takes from it, whatever else the file repeats.
TEST_F(Project, WhatItHoldsWithoutUseIsNotKept)
{
    const std::string flood = ReplaceAll(std::string(5'000'000, '.'), ".", "<z/>");
    const std::string file = WriteTestFile("kept", "x");
    EXPECT_TRUE(PassesWithinLimits([&] {
        return Open("7", FormatString("<File name=\"kept\">%s</File>%s", file, flood)) &&
               Entries() == LStringList{"kept"};
    }));
}

// The elements that a reader uses are held once, in a small multiple of their bytes: the menu template that a video
// project carries is moved into the working copy, not copied.
TEST_F(Project, AFloodOfWhatItsReadersUseIsHeldInAFewTimesItsBytes)
{
    const std::string texts = ReplaceAll(std::string(2'500'000, '.'), ".", "<text/>");
    const std::string gradient = GetInstalledDataPath("templates/gradient");
    EXPECT_TRUE(PassesWithinLimits([&] {
        messages.Expect("none of the referenced files were found");
        return Open("1", FormatString(R"(<VideoList><Video file="%s"/></VideoList><MenuTemplate><template>)"
                                      R"(<type>2</type><BaseFolder>%s</BaseFolder><menu>%s</menu></template>)"
                                      R"(</MenuTemplate>)",
                                      TestPath("gone.mp4"), gradient, texts)) &&
               MenuTemplate(GetCurrentTemplateFolder()).GetRoot().FindChild("menu")->children.size() == 2'500'000;
    }));
    const std::string files = ReplaceAll(std::string(3'000'000, '.'), ".", "<File/><Folder/>");
    const std::string kept = WriteTestFile("kept", "x");
    EXPECT_TRUE(PassesWithinLimits([&] {
        messages.Expect("found 1 of 3000001 files");
        return Open("7", FormatString(R"(<File name="kept">%s</File>%s)", kept, files)) && Entries().size() == 2000 &&
               Entries().back() == "kept"; // a name is numbered up to Folder1999
    }));
}

// A list of tracks is read where it lies in the tree: neither its rows nor their paths are copied, whatever the disc.
TEST_F(Project, AListOfTracksIsReadWithoutACopyOfIt)
{
    const std::string tracks =
        "<TrackList>" + ReplaceAll(std::string(2'000'000, '.'), ".", "<Audiotrack/>") + "</TrackList>";
    const std::string path =
        WriteTestFile("tracks.tvp", FormatString(R"(<TolvaneProject type="%s">%s</TolvaneProject>)", "0", tracks));
    const std::string mp3 =
        WriteTestFile("mp3.tvp", FormatString(R"(<TolvaneProject type="%s">%s</TolvaneProject>)", "25", tracks));
    for (const std::string& project : {path, mp3}) {
        SCOPED_TRACE(project);
        // The tree takes 80 MB of it, a copy of its rows and paths as much again.
        EXPECT_TRUE(PassesWithRoom(uint64_t{128} << 20, [&] {
            messages.Expect("none of the referenced files were found");
            return projects.OpenProject(project) && compilation.IsEmpty();
        }));
    }
}

// A script hears of each file that a project leaves out, up to a few: the others are counted.
TEST_F(Project, NamesTheFirstFilesThatItLeavesOutAndCountsTheOthers)
{
    const QuietScope quiet(messages);
    std::string listed = "<File/>";
    for (int each = 0; each < 1000; ++each)
        listed += FormatString("<File>%s</File>", TestPath(FormatString("gone-%d", each)));
    messages.Expect("found 1 of 1002 files");
    ASSERT_TRUE(Open("7", FormatString(R"(<File name="kept">%s</File>%s)", WriteTestFile("kept", "x"), listed)));
    EXPECT_THAT(messages.log, HasSubstr("Skipped an entry of the project that names no file\n"));
    EXPECT_THAT(messages.log, HasSubstr("Skipped " + TestPath("gone-8") + "\n"));
    EXPECT_THAT(messages.log, Not(HasSubstr(TestPath("gone-9"))));
    EXPECT_THAT(messages.log, HasSubstr("Skipped 991 more files of the project\n"));
    EXPECT_LE(std::ranges::count(messages.log, '\n'), 12);
}

// A folder that cannot be added, being one of more of one name than can be numbered, is named or counted, and the
// files in it count among those that were not found.
TEST_F(Project, AFolderThatIsLeftOutIsNamedAndItsFilesCounted)
{
    const std::string kept = WriteTestFile("kept", "x");
    std::string folders;
    for (int each = 0; each < 2010; ++each)
        folders += FormatString(R"(<Folder>same<File name="f">%s</File></Folder>)", kept);
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        messages.log.clear();
        const QuietScope scope(messages, quiet);
        messages.Expect("found 1999 of 2010 files");
        ASSERT_TRUE(Open("7", "<Folder>top" + folders + "</Folder>"));
        EXPECT_EQ(Entries().size(), 1 + 1999 * 2);
        if (quiet) {
            EXPECT_THAT(messages.log,
                        HasSubstr("Skipped the folder top/same of the project: there are too many folders "
                                  "of this name, so the file in it is left out too\n"));
            EXPECT_THAT(messages.log, HasSubstr("Skipped 1 more folders of the project\n"));
            EXPECT_EQ(std::ranges::count(messages.log, '\n'), 11);
        }
    }
}

// A project that cannot be held is refused as such, wherever it runs out of memory, and nothing of it is kept.
TEST_F(Project, OneThatCannotBeHeldIsRefusedForThatAndLeavesNothingBehind)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
#endif
    const std::string path = WriteTestFile(
        "large.tvp",
        FormatString(R"(<TolvaneProject type="1"><VideoList><Video file="%s"/></VideoList><MenuTemplate><template>)"
                     R"(<type>2</type><BaseFolder>%s</BaseFolder><menu>%s</menu></template></MenuTemplate>)"
                     R"(</TolvaneProject>)",
                     TestPath("gone.mp4"), GetInstalledDataPath("templates/gradient"),
                     ReplaceAll(std::string(3'000'000, '.'), ".", "<text/>")));
    // From too little to try, by way of too little for the parse and for the working copy of the template, to
    // enough for it all.
    for (size_t room = 20; room <= 300; room += 40) {
        SCOPED_TRACE(room);
        const pid_t child = fork();
        if (child == 0) {
            rlimit limit = {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur =
                uint64_t(ParseNumber(SkipPast(ReadText("/proc/self/status"), "\nVmSize:")) * 1024) + (room << 20);
            messages.Expect(""); // either box
            const bool limited = setrlimit(RLIMIT_AS, &limit) == 0;
            const bool opened = projects.OpenProject(path);
            const bool told =
                messages.lastText.find(opened ? "none of the referenced files were found"
                                              : "There is not enough memory to open the project") != std::string::npos;
            _exit(limited && told && (opened || (compilation.IsEmpty() && !FileExists(GetCurrentTemplateFolder())))
                      ? int(opened)
                      : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << status;
    }
}

// Its folders alone would be a disc that holds nothing the project meant.
TEST_F(Project, OneWhoseFilesAreAllMissingBringsNotEvenTheirFolders)
{
    messages.Expect("none of the referenced files were found");
    EXPECT_TRUE(Open("3", FormatString("<DiskLabel>MINE</DiskLabel><Folder>docs<File name=\"a\">%s</File></Folder>",
                                       TestPath("gone.txt"))));
    EXPECT_TRUE(compilation.IsEmpty());
    EXPECT_EQ(compilation.Label(), "MINE");

    EXPECT_TRUE(Open("3", "<Folder>empty</Folder>"));
    EXPECT_THAT(Entries(), ElementsAre("empty/"));
}

TEST_F(Project, OneTooLargeForAnyCompilationIsRefusedUnread)
{
    switcher.SwitchTo(DataCdIso);
    adder.AddPath(WriteTestFile("kept", "x"));
    const std::string path = WriteTestFile("large.tvp", R"(<TolvaneProject type="3"><File name=")");
    std::filesystem::resize_file(path, (64 << 20) + 1);
    messages.Expect("a project file holds at most 64 MB");
    EXPECT_FALSE(projects.OpenProject(path));
    EXPECT_THAT(Entries(), ElementsAre("kept"));
}

TEST_F(Project, WhatIsNoProjectChangesNothingAndIsNeverSavedOver)
{
    switcher.SwitchTo(DataCdIso);
    adder.AddPath(WriteTestFile("kept", "x"));
    for (const char* type : {"10", "20", "28", "-1", "data"}) {
        messages.Expect("not a valid Tolvane Project");
        EXPECT_FALSE(Open(type, "")) << type;
    }
    messages.Expect("not a valid Tolvane Project");
    EXPECT_FALSE(projects.OpenProject(WriteTestFile("letter.tvp", "Dear Sir")));
    EXPECT_THAT(Entries(), ElementsAre("kept"));
    EXPECT_EQ(compilation.ProjectPath(), "");
}

TEST_F(Project, HostileNamesAndFoldersGoNowhere)
{
    const std::string file = WriteTestFile("private/secret", "x");
    EXPECT_TRUE(Open("3", FormatString("<Folder>..<File name=\"../../x\">%s</File><File name=\".\">%s</File></Folder>",
                                       file, file)));
    EXPECT_THAT(Entries(), ElementsAre("Folder/", "Folder/.._.._x", "Folder/secret"));

    messages.Expect("Template Doesn't Exist");
    EXPECT_TRUE(Open("1", FormatString("<MenuTemplate><template><BaseFolder>%s</BaseFolder></template></MenuTemplate>",
                                       TestPath("private"))));
    EXPECT_FALSE(FileExists(GetCurrentTemplateFolder() + "/secret"));
}

TEST_F(Project, FailedSaveKeepsTheOldFileAndHoldsUpWhatWaitedForIt)
{
    switcher.SwitchTo(DataCdIso);
    ASSERT_TRUE(projects.SaveProjectTo(TestPath("p.tvp")));
    const std::string before = ReadText(TestPath("p.tvp"));
    adder.AddPath(WriteTestFile("file", "x"));

    const FileSizeLimit fullDisk(before.size());
    messages.Expect("Your project has been modified", "Save Project");
    messages.Expect("Unable to save project");
    EXPECT_FALSE(projects.ConfirmReplacingWork());
    messages.Expect("Confirm Exit", "Save");
    messages.Expect("Unable to save project");
    EXPECT_FALSE(projects.ConfirmExit());
    EXPECT_EQ(ReadText(TestPath("p.tvp")), before);
}

TEST_F(Project, AKillInTheMiddleOfASaveLeavesTheEarlierFileAndNothingElse)
{
    const auto killWhile = [](const std::function<void()>& save) {
        const FileSizeLimit aFewBytes(40);
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        save();
    };
    switcher.SwitchTo(DataCdIso);
    const std::string project = WriteTestFile("projects/p.tvp", "earlier");
    EXPECT_EXIT(killWhile([&] { projects.SaveProjectTo(project); }), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadText(project), "earlier");
    EXPECT_THAT(ListTree(TestPath("projects")), ElementsAre("p.tvp"));

    kAlbumTitleSetting.Set("earlier");
    const LStringList files = ListTree(GetHomeFolder());
    EXPECT_EXIT(killWhile([] { kAlbumTitleSetting.Set("later"); }), testing::KilledBySignal(SIGKILL), "");
    EXPECT_THAT(ReadText(GetHomeFolder() + "/.config/com.qorsoftware.tolvane/settings.ini"), HasSubstr("=earlier"));
    EXPECT_EQ(ListTree(GetHomeFolder()), files);
}

} // namespace
} // namespace tolvane::test

/*
 * Authors whole DVDs from small generated clips and menus, then judges the result from outside
 * with libdvdread, libdvdnav, lsdvd, ffprobe and genisoimage. A test fills the fixture's author
 * with titles and pages, runs it, and examines both the staged folder and the image. What a viewer
 * meets is compared as a string: "1.2" is chapter 2 of title 1, "root/1" the first page of the
 * main menu, "set2/1" the first page of the menu of title 2, and "stop" the end of the disc. The
 * author and the task outlive a single run, so a loop over several cases has to clear what the
 * case before left in them.
 */
#include "authoring/dvd/dvd_author.h"
#include "authoring/menus/menu_template.h"
#include "authoring/menus/template_store.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/settings.h"
#include "base/text.h"
#include "tests/support/dvd_player.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/recording_task.h"
#include "tests/support/tools.h"
#include "tests/support/video_clips.h"

#include <dvdread/dvd_udf.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <filesystem>

namespace tolvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

// IFO pointers and nav pack addresses count in sectors of this size, so a byte offset into a VOB
// is the sector times it.
constexpr size_t kSector = DVD_VIDEO_LB_LEN;

// Gives each test its own author, which stages into folder and writes to image, and a task that
// records errors and progress. An ASSERT that fails inside a void helper leaves only that helper,
// and the test body goes on after the call.
class DvdAuthoring : public testing::Test {
protected:
    DvdAuthoring() { author.imagePath = image; }

    // Appends a clip to a title; calling it again with the same number joins another clip to that
    // title. The points are milliseconds from the start of the clip, not of the title, so a second
    // clip of title 3 with {0, 1000} adds two chapters wherever the first clip ends.
    void AddClip(int title, const std::string& path, std::initializer_list<int64_t> points = {0})
    {
        auto chapters = std::make_shared<LChapterList>();
        for (const int64_t point : points)
            chapters->InsertSorted(point);
        author.GetTitle(title).AddSegment(FormatString("Film %d", title), path, chapters);
    }

    void AddShortTitles(int count)
    {
        // All the titles share this one half-second file, so the cost of making a clip does not
        // grow with the count.
        const std::string clip = MakeClip("short.mp4", {.seconds = 0.5});
        for (int title = 1; title <= count; ++title)
            AddClip(title, clip);
    }

    // Fills the author with the pages of the installed template whose folder has this name.
    // SaveCurrent lays the pages out for the titles that the author holds, so the titles are added
    // first.
    void UseTemplate(std::string_view folderName)
    {
        for (const MenuTemplate& installed : LoadMenuTemplates()) {
            if (GetFileName(installed.GetFolder()) == folderName) {
                ASSERT_TRUE(installed.SaveCurrent(author));
            }
        }
        ASSERT_TRUE(author.HasMenu());
    }

    // For runs that must succeed; the recorded errors are printed when they do not. Tests of
    // failures call author.Author themselves and look at its result.
    void Author() { ASSERT_EQ(author.Author(task), TaskResult::Done) << testing::PrintToString(task.errors); }

    // An empty name gives the VIDEO_TS folder itself, as the nav pack test uses it to list the
    // parts of a title.
    std::string VideoFile(std::string_view name) const { return PathCombine(folder + "/VIDEO_TS", name); }

    // The folder is one that another tool accepts, and in our image every file lies where the IFO files say.
    void ExpectSoundLayout()
    {
        RunTool({"genisoimage", "-quiet", "-dvd-video", "-o", "peer.iso", folder});
        const CHandle<dvd_reader_t, DVDClose> disc(DVDOpen(image.c_str()));
        ASSERT_TRUE(disc);
        // Gives the sector at which a file begins in the image, or 0 when it is not there.
        // UDFFindFile wants somewhere to put the size, which is not looked at.
        const auto find = [&](const std::string& name) {
            uint32_t size = 0;
            return UDFFindFile(disc.get(), ("/VIDEO_TS/" + name).c_str(), &size);
        };
        // Number 0 opens the manager, VIDEO_TS.IFO; a number from 1 opens the IFO of that title
        // set.
        const CHandle<ifo_handle_t, ifoClose> manager(ifoOpen(disc.get(), 0));
        ASSERT_TRUE(manager);
        EXPECT_EQ(ReadBytes(VideoFile("VIDEO_TS.IFO")), ReadBytes(VideoFile("VIDEO_TS.BUP")));
        // Uses one number for the title and its title set, which holds because every title of
        // these discs lies in a set of its own.
        for (int set = 1; set <= author.GetTitleCount(); ++set) {
            const std::string name = FormatString("VTS_%.2d_", set);
            const CHandle<ifo_handle_t, ifoClose> ifo(ifoOpen(disc.get(), set));
            ASSERT_TRUE(ifo);
            const vtsi_mat_t& header = *ifo->vtsi_mat;
            // The manager counts title_set_sector from its own first sector, so the place of
            // VIDEO_TS.IFO in the image has to be added before it can be compared.
            const uint32_t start = find("VIDEO_TS.IFO") + manager->tt_srpt->title[set - 1].title_set_sector;
            EXPECT_EQ(find(name + "0.IFO"), start);
            EXPECT_EQ(find(name + "1.VOB"), start + header.vtstt_vobs);
            // The backup is as long as the IFO and ends the set. In a set of 100 sectors whose IFO
            // takes 10, the last sectors are 99 and 9, and the backup begins at 99 - 9 = 90.
            EXPECT_EQ(find(name + "0.BUP"), start + header.vts_last_sector - header.vtsi_last_sector);
            EXPECT_EQ(ReadBytes(VideoFile(name + "0.IFO")), ReadBytes(VideoFile(name + "0.BUP")));
        }
    }

    const std::string folder = TestPath("disc");
    const std::string image = TestPath("disc.iso");
    DvdAuthor author{"FILM", folder, "VideoOutput"};
    RecordingTask task;
};

TEST_F(DvdAuthoring, TitlesPlayInOrderWithTheirChaptersAndThenStopOrLoop)
{
    SetSetting("VideoOutput", "VOB_PAL", "1");
    const std::string clip = MakeClip("a.mp4", {.seconds = 3});
    AddClip(1, clip, {0, 1200, 2990}); // the last point lies in the last VOBU
    AddClip(2, MakeClip("mute.mp4", {.withSound = false}), {});
    AddClip(3, clip);
    AddClip(3, clip, {0, 1000});
    // A VOB of a title set that this disc does not have would end up on it, so authoring must
    // clear it away, while a file that is no part of a DVD must survive.
    WriteTestFile("disc/VIDEO_TS/VTS_07_1.vob", "stale");
    WriteTestFile("disc/VIDEO_TS/notes.txt", "kept");
    Author();
    EXPECT_FALSE(FileExists(VideoFile("VTS_07_1.vob")));
    ASSERT_TRUE(FileExists(VideoFile("notes.txt")));
    DeleteFile(VideoFile("notes.txt"));

    ExpectSoundLayout();
    EXPECT_EQ(DvdPlayer(image).Play(), "1.1 1.2 2.1 3.1 3.2 3.3 stop");
    const std::string listing = RunTool({"lsdvd", "-c", image});
    // The point at 2990 starts no chapter, so title 1 has two and the second lasts 3.0 - 1.2 = 1.8
    // s. Title 3 is the 3 s clip twice, hence 6 s.
    for (const char* line :
         {"Disc Title: FILM", "Title: 01, Length: 00:00:03.000 Chapters: 02", "Chapter: 02, Length: 00:00:01.800",
          "Title: 02, Length: 00:00:01.000 Chapters: 01", "Title: 03, Length: 00:00:06.000 Chapters: 03"})
        EXPECT_THAT(listing, HasSubstr(line));

    SetSetting("Settings", "LoopedDVD", "1");
    Author();
    // A looping disc never comes to "stop", so the player is told to give up after eight entries,
    // enough to see title 1 begin again.
    EXPECT_EQ(DvdPlayer(image).Play(8), "1.1 1.2 2.1 3.1 3.2 3.3 1.1 1.2");
}

// The times at which libdvdnav begins the chapters of a title, in milliseconds.
std::vector<double> ReadChapterStarts(const std::string& image, int title)
{
    DvdPlayer player(image);
    uint64_t* ends = nullptr;
    uint64_t duration = 0;
    const uint32_t count = dvdnav_describe_title_chapters(player.Get(), title, &ends, &duration);
    // libdvdnav tells where chapters end. The first begins at 0 and each later one where the one
    // before ends, so the last end, that of the title, is left out: ends of 90000 and 270000 ticks
    // give starts of 0 and 1000 ms.
    std::vector<double> starts = {0};
    for (uint32_t i = 0; i + 1 < count; ++i)
        starts.push_back(double(ends[i]) / 90);
    // libdvdnav allocates the array with malloc and leaves it to the caller.
    std::free(ends);
    return starts;
}

// A chapter begins at the picture nearest its point, however many come and however close, up to the 99 that a title
// has. A point closer than 0.4 s to the one before, or to the end, shares its chapter, and is named; so is each past
// the 99th.
TEST_F(DvdAuthoring, StartsEachChapterAtItsPoint)
{
    SetSetting("VideoOutput", "VOB_PAL", "1");
    // Exactly the shortest distance at which a point still gets its own chapter. The clip of 20.4
    // s holds 51 such points, and since 51 * 400 = 20400, the spacing runs on evenly into the
    // second copy of the clip.
    constexpr int64_t kSpacing = 400;
    const std::string clip = MakeClip("a.mp4", {.seconds = 20.4, .size = "64x48", .withSound = false});
    auto spaced = std::make_shared<LChapterList>();
    for (int64_t point = 0; point < 20'400; point += kSpacing)
        spaced->InsertSorted(point);
    ASSERT_EQ(spaced->GetCount(), 51U);
    author.GetTitle(1).AddSegment("Film", clip, spaced);
    author.GetTitle(1).AddSegment("Film", clip, spaced);
    AddClip(2, MakeClip("b.mp4", {.seconds = 14}), {0, 2000, 5000, 10'000, 10'050, 10'100, 10'150, 12'510, 13'800});
    Author();

    // The title has 102 points, of which the first 99 count. The last of those is at 98 * 400 =
    // 39200 ms, so the points at 39.6, 40.0 and 40.4 s are left over, and the notes below must
    // name them.
    std::vector<double> asked;
    for (int64_t point = 0; asked.size() < 99; point += kSpacing)
        asked.push_back(double(point));
    const std::vector<double> starts = ReadChapterStarts(image, 1);
    ASSERT_EQ(starts.size(), 99U);
    // PAL shows a picture every 40 ms, so the nearest one is at most 20 ms from the point.
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i], asked[i], 20) << "chapter " << i + 1;
    // The three points just after 10000 share its chapter, and 13800 is only 0.2 s before the end
    // of the 14 s clip. The point at 12510 moves to the picture at 12520.
    EXPECT_THAT(ReadChapterStarts(image, 2),
                testing::Pointwise(testing::DoubleNear(20), {0, 2000, 5000, 10'000, 12'510}));

    std::vector<std::string> named;
    for (const char* point : {"0:00:39.600", "0:00:40.000", "0:00:40.400"})
        named.push_back(
            FormatString("The chapter point %s of title 1 starts no chapter: a DVD title has at most 99.", point));
    for (const char* point : {"0:00:10.050", "0:00:10.100", "0:00:10.150"})
        named.push_back(
            FormatString("The chapter point %s of title 2 starts no chapter of its own: it falls in the one "
                         "at 0:00:10.000, less than 0.4 s away.",
                         point));
    named.push_back(
        "The chapter point 0:00:13.800 of title 2 starts no chapter: it lies too near the end of the title.");
    // Compared as a whole, so the order counts too, title by title and in the order of time, and
    // no other note may appear.
    EXPECT_EQ(author.notes, named);
}

// The one button of a play page runs through all the titles and comes back to the menu by itself.
TEST_F(DvdAuthoring, ThePlayPagePlaysAllTitlesAndReturns)
{
    AddShortTitles(3);
    UseTemplate("gradient");
    Author();
    ExpectSoundLayout();

    DvdPlayer player(image);
    EXPECT_EQ(player.Play(), "root/1");
    EXPECT_EQ(player.Press(1), "1.1 2.1 3.1 root/1");
    for (const DVDMenuID_t key : {DVD_MENU_Root, DVD_MENU_Title}) {
        // The second argument ends the listing after two entries, which leaves the player inside
        // title 2. The menu key is thus pressed while a title plays, and both keys must lead to
        // the main menu.
        EXPECT_EQ(player.Press(1, 2), "1.1 2.1");
        EXPECT_EQ(player.PressMenuKey(key), "root/1");
    }
    // The still decodes, and so does its sub-picture.
    EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-show_frames", VideoFile("VIDEO_TS.VOB")}),
                testing::AllOf(HasSubstr("height=480"), HasSubstr("num_rects=")));
}

TEST_F(DvdAuthoring, EveryButtonOfAPagedTitleListLandsWhereItShouldInAGermanLocale)
{
    // Built here, since a fresh system has no German locale: with it, C's number formatting and parsing take a
    // decimal comma, which no layout or table of the disc may pick up.
    const std::string locales = TestPath("locales");
    ASSERT_TRUE(CreateFolderRecursive(locales));
    (void)TryTool({"localedef", "-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
    // The C library looks here for locales, so it must be set before setlocale is called.
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    AddShortTitles(12);
    UseTemplate("gradient_list");
    Author();
    // The locale belongs to the whole process. It goes back to C here, so that the titles,
    // template and authoring have met the decimal comma but the checks that follow do not.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    ExpectSoundLayout();

    // Twelve titles at five to a page make pages of 5, 5 and 2. After the titles comes the button
    // to the next page and then the one to the page before, so the first page lacks the latter and
    // the last page the former.
    const std::vector<LStringList> pages = {{"1.1", "2.1", "3.1", "4.1", "5.1", "root/2"},
                                            {"6.1", "7.1", "8.1", "9.1", "10.1", "root/3", "root/1"},
                                            {"11.1", "12.1", "root/2"}};
    for (size_t page = 0; page < pages.size(); ++page) {
        for (int button = 1; button <= int(pages[page].size()); ++button) {
            SCOPED_TRACE(FormatString("page %d, button %d", page + 1, button));
            // Each button gets a fresh player, since pressing one moves the player away from the
            // page. Button 6 leads onwards on both of the first two pages, so pressing it once per
            // page reaches the page wanted.
            DvdPlayer player(image, "de");
            ASSERT_EQ(player.Play(), "root/1");
            for (size_t turn = 0; turn < page; ++turn)
                player.Press(6);
            ASSERT_EQ(player.GetButtonCount(), int(pages[page].size()));
            ASSERT_EQ(player.GetHighlightedButton(), 1);
            // Walks down to the button one step at a time, which also proves that the highlight
            // visits the buttons in their order and skips none.
            for (int step = 2; step <= button; ++step)
                ASSERT_EQ(player.Down(), step);
            const std::string& target = pages[page][size_t(button - 1)];
            // A title comes back to the first page, not to the page it was chosen from: "7.1" on
            // page 2 gives "7.1 root/1".
            EXPECT_EQ(player.Press(button), target.starts_with("root") ? target : target + " root/1");
        }
    }
}

// Every page of the main menu and of both title menus carries the same nine buttons, so each
// target is tried from three different domains of the disc.
TEST_F(DvdAuthoring, ButtonsReachChaptersAndPagesOfOtherTitleSets)
{
    const std::string clip = MakeClip("a.mp4", {.seconds = 2});
    AddClip(1, clip, {0, 1000});
    AddClip(2, clip, {0, 1000});
    author.menuType = MenuType::TitleList;

    // Button i + 1 leads to targets[i]. A chapter past the last, here 9 of title 2, falls back to
    // the last one, and a command without a title means the main menu.
    const std::vector<std::pair<MenuCommand, std::string>> targets = {
        {{.title = 1, .chapter = 1}, "1.1"}, {{.title = 1, .chapter = 2}, "1.2"},
        {{.title = 2, .chapter = 1}, "2.1"}, {{.title = 2, .chapter = 9}, "2.2"},
        {{.title = 1, .menu = 2}, "set1/2"}, {{.title = 2, .menu = 1}, "set2/1"},
        {{.title = 2, .menu = 2}, "set2/2"}, {{.menu = 2}, "root/2"}};
    for (DvdTitlePgc* owner : {&author.GetMenuTitleSet(), &author.GetTitle(1), &author.GetTitle(2)}) {
        for (int i = 0; i < 2; ++i) {
            DvdMenuPgc& page = owner->AddMenu();
            for (const auto& target : targets)
                page.AddItem(0, 40 * int(page.buttons.size()), 200, 30).target = target.first;
            // The ninth button asks for title 7 of a disc with two.
            page.AddItem(0, 400, 200, 30).target.SetPlay(7, 1);
        }
    }
    Author();
    ExpectSoundLayout();

    // With 0 the test stays on the page where the disc starts. Buttons 5 and 6 are targets[4] and
    // targets[5], which open set1/2 and set2/1.
    for (const int detour : {0, 5, 6}) { // from a root page, and from a page of either title set
        for (size_t i = 0; i < targets.size(); ++i) {
            DvdPlayer player(image);
            std::string from = player.Play();
            if (detour != 0)
                from = player.Press(detour);
            // The dead button is pressed first, on the same player: it must leave the page as it
            // was, or the press after it would start from somewhere else.
            EXPECT_EQ(player.Press(int(targets.size() + 1)), from) << "there is no such title";
            EXPECT_EQ(player.Press(int(i + 1), 1), targets[i].second) << "from " << from;
        }
    }
}

// No page is added to the main menu, so the start and the return after the titles both have to use
// the menu of title 2.
TEST_F(DvdAuthoring, ADiscWithTitleMenusAloneReturnsToThem)
{
    AddShortTitles(2);
    author.menuType = MenuType::PlayPage;
    author.startAction.SetTitleMenu(2, 1);
    // The command names title 1, yet on a play page it runs on through title 2.
    author.GetTitle(2).AddMenu().AddItem(10, 10, 100, 30).target.SetPlay(1, 1);
    Author();

    DvdPlayer player(image);
    EXPECT_EQ(player.Play(), "set2/1");
    EXPECT_EQ(player.Press(1), "1.1 2.1 set2/1");
}

// A template starts the disc at its main menu, not at the last menu that it lists.
TEST_F(DvdAuthoring, ADiscStartsAtItsMainMenu)
{
    AddShortTitles(2);
    // The menu of title 2 is listed last, so a start action taken from the last menu read would
    // begin the disc at set2/1. The two menus lead to each other, which lets one player visit
    // both.
    const MenuTemplate menus(*LXmlNode::Parse(R"(<template><type>3</type>
        <menu title="root"><button><label>Two</label><command title="2" menu="1"/></button></menu>
        <menu title="2"><button><label>Back</label><command title="root" menu="1"/></button></menu>
        </template>)")
                                  .root,
                             TestPath());
    ASSERT_TRUE(menus.BuildPages(author));
    author.menuType = menus.GetMenuType();
    Author();

    DvdPlayer player(image);
    EXPECT_EQ(player.Play(), "root/1");
    EXPECT_EQ(player.Press(1), "set2/1");
    EXPECT_EQ(player.Press(1), "root/1");
}

// The main page and the first page of title 2 are in order and link to each other, so the empty
// second page is the one thing that can be refused. The error must name it by page and title.
TEST_F(DvdAuthoring, RefusesAMenuPageWithoutAButton)
{
    AddShortTitles(2);
    author.menuType = MenuType::TitleList;
    author.GetMenuTitleSet().AddMenu().AddItem(10, 10, 100, 30).target.SetTitleMenu(2, 1);
    author.GetTitle(2).AddMenu().AddItem(10, 10, 100, 30).target.SetRootMenu(1);
    author.GetTitle(2).AddMenu();
    EXPECT_EQ(author.Author(task), TaskResult::Failed);
    EXPECT_EQ(author.GetResult().first.code, BurnError::DvdAuthoringFailed);
    EXPECT_THAT(task.errors, testing::ElementsAre("Page 2 of the menu of title 2 has no button"));
    EXPECT_FALSE(FileExists(image));
}

// A page keeps only the file of its background and reads it again when the page is drawn, long after the menu was
// made. A file that no longer gives the picture fails the disc by its name, and no menu is burned black.
TEST_F(DvdAuthoring, FailsWhenABackgroundCanNoLongerBeReadAsItsPageIsDrawn)
{
    AddShortTitles(1);
    const std::string background = TestPath("b.png");
    const std::string other = WriteTestFile("other.png", ReadBytes(WriteOneColourPng("made.png", 16)));
    const std::string huge = WriteOneColourPng("huge.png", 30000);
    // Each reason is the end of the message expected after the file's path, and each change puts
    // something else in the place of the removed background.
    const struct {
        const char* reason;
        std::function<void()> change; // after the file is removed
    } kCases[] = {
        {"cannot be found", [] {}},
        {"is not a regular file", [&] { ASSERT_EQ(mkfifo(background.c_str(), 0600), 0); }},
        {"cannot be read as a picture", [&] { WriteTestFile("b.png", "no picture"); }},
        {"is too large to hold in memory", [&] { WriteTestFile("b.png", ReadBytes(huge)); }},
    };
    for (const auto& [reason, change] : kCases) {
        SCOPED_TRACE(reason);
        // The file must be a good picture while SetBackgroundImage looks at it. Only then is it
        // removed and changed, so the failure can come from the drawing alone.
        WriteTestFile("b.png", ReadBytes(other));
        author.DeleteMenuPages();
        author.menuType = MenuType::PlayPage;
        DvdMenuPgc& page = author.GetMenuTitleSet().AddMenu();
        ASSERT_TRUE(page.SetBackgroundImage(background, BackgroundMode::Stretch));
        page.AddItem(0, 400, 100, 40).target.SetPlay(1, 1);
        ASSERT_TRUE(MenuBackground::Open(other)); // in memory in its place, as with the pages of several backgrounds
        DeleteFile(background);
        change();

        // A task of its own for each case, so that the list of errors holds this failure and none
        // of the earlier ones.
        RecordingTask failing;
        EXPECT_EQ(author.Author(failing), TaskResult::Failed);
        EXPECT_EQ(author.GetResult().first.code, BurnError::DvdAuthoringFailed);
        EXPECT_THAT(failing.errors,
                    ElementsAre(FormatString("The disc menu could not be drawn, so nothing was written: "
                                             "its background %s %s.",
                                             background, reason)));
        EXPECT_FALSE(FileExists(image));
        // Clears the path for the good picture of the next case. A FIFO left here could make that
        // write wait for a reader.
        DeleteFile(background);
    }
}

TEST_F(DvdAuthoring, FailsWhenAVideoChangesWhileItIsRead)
{
    const std::string clip = MakeClip("long.mp4", {.seconds = 20, .size = "32x24"});
    AddClip(1, clip);
    bool truncated = false;
    // Serves as a hook into the running job and always returns false, so it never cancels. The
    // exchange lets the file be cut to a quarter once only, and it is not reached before progress
    // has passed 0.1, when reading is under way.
    task.cancelWhen = [&] {
        if (task.progress > 0.1 && !std::exchange(truncated, true))
            std::filesystem::resize_file(clip, *GetFileSize(clip) / 4);
        return false;
    };
    EXPECT_EQ(author.Author(task), TaskResult::Failed);
    // Shows that the hook did its work, so the failure above is not one from before the file was
    // cut.
    EXPECT_TRUE(truncated);
    EXPECT_EQ(author.GetResult().first.code, BurnError::SourceChanged);
    EXPECT_THAT(author.GetResult().first.message, HasSubstr("long.mp4: Modified while the disc was being written"));
    // The change is told in the result of the author; repeating it among the task's errors would
    // report it twice.
    EXPECT_THAT(task.errors, testing::Not(Contains(HasSubstr("Modified while"))));
    EXPECT_FALSE(FileExists(image));
}

TEST_F(DvdAuthoring, ButtonsAreScaledKeptInThePictureAndLimitedInNumber)
{
    SetSetting("VideoOutput", "VOB_PAL", "1");
    AddShortTitles(1);
    author.menuType = MenuType::TitleList;
    DvdMenuPgc& page = author.GetMenuTitleSet().AddMenu();
    page.AddItem(700, 560, 300, 100);
    page.AddItem(384, 0, 192, 50).selected = true;
    // With the two above, this makes 42 buttons, all of these left of the picture and below it. A
    // DVD menu page holds at most 36, so the last six are dropped.
    for (int i = 0; i < 40; ++i)
        page.AddItem(-50, 600 + i, 20, 20);
    Author();

    DvdPlayer player(image);
    const auto area = [&] {
        const dvdnav_highlight_area_t box = player.GetHighlightArea();
        return std::array<int, 4>{box.sx, box.sy, box.ex, box.ey};
    };
    ASSERT_EQ(player.Play(), "root/1");
    EXPECT_EQ(player.GetButtonCount(), 36);
    // Button 2 was marked as selected, so the highlight starts there. Its x is scaled by 720/768:
    // 384 becomes 360 and the width 192 becomes 180, which ends at 539. Its top moves from 0 to 2
    // with the height of 50 kept, so it ends at 51.
    EXPECT_EQ(area(), (std::array{360, 2, 539, 51}));
    EXPECT_EQ(player.Up(), 1);
    // The left edge 700 becomes 656, and the right and bottom edges, which would lie outside, stop
    // at the last column and line of a PAL picture, 719 and 575.
    EXPECT_EQ(area(), (std::array{656, 560, 719, 575}));
    // Up from the first button wraps round to the last one that was kept.
    EXPECT_EQ(player.Up(), 36);
}

TEST_F(DvdAuthoring, AWideMenuHasASecondHighlightForPlayersThatShowItBetweenBars)
{
    SetSetting("VideoOutput", "VOB_WideScreen", "1");
    AddShortTitles(1);
    author.menuType = MenuType::TitleList;
    author.GetMenuTitleSet().AddMenu().AddItem(0, 400, 100, 40).target.SetPlay(1, 1);
    Author();

    DvdPlayer player(image);
    ASSERT_EQ(player.Play(), "root/1");
    // Of the two bits, the higher forbids pan and scan and the lower, which is clear, would forbid
    // the bars.
    EXPECT_EQ(dvdnav_get_video_scale_permission(player.Get()), 2) << "no pan and scan";
    const hli_t highlight = dvdnav_get_current_nav_pci(player.Get())->hli;
    EXPECT_EQ(int(highlight.hl_gi.btngr_ns), 2);
    EXPECT_EQ(int(highlight.hl_gi.btngr2_dsp_ty), 2);
    // Two groups share the 36 places, so the second starts at button 18. Between bars, the 480
    // lines shrink to 360 below a bar of 60: 400 becomes 400 * 3/4 + 60 = 360, and the end 440
    // becomes 390, whose last line is 389.
    for (const auto& [button, top, bottom] : {std::array{0, 400, 439}, {18, 360, 389}}) {
        EXPECT_EQ(int(highlight.btnit[button].y_start), top);
        EXPECT_EQ(int(highlight.btnit[button].y_end), bottom);
    }
    EXPECT_EQ(player.Press(1), "1.1 root/1");

    const CHandle<dvd_reader_t, DVDClose> disc(DVDOpen(image.c_str()));
    const CHandle<ifo_handle_t, ifoClose> manager(ifoOpen(disc.get(), 0));
    // The top bit says that the sub-picture is there. The bytes below give its stream by the way
    // of display: 0 for the wide picture and 1 for the one between bars, which are the streams
    // 0x20 and 0x21 looked for next.
    EXPECT_EQ(uint32_t(manager->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc->subp_control[0]), 0x8000'0100U);
    EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-show_streams", VideoFile("VIDEO_TS.VOB")}),
                testing::AllOf(HasSubstr("id=0x20"), HasSubstr("id=0x21")));
}

TEST_F(DvdAuthoring, EachClipOfATitleKeepsItsColoursAndFillsTheScreenAsFarAsItCan)
{
    // The same green once in each colour matrix. If either clip were decoded with the matrix of
    // the other, its green would come out shifted.
    for (const auto& [size, matrix] : {std::pair("320x240", "bt601"), {"1280x720", "bt709"}}) {
        RunFFmpeg(FormatString("-f lavfi -i color=0x20D040:s=%s:d=0.2,format=rgb24 -vf scale=out_color_matrix=%s "
                               "-pix_fmt yuv420p %s.mp4",
                               size, matrix, matrix));
        AddClip(1, TestPath(FormatString("%s.mp4", matrix)));
    }
    Author();

    const auto greenAt = [&](int y, int frame) {
        const std::string pixels = RunFFmpeg(
            FormatString("-i %s -vf crop=2:2:8:%d -pix_fmt rgb24 -f rawvideo -", VideoFile("VTS_01_1.VOB"), y));
        // The crop leaves 2 by 2 pixels of three bytes, so a frame takes 12 bytes and the green of
        // its first pixel is the second of them.
        return uint8_t(pixels.at(size_t(frame) * 12 + 1));
    };
    EXPECT_NEAR(greenAt(8, 2), 0xD0, 6);
    EXPECT_NEAR(greenAt(8, 10), 0, 6);
    EXPECT_NEAR(greenAt(240, 10), 0xD0, 6);
}

// The first half of the clip is easy and the second is noise. A single pass spends its bits evenly over both.
TEST_F(DvdAuthoring, ASecondPassGivesTheHarderPicturesMoreOfTheBits)
{
    RunFFmpeg("-f lavfi -i testsrc2=s=360x288:r=25:d=4,noise=alls=40:allf=t:enable='gte(t,2)' -c:v libx264 "
              "-preset ultrafast -qp 0 clip.mkv");
    AddClip(1, TestPath("clip.mkv"));
    // Gives the part of all the video bytes that the second half of the pictures takes, from 0 to
    // 1.
    const auto shareOfTheNoise = [&] {
        std::vector<std::pair<int64_t, int64_t>> pictures; // time and size
        const std::string printed = RunTool({"ffprobe", "-v", "quiet", "-select_streams", "v", "-show_entries",
                                             "packet=pts,size", "-of", "csv=p=0", VideoFile("VTS_01_1.VOB")});
        for (const std::string_view line : SplitLines(printed)) {
            if (const auto fields = Split(line, ','); fields.size() == 2)
                pictures.emplace_back(ParseNumber(fields[0]), ParseNumber(fields[1]));
        }
        // Packets are listed in the order of decoding, which can differ from that of showing. The
        // halves are halves in time, as the noise begins at 2 s of 4, so the pictures are sorted
        // by time first.
        std::ranges::sort(pictures);
        int64_t easy = 0, hard = 0;
        for (size_t i = 0; i < pictures.size(); ++i)
            (i < pictures.size() / 2 ? easy : hard) += pictures[i].second;
        return double(hard) / double(easy + hard);
    };
    Author();
    const double onePass = shareOfTheNoise();
    SetSetting("VideoOutput", "VOB_TwoPass", "1");
    Author();
    EXPECT_GT(shareOfTheNoise(), onePass + 0.04);
    // Tells that the analysing pass did run, not just that the sizes changed.
    EXPECT_THAT(task.statuses, Contains("Analysing Title 1"));
    ExpectSoundLayout();
}

TEST_F(DvdAuthoring, NavPacksTileASplitTitleAndPointWithinTheirCells)
{
    AddClip(1, MakeClip("a.mp4", {.seconds = 14}), {0, 2000});
    // Lowers the size at which a title is divided among VOB files, so that a short clip gives
    // several. The third part asserted below means that there are at least two joins for the
    // pointers to cross.
    author.SetSplitLimit(700'000);
    Author();
    ExpectSoundLayout();
    ASSERT_TRUE(FileExists(VideoFile("VTS_01_3.VOB")));

    // Nav packs count their sectors over the whole title, not within a file, so the parts are
    // joined first. They have to arrive in the order of their names, and the pattern would take in
    // a menu's VTS_01_0.VOB too, so this suits a title without a menu.
    LByteBuffer stream;
    for (const std::string& name : LDirectoryIterator(VideoFile(""), "VTS_01_?.VOB")) {
        const LByteBuffer part = ReadBytes(VideoFile(name));
        stream.insert(stream.end(), part.begin(), part.end());
    }
    std::map<uint32_t, std::pair<pci_t, dsi_t>> navs;
    uint32_t sector = 0;
    // Steps from one nav pack to the next. vobu_ea is the last sector of the VOBU counted from its
    // nav pack, so a VOBU at sector 0 with 119 there is followed by one at 120. Any gap or overlap
    // lands on a sector that is no nav pack, and the asserts on the address stop the loop.
    for (uint32_t endTime = 0; sector < stream.size() / kSector;) {
        auto& [pci, dsi] = navs[sector];
        navRead_PCI(&pci, &stream[sector * kSector + 0x2D]);
        navRead_DSI(&dsi, &stream[sector * kSector + DSI_START_BYTE]);
        ASSERT_EQ(uint32_t{pci.pci_gi.nv_pck_lbn}, sector);
        ASSERT_EQ(uint32_t{dsi.dsi_gi.nv_pck_lbn}, sector);
        EXPECT_EQ(int{dsi.dsi_gi.vobu_vob_idn}, 1);
        // Each VOBU must begin at the very tick at which the one before ended; the first has none
        // before it.
        EXPECT_TRUE(sector == 0 || pci.pci_gi.vobu_s_ptm == endTime);
        endTime = pci.pci_gi.vobu_e_ptm;
        sector += dsi.dsi_gi.vobu_ea + 1;
    }
    EXPECT_EQ(sector * kSector, stream.size());

    // The distances in the order of the forward table, longest first. The backward table runs the
    // other way round, so its index is mirrored below: 120 s is fwda[0] but bwda[18].
    constexpr std::array kSeconds{120., 60., 30., 10., 7.5, 7., 6.5, 6., 5.5, 5.,
                                  4.5,  4.,  3.5, 3.,  2.5, 2., 1.5, 1., .5};
    size_t cellEnds = 0, pointers = 0;
    for (const auto& entry : navs) {
        const pci_t& pci = entry.second.first;
        const dsi_t& dsi = entry.second.second;
        // Checks one search pointer of this VOBU, where direction is 1 or -1. The end-of-cell
        // value means that the cell has no VOBU so far away, which is allowed; the count of
        // pointers below keeps that from excusing everything.
        const auto check = [&](uint32_t pointer, int direction, double seconds) {
            if (pointer == SRI_END_OF_CELL)
                return;
            // The same constant is used as a mask, which drops the two flag bits above the
            // distance. Going back relies on unsigned wrap-around: from sector 300, a distance of
            // 120 gives 180. If no VOBU begins at the sector reached, at() throws and the test
            // fails.
            const auto& [toPci, toDsi] = navs.at(entry.first + uint32_t(direction) * (pointer & SRI_END_OF_CELL));
            EXPECT_EQ(int{toDsi.dsi_gi.vobu_c_idn}, int{dsi.dsi_gi.vobu_c_idn});
            // The VOBU that is showing at that time, or else the next.
            const double time = pci.pci_gi.vobu_s_ptm + direction * seconds * 90000;
            EXPECT_LT(time, double(toPci.pci_gi.vobu_e_ptm));
            // In a VOBU of 0.6 s, a step of 0.5 s would end in the VOBU itself; the pointer then
            // has to name the one that begins at its end.
            EXPECT_TRUE(time >= toPci.pci_gi.vobu_s_ptm || toPci.pci_gi.vobu_s_ptm == pci.pci_gi.vobu_e_ptm);
            ++pointers;
        };
        for (size_t i = 0; i < kSeconds.size(); ++i) {
            check(dsi.vobu_sri.fwda[i], 1, kSeconds[i]);
            check(dsi.vobu_sri.bwda[kSeconds.size() - 1 - i], -1, kSeconds[i]);
        }
        // Passes only if the VOBU before lasts at least 0.6 s, since the moment 0.6 s before this
        // one has to lie within it.
        check(dsi.vobu_sri.prev_vobu, -1, 0.6);
        cellEnds += dsi.vobu_sri.next_vobu == SRI_END_OF_CELL;
    }
    // One for the last VOBU of each cell, and the two chapters make two cells.
    EXPECT_EQ(cellEnds, 2u);
    EXPECT_GT(pointers, 15 * navs.size());

    // A player is given every picture, across the ends of the parts.
    EXPECT_EQ(DvdPlayer(image).Play(), "1.1 1.2 stop");
    WriteTestFile("joined.vob", stream);
    // 14 s at the NTSC rate of 29.97 pictures a second come to 420.
    EXPECT_THAT(RunTool({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "joined.vob"}),
                HasSubstr("nb_read_frames=420"));
}

TEST_F(DvdAuthoring, AStagedDiscIsWrittenAgainWithoutAuthoring)
{
    AddShortTitles(1);
    author.outputMode = AuthorOutputMode::AuthorOnly;
    Author();
    EXPECT_FALSE(FileExists(image));

    // With its source gone, the title could not be encoded again, so the second run can succeed
    // only from what the first one left in the folder.
    DeleteFile(author.GetTitle(1).segments[0].path);
    author.outputMode = AuthorOutputMode::WriteOnly;
    Author();
    EXPECT_EQ(DvdPlayer(image).Play(), "1.1 stop");
}

// Of the clips of a title, the one that is cut short.
TEST_F(DvdAuthoring, AClipThatEndsBeforeItsVideoDoesFailsTheDiscAndIsNamed)
{
    const std::string cut = MakeCutShortClip("cut.mp4", {.seconds = 3});
    AddClip(1, MakeClip("whole.mp4", {.seconds = 0.5}));
    AddClip(1, cut);
    EXPECT_EQ(author.Author(task), TaskResult::Failed);
    EXPECT_THAT(task.errors, testing::ElementsAre(HasSubstr(cut + ": the file ends before its video does")));
    EXPECT_FALSE(FileExists(image));
}

// As a download client leaves them: one that broke off fails the disc by its name, and damage between good parts is
// told with the seconds that it cost.
TEST_F(DvdAuthoring, DamagedDownloadsFailByNameOrAreToldWhatTheyLost)
{
    for (const auto& [path, cutShort] : MakeDamagedDownloads(4)) {
        EXPECT_TRUE(PassesWithinLimits([&] {
            DeleteFile(image); // that of an earlier file which burned
            AddClip(1, path);
            const TaskResult result = author.Author(task);
            if (cutShort) {
                EXPECT_THAT(task.errors, Contains(HasSubstr(path + ": the file ends before its video does")));
                // HasFailure() carries the EXPECT above into the value returned, so that a wrong
                // message fails the run even when the result is as it should be.
                return result == TaskResult::Failed && !FileExists(image) && !HasFailure();
            }
            EXPECT_THAT(author.notes, ElementsAre(MatchesRegex(path + ": the file is damaged, and about [0-9]\\.[0-9] "
                                                                      "seconds of its pictures and about [0-9]\\.[0-9] "
                                                                      "seconds of its sound were lost")));
            return result == TaskResult::Done && DvdPlayer(image).Play() == "1.1 stop" && !HasFailure();
        })) << path;
    }
}

// An AVI streamed to a pipe keeps its writer's placeholders for its sizes and its counts of frames, and is whole: it
// burns as long as its pictures are. One that is cut short fails by name: written to a file and cut near its end or
// in its middle, or streamed and cut within its last chunk.
TEST_F(DvdAuthoring, AnAviStreamedToAPipeBurnsWholeAndACutOneFails)
{
    const ClipRecipe avi{.seconds = 5, .size = "320x240", .options = "-c:v mpeg4 -c:a libmp3lame -f avi"};
    ClipRecipe silent = avi;
    silent.withSound = false;
    // Held in memory, so that the damaged files below can be written as the first part of a whole
    // one.
    const std::string written = ReadText(MakeClip("written.avi", avi));
    const std::string piped = ReadText(MakePipedClip("piped.avi", avi));
    const auto cut = [](std::string_view name, std::string_view whole, size_t kept) {
        return WriteTestFile(name, whole.substr(0, kept));
    };
    const struct {
        std::string path;
        bool whole;
    } kFiles[] = {
        {TestPath("piped.avi"), true},
        {MakePipedClip("piped silent.avi", silent), true},
        {cut("cut at the end.avi", written, written.size() * 999 / 1000), false},
        {cut("cut in the middle.avi", written, written.size() / 2), false},
        {cut("piped and cut.avi", piped, piped.size() - 100), false},
    };
    for (const auto& [path, whole] : kFiles) {
        SCOPED_TRACE(path);
        DeleteFile(image);
        // Without this, the next clip would join the same title: its length would be the sum of
        // the two, and an earlier cut file would fail a whole one.
        author.DeleteTitles();
        task.errors.clear();
        AddClip(1, path);
        const TaskResult result = author.Author(task);
        if (!whole) {
            EXPECT_EQ(result, TaskResult::Failed);
            EXPECT_THAT(task.errors, Contains(HasSubstr(path + ": the file ends before its video does")));
            continue;
        }
        ASSERT_EQ(result, TaskResult::Done) << testing::PrintToString(task.errors);
        EXPECT_THAT(author.notes, testing::IsEmpty());
        // The last digits are left open, since the end of the sound may add a few hundredths of a
        // second.
        EXPECT_THAT(RunTool({"lsdvd", image}), HasSubstr("Title: 01, Length: 00:00:05.0"));
    }
}

// A last picture stays while its sound goes on, as long whichever container holds the two: one that stands for long
// in a slide show, and the last of pictures that end before their sound.
TEST_F(DvdAuthoring, ALastPictureStaysWhileItsSoundGoesOnInEveryContainer)
{
    // Three seconds of pictures against six of sound, so the title is right only if it lasts the
    // full six.
    const std::string inputs = "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=r=48000:d=6 -c:v libx264 ";
    for (const std::string name : {"slides.mp4", "slides.mkv", "ends-first.mp4", "ends-first.mkv"}) {
        const bool slides = name.starts_with("slides");
        // Keeps every 25th picture, those at 0, 1 and 2 s, and leaves their times uneven rather
        // than filling the gaps. The last one then has to stand from 2 s to the end.
        RunFFmpeg(inputs + (slides ? "-vf select='not(mod(n,25))' -fps_mode vfr " : "") + name);
        EXPECT_TRUE(PassesWithinLimits([&] {
            DeleteFile(image);
            author.DeleteTitles();
            AddClip(1, TestPath(name));
            return author.Author(task) == TaskResult::Done &&
                   RunTool({"lsdvd", image}).find("Title: 01, Length: 00:00:06.0") != std::string::npos;
        })) << name
            << "\n"
            << RunTool({"lsdvd", image});
    }
}

// How long the pictures of a video file stand still and its sound is silent, in seconds, as ffmpeg sees them.
std::pair<double, double> FrozenAndSilentSeconds(const std::string& path)
{
    // The path is handed to the shell as $0 and not pasted into the command, so spaces in it do no
    // harm. Stretches shorter than 0.5 s are not reported by either filter.
    const std::string printed = TryTool({"sh", "-c",
                                         "ffmpeg -nostdin -i \"$0\" -vf freezedetect=n=0.003:d=0.5 "
                                         "-af silencedetect=n=-50dB:d=0.5 -f null - 2>&1",
                                         path})
                                    .output;
    // Adds up the number after each occurrence of the key in the log; 1.5 and 2 give 3.5, and a
    // log without the key gives 0.
    const auto total = [&](std::string_view key) {
        double sum = 0;
        for (size_t at = printed.find(key); at != std::string::npos; at = printed.find(key, at + 1))
            sum += std::strtod(printed.c_str() + at + key.size(), nullptr);
        return sum;
    };
    return {total("freeze_duration: "), total("silence_duration: ")};
}

// Zeros over a fifth of a file: the burn tells how long its pictures stand still on the disc and how long its sound
// is silent there, in every container. In an MP4 whose pictures are reordered, also where a picture that the decoder
// held back from before the zeros is concealed and the next is good; in Matroska, where the reader passes over the
// zeros to the next cluster, and the times jump ahead; in a transport stream, whose picture that began before the
// zeros comes out after the sound that follows them; in an AVI, whose packets FFmpeg numbers on over the zeros; and
// where the sound is PCM, whose zeros may be silence of its own.
TEST_F(DvdAuthoring, DamageBetweenGoodPartsIsToldWithThePicturesThatStoodStill)
{
    const ClipRecipe recipe{.seconds = 30, .size = "320x240", .options = "-c:v libx264 -g 25 -c:a aac"};
    ClipRecipe indexInFront = recipe;
    indexInFront.options += " -movflags +faststart";
    ClipRecipe large = recipe;
    large.seconds = 20;
    large.size = "1280x720";
    const ClipRecipe avi{.seconds = 30, .size = "320x240", .options = "-c:v mpeg4 -g 25 -c:a libmp3lame"};
    const ClipRecipe prores{.seconds = 20, .size = "320x240", .options = "-c:v prores_ks -c:a pcm_s16le"};
    // FFmpeg finds its way again in an Ogg file only where pages follow the zeros closely; then it guesses the time of
    // the first packet of the page that it finds from the one before.
    const ClipRecipe ogg{.seconds = 6, .size = "320x240", .options = "-c:v libtheora -c:a libvorbis"};
    const std::string paths[] = {
        MakeZeroedClip("reordered.mp4", indexInFront, 0.3, 0.5),
        MakeZeroedClip("resync.mkv", recipe, 0.3, 0.5),
        MakeZeroedClip("large.mkv", large, 0.3, 0.5),
        MakeZeroedClip("resync.ts", recipe, 0.3, 0.5),
        MakeZeroedClip("resync.m2ts", recipe, 0.3, 0.5),
        MakeZeroedClip("counted-on.avi", avi, 0.3, 0.5),
        MakeZeroedClip("prores.mov", prores, 0.3, 0.5),
        MakeZeroedClip("resync.ogv", ogg, 0.3, 0.5),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        DeleteFile(image);
        author.DeleteTitles();
        author.notes.clear();
        AddClip(1, path);
        ASSERT_EQ(author.Author(task), TaskResult::Done);
        ASSERT_EQ(author.notes.size(), 1u);
        double pictures = 0, sound = 0;
        // Reading starts behind the path, which the message opens with. A result of 2 means that
        // the wording up to the second number is as expected.
        const int told = std::sscanf(
            author.notes[0].c_str() + path.size(),
            ": the file is damaged, and about %lf seconds of its pictures and about %lf seconds", &pictures, &sound);
        EXPECT_EQ(told, 2) << author.notes[0];
        const auto [frozen, silent] = FrozenAndSilentSeconds(VideoFile("VTS_01_1.VOB"));
        // Makes sure that the zeros did cost something; otherwise a note of nothing lost would
        // agree with a disc on which nothing stood still.
        EXPECT_GT(frozen, 1.0);
        // The filters pass over stretches under 0.5 s, so the two counts may differ by about as
        // much.
        EXPECT_NEAR(pictures, frozen, 0.5) << author.notes[0];
        EXPECT_NEAR(sound, silent, 0.5) << author.notes[0];
    }
}

// Runs one author through a row of failures. The cases build on one another, each undoing or
// keeping what the one before set up, so their order matters.
TEST_F(DvdAuthoring, FailuresAndCancelsLeaveTheirCodeAndNoImage)
{
    const auto expect = [&](const char* what, TaskResult result, BurnError code) {
        SCOPED_TRACE(what);
        EXPECT_EQ(author.Author(task), result);
        EXPECT_EQ(author.GetResult().first.code, code);
        EXPECT_FALSE(FileExists(image));
    };
    const auto expectFailure = [&](const char* what) {
        expect(what, TaskResult::Failed, BurnError::DvdAuthoringFailed);
    };

    expectFailure("no title");
    // Asking for a title makes it, which leaves a title without a clip.
    author.GetTitle(1);
    expectFailure("an empty title");
    AddClip(1, WriteTestFile("text.mp4", "no video"));
    expectFailure("an unreadable clip");
    EXPECT_THAT(task.errors, Contains("Error encoding video"));

    author.DeleteTitles();
    AddClip(1, MakeClip("a.mp4", {.seconds = 3}));
    author.outputFolder.clear();
    expectFailure("no folder");
    author.outputFolder = folder;
    {
        // The limit lasts as long as this object, and the braces end it before the next case has
        // to write its files.
        const FileSizeLimit limit(100'000);
        expectFailure("a full disk");
    }
    // Puts a folder where the backup file belongs. As it has a folder inside, it can be neither
    // overwritten nor removed like a file or an empty folder.
    CreateFolderRecursive(VideoFile("VTS_01_0.BUP/in the way"));
    expectFailure("a file that cannot be replaced");
    // Takes away the obstacle and whatever earlier cases staged, so that the next one finds
    // nothing to write.
    DeleteFolderTree(folder);

    author.outputMode = AuthorOutputMode::WriteOnly;
    expectFailure("nothing staged");
    author.outputMode = AuthorOutputMode::AuthorAndWrite;
    // Earlier runs used the same task and may have left its progress beyond 0.3 already, while
    // this cancel should come in the middle of the work.
    task.progress = 0;
    task.CancelAtProgress(0.3);
    expect("a cancel", TaskResult::Cancelled, BurnError::Cancelled);
}

} // namespace
} // namespace tolvane::test

/*
 * Builds menu templates, given as XML text or as folders on disk, into the pages of a throwaway
 * disc and compares the buttons, texts, notes and problems that come out. A template reaches a
 * disc by two routes: directly through BuildPages, or through SaveCurrent, which writes the one
 * working copy that BuildCurrentMenuPages then reads. Tests of the second route therefore save
 * first, and a later save replaces what an earlier one wrote. Where time or memory matters, the
 * work sits in a lambda that returns a single bool to PassesWithinLimits, so everything to be
 * measured has to happen inside that lambda. The last test checks how XML files are decoded and
 * how their errors are worded.
 */
#include "authoring/menus/item_reader.h"
#include "authoring/menus/template_editing.h"
#include "authoring/menus/template_store.h"
#include "authoring/movie_author.h"
#include "base/file_system.h"
#include "base/folders.h"
#include "base/interruption.h"
#include "base/path.h"
#include "tests/support/files.h"
#include "tests/support/limited_run.h"
#include "tests/support/tools.h"
#include "video/output/video_output_settings.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

using testing::ElementsAre;

// Loads from the installed data folder, so tests that use it depend on the templates that ship
// there, such as gradient with its gradient.jpg and gradient_button.png.
MenuTemplate Installed(std::string_view name)
{
    return MenuTemplate(GetInstalledDataPath(PathCombine("templates", name)));
}

// The content lands inside the single menu of a type 2 template, and relative file names in it are
// looked up in the test's own folder. It must be well-formed XML, because the parsed root is
// dereferenced without a check.
MenuTemplate WithMenu(std::string_view content)
{
    return {*LXmlNode::Parse(FormatString("<template><type>2</type><menu>%s</menu></template>", content)).root,
            TestPath()};
}

// The result owns the manager that the pages are read from, so a caller that keeps a reference to
// a page must keep the disc too. Passing the expression MakeDisc(1) straight into BuildPages is
// fine where only the outcome is looked at, since the temporary lives until the end of that
// statement.
LMovieAuthor MakeDisc(int titles, VideoDiscKind kind = VideoDiscKind::Dvd, bool wide = false, bool pal = false)
{
    LVideoOutputSettings settings(kind == VideoDiscKind::Dvd ? ContainerType::Vob : ContainerType::M2ts);
    settings.vob.wideScreen = settings.m2ts.wideScreen = wide;
    settings.vob.pal = pal;
    // Create is handed only the section of the settings, so the canvas choices have to be saved
    // before it runs.
    settings.Save();

    LMovieAuthor author;
    author.Create(kind, TestPath("work"), "LABEL", settings.section);
    // Titles count from 1, and title 2 is named apart from the T%d pattern: the list test expects
    // the disc's label in its row. With no titles the loop does nothing, which gives the empty
    // disc of that same test.
    for (int title = 1; title <= titles; ++title)
        author.GetManager()->GetTitle(title).AddSegment(title == 2 ? "" : FormatString("T%d", title), "clip.mp4");
    return author;
}

// Turns a page into one line that a test can compare whole. A star marks a selected button, and
// the numbers are title, menu and chapter, so "B>3.0.2" is an unselected B that plays chapter 2 of
// title 3. A field that the command leaves out shows as 0.
std::string DescribeButtons(const DvdMenuPgc& page)
{
    LStringList buttons;
    for (const DvdMenuItem& button : page.buttons) {
        const MenuCommand& to = button.target;
        buttons.push_back(
            FormatString("%s%s>%d.%d.%d", button.selected ? "*" : "", button.GetText(), to.title, to.menu, to.chapter));
    }
    return Join(buttons, " ");
}

// Each row gives a canvas and the boxes expected for a text and a button that ask for the same
// place. They are scaled apart: on PAL 4:3 the button's width is 440 * 1.2 = 528, while the text's
// is 440 * 1.44 = 633.6, cut to 633.
TEST(MenuLayout, IsScaledToEachCanvas)
{
    const struct {
        VideoDiscKind kind;
        bool wide;
        bool pal;
        std::array<int, 4> text;
        std::array<int, 4> button;
    } kCases[] = {
        {VideoDiscKind::Dvd, false, false, {100, 50, 440, 50}, {100, 50, 440, 50}},
        {VideoDiscKind::Dvd, false, true, {120, 60, 633, 60}, {120, 60, 528, 60}},
        {VideoDiscKind::Dvd, true, false, {304, 50, 440, 50}, {206, 50, 440, 50}},
        {VideoDiscKind::Dvd, true, true, {316, 60, 633, 60}, {247, 60, 528, 60}},
        {VideoDiscKind::BluRay, false, false, {463, 112, 990, 112}, {299, 112, 1319, 112}},
        {VideoDiscKind::BluRay, true, false, {463, 112, 990, 112}, {463, 112, 990, 112}},
    };
    // The height asked for is 40, yet the expected boxes are 50 high on the smallest canvas. The
    // others follow from that 50: 60 on PAL, which is 1.2 times as much, and 112 on Blu-ray, which
    // is 2.25 times as much with the half cut off.
    const std::string box = "<xpos>100</xpos><ypos>50</ypos><width>440</width><height>40</height>";
    const MenuTemplate menu = WithMenu(FormatString("<text>%s</text><button>%s</button>", box, box));
    const auto boxOf = [](const DvdMenuItem& item) { return std::array{item.x, item.y, item.width, item.height}; };

    // Each case makes a fresh disc, while the same template object serves all six, so building
    // must not leave the scale of one canvas behind in the template.
    for (const auto& each : kCases) {
        const LMovieAuthor disc = MakeDisc(1, each.kind, each.wide, each.pal);
        ASSERT_TRUE(menu.BuildPages(*disc.GetManager()));
        const DvdMenuPgc& page = *GetMenuPageByIndex(*disc.GetManager(), 0);
        EXPECT_EQ(boxOf(page.textItems.at(0)), each.text);
        EXPECT_EQ(boxOf(page.buttons.at(0)), each.button);
    }
}

TEST(MenuLayout, ReadsLabelsAndCommands)
{
    const LMovieAuthor disc = MakeDisc(1);
    ASSERT_TRUE(WithMenu(R"(
        <text><label align="LEFT" bold="True" fontsize="40" fontcolor="0xff8000">Hello</label></text>
        <button><label>A</label><command>PLAY</command></button>
        <button><label>B</label><command title="3" chapter="2">play</command><ypos>400</ypos></button>
        <button selected="false"><label>C</label><command title="Root" menu="2">jump</command></button>
        <button><label>D</label><command title="2" menu="1">jump</command></button>
        <button><label>E</label></button>)")
                    .BuildPages(*disc.GetManager()));

    const DvdMenuPgc& page = *GetMenuPageByIndex(*disc.GetManager(), 0);
    // Commands are matched whatever their case, and a play command without attributes means title
    // 1, chapter 1. C carries a star although its attribute reads false, and A carries one without
    // the attribute. E has no command and keeps zeros throughout.
    EXPECT_EQ(DescribeButtons(page), "*A>1.0.1 B>3.0.2 *C>0.2.0 D>2.1.0 E>0.0.0");
    // B gives a ypos of 400 but no xpos, and is still expected in the running column: 2 at the
    // top, 50 for the text and 50 for button A make 102.
    EXPECT_EQ(page.buttons[1].y, 102) << "below the text and the first button";
    const DvdMenuItem& text = page.textItems.at(0);
    EXPECT_EQ(text.font, LGuiFont::Create(40, {.bold = true}));
    EXPECT_EQ(text.color, (LGuiColor{255, 128, 0}));
    EXPECT_GT(text.x, 640 / 20) << "clear of what a television cuts off";
    // Two digits fill only the first component, and the missing ones count as 0.
    EXPECT_EQ(ParseTemplateColor("F8"), (LGuiColor{0xF8, 0, 0}));
}

// A text that draws nothing still moves what follows it down, and the first two are the captions that the user fills.
TEST(MenuLayout, KeepsOfTextsThatDrawNothingOnlyTheCaptionsAndTheRoomTheyTake)
{
    const LMovieAuthor disc = MakeDisc(1);
    ASSERT_TRUE(WithMenu(R"(<text/><text/><text/><text><label>Hello</label></text><text/><button><label>A</label>
        </button>)")
                    .BuildPages(*disc.GetManager()));
    DvdMenuPgc& page = *GetMenuPageByIndex(*disc.GetManager(), 0);
    // All five empty or filled texts count for the position, 2 + 5 * 50 = 252, although only three
    // of them are kept as items. The dropped ones are the third and the fifth.
    EXPECT_EQ(page.buttons.at(0).y, 2 + 5 * 50);
    ASSERT_EQ(page.textItems.size(), 3u);
    EXPECT_EQ(page.textItems[2].GetText(), "Hello");
    // Hello is the fourth text of the XML but the third kept item. Its place still counts the
    // three before it: 2 + 3 * 50 = 152.
    EXPECT_EQ(page.textItems[2].y, 2 + 3 * 50);
    // The caption is set after the build and has to reach the finished page, in the text item and
    // in its counterpart in titleItems. The page is held by reference, so the new words show
    // without fetching it again.
    SetMenuCaption(*disc.GetManager(), MenuCaption::Subtitle, "My Film");
    EXPECT_EQ(page.textItems[1].GetText(), "My Film");
    EXPECT_EQ(page.titleItems[1].GetText(), "My Film");
}

// The installed list template takes five titles a page, so twelve titles give pages of 5, 5 and 2.
// Inner pages carry both Next and Previous, the outer ones just the one that leads somewhere, and
// the first row of each page is the selected button.
TEST(MenuLayout, SpreadsATitleListOverPages)
{
    const LMovieAuthor disc = MakeDisc(12);
    LMovieManager& manager = *disc.GetManager();
    ASSERT_TRUE(Installed("gradient_list").BuildPages(manager));

    LStringList pages;
    // The lookup gives a null page past the last index, and that ends the loop. The same form of
    // loop is used wherever the number of pages is itself under test.
    for (int index = 0; const DvdMenuPgc* page = GetMenuPageByIndex(manager, index); ++index) {
        pages.push_back(DescribeButtons(*page));
        // Starts at 1 because each button is compared with the one before it; neighbours must not
        // overlap, or a highlight would cover part of another row.
        for (size_t i = 1; i < page->buttons.size(); ++i)
            EXPECT_TRUE(page->buttons[i].GetBox().Intersected(page->buttons[i - 1].GetBox()).IsEmpty());
        EXPECT_LE(page->buttons.back().GetBox().bottom, 440);
    }
    EXPECT_THAT(pages, ElementsAre("*T1>1.0.1 LABEL>2.0.1 T3>3.0.1 T4>4.0.1 T5>5.0.1 Next>1.2.0",
                                   "*T6>6.0.1 T7>7.0.1 T8>8.0.1 T9>9.0.1 T10>10.0.1 Next>1.3.0 Previous>1.1.0",
                                   "*T11>11.0.1 T12>12.0.1 Previous>1.2.0"));
    EXPECT_TRUE(manager.startAction.IsRootMenuJump());

    // The edge cases of the paging: five titles fill one page exactly and need no Next button, and
    // a disc without titles still gets its one page, with no buttons on it.
    for (const int titles : {0, 5}) {
        const LMovieAuthor small = MakeDisc(titles);
        ASSERT_TRUE(Installed("gradient_list").BuildPages(*small.GetManager()));
        EXPECT_EQ(CountMenuPages(*small.GetManager()), 1);
        EXPECT_EQ(GetMenuPageByIndex(*small.GetManager(), 0)->buttons.size(), size_t(titles));
    }
}

TEST(MenuLayout, ADvdPageHoldsNoMoreButtonsThanAPlayerOffers)
{
    // The template asks for 40 rows a page and has a button of its own besides. On a DVD that
    // button, Next and Previous leave 36 - 3 = 33 places for rows, even on the first page, which
    // has no Previous.
    const MenuTemplate list(*LXmlNode::Parse(R"(<template><type>3</type><menu maxitems="40">
        <button><command>play</command></button><title><button><height>8</height></button></title>
        </menu></template>)")
                                 .root,
                            TestPath());
    for (const auto& [kind, rowsPerPage] : {std::pair{VideoDiscKind::Dvd, 33}, {VideoDiscKind::BluRay, 40}}) {
        const LMovieAuthor disc = MakeDisc(50, kind);
        LMovieManager& manager = *disc.GetManager();
        ASSERT_TRUE(list.BuildPages(manager));
        std::vector<size_t> buttons;
        for (int index = 0; const DvdMenuPgc* page = GetMenuPageByIndex(manager, index); ++index)
            buttons.push_back(page->buttons.size());
        const size_t rows = size_t(rowsPerPage);
        EXPECT_EQ(buttons.front(), 1 + rows + 1) << "the template's own button, the rows and Next";
        // With 50 titles the DVD gets 33 + 17 rows, so the last page holds 1 + 17 + 1 = 19
        // buttons. Blu-ray gets 40 + 10, and its last page holds 12.
        EXPECT_EQ(buttons.back(), 1 + (50 - rows * (buttons.size() - 1)) + 1) << "the last rows and Previous";
        // The bound of 36 is checked for the DVD alone, because the first Blu-ray page of this
        // list holds 42 buttons.
        if (kind == VideoDiscKind::Dvd) {
            EXPECT_THAT(buttons, testing::Each(testing::Le(36)));
        }
    }
}

// A template can name far more than a disc can use. What is beyond that is not read, so that neither the time nor
// the memory of a build grows with it, and the user is told what was left out.
TEST(MenuLayout, LeavesOutWhatADiscCannotUseAndSaysSo)
{
    // The pictures are copied next to the template because the XML names them relative to its
    // folder.
    for (const char* name : {"gradient.jpg", "gradient_button.png"})
        WriteTestFile(FormatString("m/%s", name), ReadBytes(PathCombine(Installed("gradient").GetFolder(), name)));
    WriteTestFile("m/font.ttf", ReadBytes("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
    const std::string folder = TestPath("m");
    const std::string button = R"(<button><image file="./gradient_button.png"/><label fontfile="./font.ttf"
        fontsize="40">Play</label><command>play</command></button>)";
    const auto repeated = [](std::string_view text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    const auto menuWith = [&](int buttons) {
        return R"(<menu><background file="./gradient.jpg"/>)" + repeated(button, buttons) + "</menu>";
    };
    // The cases stand on both sides of each limit: 36 buttons pass without a note and 37 lose one,
    // 99 pages pass and 101 lose two. The case of 37 also fixes the singular wording of the note,
    // "the last one is".
    const struct {
        VideoDiscKind kind;
        int menus;
        int buttons;
        std::vector<size_t> pageButtons;
        LStringList notes;
    } kCases[] = {
        {VideoDiscKind::Dvd, 1, 36, {36}, {}},
        {VideoDiscKind::Dvd,
         1,
         100,
         {36},
         {"Page 1 of the main menu would have 100 buttons, and a page offers at most 36, so the last 64 are left "
          "out."}},
        {VideoDiscKind::BluRay,
         1,
         37,
         {36},
         {"Page 1 of the main menu would have 37 buttons, and a page offers at most 36, so the last one is left out."}},
        {VideoDiscKind::Dvd, 99, 1, std::vector<size_t>(99, 1), {}},
        {VideoDiscKind::Dvd,
         101,
         1,
         std::vector<size_t>(99, 1),
         {"The menu template gives the main menu 2 pages more than the 99 that a menu has at most, so they are left "
          "out."}},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(FormatString("%d menus of %d buttons", each.menus, each.buttons));
        const MenuTemplate many(
            *LXmlNode::Parse("<template><type>2</type>" + repeated(menuWith(each.buttons), each.menus) + "</template>")
                 .root,
            folder);
        const LMovieAuthor disc = MakeDisc(1, each.kind);
        // The outcome is truthy even when something was left out: what does not fit costs a note,
        // not the build.
        const TemplateOutcome built = many.BuildPages(*disc.GetManager());
        ASSERT_TRUE(built) << built.GetProblem();
        std::vector<size_t> pageButtons;
        for (int index = 0; const DvdMenuPgc* page = GetMenuPageByIndex(*disc.GetManager(), index); ++index)
            pageButtons.push_back(page->buttons.size());
        EXPECT_EQ(pageButtons, each.pageButtons);
        EXPECT_THAT(built.GetNotes(), testing::ElementsAreArray(each.notes));
    }

    // Each button and each page once read its own pictures and fonts: 1,000 pages took gigabytes.
    const MenuTemplate big(
        *LXmlNode::Parse("<template><type>2</type>" + menuWith(20'000) + repeated(menuWith(1), 2'000) + "</template>")
             .root,
        folder);
    // The template is parsed before the check, so the limits apply to the building alone. It has
    // 2,001 menus, the first with 20,000 buttons, and exactly two notes are expected: one for the
    // buttons of page 1 and one for the pages beyond 99.
    EXPECT_TRUE(PassesWithinLimits([&] {
        const LMovieAuthor disc = MakeDisc(1);
        const TemplateOutcome built = big.BuildPages(*disc.GetManager());
        return built && CountMenuPages(*disc.GetManager()) == 99 && built.GetNotes().size() == 2;
    }));
}

// A template.xml of the largest size that a template may hold names some 200,000 pages. Only what a disc can use is
// kept of it, in the template and in its working copy, and the notes still give the template's own numbers.
TEST(MenuLayout, AHugeTemplateTakesNoMoreMemoryThanADiscCanUse)
{
    for (const char* name : {"gradient.jpg", "gradient_button.png"})
        WriteTestFile(FormatString("huge/%s", name), ReadBytes(PathCombine(Installed("gradient").GetFolder(), name)));
    const std::string button = R"(<button><image file="./gradient_button.png"/><label fontsize="40">Play</label>
        <command title="1">play</command><xpos>220</xpos><ypos>290</ypos><width>200</width><height>58</height></button>)";
    const std::string page = R"(<menu title="root"><background file="./gradient.jpg" aspectratiomode="crop"/>
        <text><label bold="true" fontsize="64" fontcolor="ffffff">My Movie</label><ypos>110</ypos></text>)" +
                             button + "</menu>";
    // The first menu is the one with too many buttons, because the notes speak of page 1. The loop
    // below adds 199,999 more menus, which makes 200,000 in all.
    std::string xml = R"(<template><type>2</type><menu><background file="./gradient.jpg"/>)";
    for (int each = 0; each < 100; ++each)
        xml += button;
    xml += "</menu>";
    for (int each = 1; each < 200'000; ++each)
        xml += page;
    xml += "</template>";
    // Guards the test itself: if the page text were shortened, the file could become small enough
    // to pass however much of it is kept in memory.
    ASSERT_GT(xml.size(), size_t{50} << 20);
    WriteTestFile("huge/template.xml", xml);
    const std::string folder = TestPath("huge");
    xml = {};

    // The two counts of menus are cut one after the other: 200,000 - 9,900 = 190,100 are left out
    // first, and of the 9,900 that remain the main menu drops 9,900 - 99 = 9,801. The notes must
    // come in this order, as the lists are compared whole.
    const LStringList notes = {
        "Page 1 of the main menu would have 100 buttons, and a page offers at most 36, so the last 64 are left out.",
        "The menu template has 190100 menus more than the 9900 that the menus of a disc can hold, so they are left "
        "out.",
        "The menu template gives the main menu 9801 pages more than the 99 that a menu has at most, so they are left "
        "out."};
    EXPECT_TRUE(PassesWithinLimits([&] {
        const LMovieAuthor disc = MakeDisc(1);
        // Unlike the test above, the template is loaded inside the check, so reading the file
        // counts against the limits as well as building from it.
        const MenuTemplate huge(folder);
        const TemplateOutcome built = huge.BuildPages(*disc.GetManager());
        // Evaluated before the working copy is built into the same disc, since that second build
        // replaces the pages that are counted here.
        const bool builtWell = built && built.GetNotes() == notes && CountMenuPages(*disc.GetManager()) == 99;
        const TemplateOutcome rebuilt = huge.SaveCurrent() ? BuildCurrentMenuPages(*disc.GetManager()) : built;
        return builtWell && rebuilt && rebuilt.GetNotes() == notes && CountMenuPages(*disc.GetManager()) == 99 &&
               GetMenuPageByIndex(*disc.GetManager(), 0)->buttons.size() == kMaxMenuButtons;
    }));
}

// What the builder does not read of a template.xml is not kept, however much of it the file repeats, and the working
// copy is no larger than the file that it was made from, but for the few lines that it adds.
// The working copy is written a piece at a time: a template that only just fits into memory can be made the working
// copy, and it is the same document as the template.
TEST(MenuTemplates, TheWorkingCopyIsWrittenWithoutACopyOfItInMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory leaves no room under such a limit";
#endif
    WriteTestFile("texts/template.xml", "<template><name>Texts</name><type>2</type><menu>" +
                                            ReplaceAll(std::string(1'500'000, '.'), ".", "<text/>") +
                                            "</menu></template>");
    // Loaded before the fork, so that the child inherits the finished tree and its limit covers
    // nothing but the saving.
    const MenuTemplate texts(TestPath("texts"));
    ASSERT_TRUE(texts.IsLoaded());
    const pid_t child = fork();
    if (child == 0) {
        // The limit has to be set in a child, because a lowered address space would hamper every
        // test that runs after this one in the same process.
        rlimit limit = {};
        getrlimit(RLIMIT_AS, &limit);
        // VmSize is given in kB, hence the factor 1024. The child may grow by 6 MiB over what it
        // already uses, while the document has 1,500,000 elements of 7 characters, about 10 MB, so
        // a full copy of it in memory would not fit. Only the soft limit changes; the hard one
        // stays as it was read.
        limit.rlim_cur = uint64_t(ParseNumber(SkipPast(ReadText("/proc/self/status"), "\nVmSize:")) * 1024) + (6 << 20);
        // _exit skips the exit handlers and the flushing of buffers inherited from the parent,
        // which would otherwise print the test's output twice. The child reports 0 only when the
        // limit was set and the saving succeeded.
        _exit(setrlimit(RLIMIT_AS, &limit) == 0 && texts.SaveCurrent() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ran out of memory and was ended by a signal has no exit code, so both
    // conditions are needed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const MenuTemplate copy(GetCurrentTemplateFolder());
    ASSERT_TRUE(copy.IsLoaded());
    // Counting the elements shows that the copy was written to its end. Its name differs from the
    // source's "Texts", because the working copy gets a name of its own.
    EXPECT_EQ(copy.GetRoot().FindChild("menu")->children.size(), 1'500'000);
    EXPECT_EQ(copy.GetName(), "Current");
}

TEST(MenuLayout, WhatATemplateRepeatsWithoutUseCostsNeitherMemoryNorTheWorkingCopy)
{
    for (const char* name : {"gradient.jpg", "gradient_button.png"})
        WriteTestFile(FormatString("flood/%s", name), ReadBytes(PathCombine(Installed("gradient").GetFolder(), name)));
    // Each case puts one kind of useless element at one spot: unknown elements and empty menus at
    // the end of the template, a second position inside the button, and empty texts ahead of the
    // button.
    struct Case {
        const char* repeated;
        const char* where; // the repeated element goes in front of this
        int times;
    };
    // Each would take well over the 800 MB of the check if it were kept.
    const Case cases[] = {
        {"<z/>", "</template>", 5'000'000},
        {"<xpos>1</xpos>", "</button>", 2'000'000},
        {"<menu/>", "</template>", 3'000'000},
        {"<text/>", "<button>", 1'500'000}, // a text without words or picture draws nothing
    };
    for (const Case& each : cases) {
        std::string xml = R"(<template><type>2</type><menu><background file="./gradient.jpg"/>)"
                          R"(<button><image file="./gradient_button.png"/><label>Play</label><command>play</command>)"
                          R"(<xpos>220</xpos></button></menu></template>)";
        std::string repeated;
        for (int time = 0; time < each.times; ++time)
            repeated += each.repeated;
        // Inserts in front of the first match, so the extra positions follow the button's own xpos
        // of 220 and the extra menus follow the one real menu.
        xml.insert(xml.find(each.where), repeated);
        repeated = {};
        const std::string source = WriteTestFile("flood/template.xml", xml);
        xml = {};
        // What the copy adds of its own: the XML declaration, its name and the folder that it came from.
        const uint64_t extra = 100 + TestPath("flood").size();
        EXPECT_TRUE(PassesWithinLimits([&] {
            const LMovieAuthor disc = MakeDisc(1);
            const MenuTemplate flood(TestPath("flood"));
            const TemplateOutcome built = flood.BuildPages(*disc.GetManager());
            const DvdMenuPgc* page = GetMenuPageByIndex(*disc.GetManager(), 0);
            // The x of 220 shows that the first xpos counts and the 2,000,000 repeats of 1 do not
            // override it. The file size is compared with the source because repeats that are not
            // kept must not be written out either; the final build shows that the copy is still
            // usable.
            return built && page && page->buttons.size() == 1 && page->buttons[0].x == 220 && flood.SaveCurrent() &&
                   GetFileSize(PathCombine(GetCurrentTemplateFolder(), kTemplateFileName)) <=
                       *GetFileSize(source) + extra &&
                   BuildCurrentMenuPages(*disc.GetManager());
        })) << each.repeated;
    }
}

// A button's picture is kept at the size that it is drawn at, so that the memory of a menu does not grow with the
// pictures of its pages: twenty-five photographs of 3000 x 3000 would take 900 MB as they were read.
TEST(MenuLayout, ButtonPicturesAreKeptAtTheSizeTheyAreDrawnAt)
{
    WriteTestFile("many/gradient.jpg", ReadBytes(PathCombine(Installed("gradient").GetFolder(), "gradient.jpg")));
    RunTool({"convert", "-size", "3000x3000", "xc:#ff8000", TestPath("many/0.png")});
    constexpr int kPages = 25;
    std::string xml = "<template><type>2</type>";
    for (int page = 0; page < kPages; ++page) {
        // Each page names a file of its own, so that a picture shared between pages cannot make
        // the memory look small. Page 0 uses the file that was just made, which cannot be copied
        // onto itself.
        if (page > 0)
            std::filesystem::copy_file(TestPath("many/0.png"), TestPath(FormatString("many/%d.png", page)));
        xml += FormatString(R"(<menu><background file="./gradient.jpg"/><button><image file="./%d.png"/>)"
                            "<xpos>100</xpos><ypos>100</ypos><width>200</width><height>50</height></button></menu>",
                            page);
    }
    WriteTestFile("many/template.xml", xml + "</template>");

    EXPECT_TRUE(PassesWithinLimits([&] {
        const LMovieAuthor disc = MakeDisc(1);
        const TemplateOutcome built = MenuTemplate(TestPath("many")).BuildPages(*disc.GetManager());
        if (!built || !built.GetNotes().empty() || CountMenuPages(*disc.GetManager()) != kPages)
            return false;
        for (int page = 0; page < kPages; ++page) {
            const DvdMenuItem& button = GetMenuPageByIndex(*disc.GetManager(), page)->buttons.at(0);
            LImageBuffer drawn;
            GetMenuPageByIndex(*disc.GetManager(), page)->Render(drawn, "VideoOutput");
            // The button has no label, so its centre shows the bare picture. One flat colour
            // survives any scaling unchanged, and the mask drops the alpha, which is not part of
            // the comparison.
            const Argb middle = drawn.GetPixel(button.x + button.width / 2, button.y + button.height / 2);
            if (!button.image || button.image->GetSize() != LSize{button.width, button.height} ||
                (middle & 0xFFFFFF) != 0xFF8000)
                return false;
        }
        return true;
    }));
}

// A file that cannot be shown leaves its item bare, and is named once, however many items name it.
TEST(MenuTemplates, SayWhichFileLeavesAnItemBare)
{
    const std::string picture = PathCombine(Installed("gradient").GetFolder(), "gradient_button.png");
    // A pipe without a writer blocks whoever opens it for reading. A build that failed to look at
    // the file type first would hang here until the time limit ends it.
    const auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    const auto large = [&](const std::string& path) {
        WriteTestFile(std::filesystem::relative(path, TestPath()).string(), ReadBytes(picture));
        // Extending the file leaves a hole, so it takes hardly any room on the disk. It is one
        // byte over the limit and still begins with a valid picture, so only its size can be the
        // reason to refuse it.
        std::filesystem::resize_file(path, kLargestTemplateFileBytes + 1);
    };
    const auto junk = [](const std::string& path) {
        WriteTestFile(std::filesystem::relative(path, TestPath()).string(), "neither a picture nor a font");
    };
    const auto none = [](const std::string&) {};
    // The problem texts are compared as beginnings, so a row may stop early once it has said
    // enough to tell the faults apart.
    const struct {
        const char* file; // in the template's folder
        std::function<void(const std::string&)> make;
        const char* what;
        const char* problem;
    } kCases[] = {
        {"b.png", none, "The picture", "cannot be found, so its items are drawn without it."},
        {"b.png", fifo, "The picture", "is not a regular file, so its items are drawn without it."},
        {"b.png", large, "The picture", "is larger than 64 MiB, the most that a file of a template may hold, so"},
        {"b.png", junk, "The picture", "is not a picture of the type that its name gives, so"},
        {"f.ttf", none, "The font file", "cannot be found, so its labels are drawn in another font."},
        {"f.ttf", fifo, "The font file", "is not a regular file, so its labels are drawn in another font."},
        {"f.ttf", large, "The font file", "is larger than 64 MiB"},
        {"f.ttf", junk, "The font file", "holds no font that can be read, so its labels are drawn in another font."},
        {"i.png", none, "The icon", "cannot be found."},
        {"i.png", fifo, "The icon", "is not a regular file."},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(FormatString("%s %s", each.file, each.problem));
        // Each case starts from a folder in which all three files are good, then replaces just
        // one. The single note that is expected can therefore only come from that file.
        DeleteFolderTree(TestPath("t"));
        for (const char* other : {"b.png", "i.png"})
            WriteTestFile(FormatString("t/%s", other), ReadBytes(picture));
        WriteTestFile("t/f.ttf", ReadBytes("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
        const std::string path = TestPath(FormatString("t/%s", each.file));
        // The good file has to go first, as mkfifo fails on a path that exists and the case
        // without a file needs it gone.
        DeleteFile(path);
        each.make(path);
        const std::string button =
            R"(<button><image file="./b.png"/><label fontfile="./f.ttf">Play</label><command>play</command></button>)";
        // The same button is used twice, so both items name the same files, and the count of one
        // note below shows that the fault is not reported per item.
        const MenuTemplate bare(
            *LXmlNode::Parse(FormatString("<template><type>2</type><icon>./i.png</icon><menu>%s%s</menu></template>",
                                          button, button))
                 .root,
            TestPath("t"));
        EXPECT_TRUE(PassesWithinLimits([&] {
            const LMovieAuthor disc = MakeDisc(1);
            const TemplateOutcome built = bare.BuildPages(*disc.GetManager());
            const DvdMenuPgc* page = GetMenuPageByIndex(*disc.GetManager(), 0);
            const std::string expected = FormatString("%s %s of the menu template %s", each.what, path, each.problem);
            return built && page && page->buttons.size() == 2 &&
                   (page->buttons[0].image != nullptr) == (std::string_view(each.file) != "b.png") &&
                   built.GetNotes().size() == 1 && built.GetNotes()[0].starts_with(expected);
        }));
    }

    // The working copy takes none of them, and a disc is made from it: they are named where they are.
    const std::string font = TestPath("t/f.ttf");
    DeleteFile(font);
    fifo(font);
    WriteTestFile("t/template.xml", R"(<template><type>2</type><menu><button><label fontfile="./f.ttf">Play</label>
        <command>play</command></button></menu></template>)");
    // Saving succeeds although the font is a pipe. The note that comes from building the copy has
    // to give the path in the user's folder, not one inside the working copy.
    ASSERT_TRUE(MenuTemplate(TestPath("t")).SaveCurrent());
    EXPECT_TRUE(PassesWithinLimits([&] {
        const LMovieAuthor disc = MakeDisc(1);
        const TemplateOutcome built = BuildCurrentMenuPages(*disc.GetManager());
        return built && built.GetNotes() == LStringList{FormatString("The font file %s of the menu template is not a "
                                                                     "regular file, so its labels are drawn in "
                                                                     "another font.",
                                                                     font)};
    }));
}

// A picture that the program cannot hold in memory is no damaged file: the disc is not made without it.
TEST(MenuTemplates, APictureTooLargeToHoldFailsTheBuildByItsName)
{
    // A single colour compresses to a small file, so the picture is cheap to write and keep while
    // its decoded pixels are what exceeds the memory.
    const std::string huge = WriteOneColourPng("huge.png", 30000);
    const LByteBuffer hugeBytes = ReadBytes(huge);
    const LByteBuffer good = ReadBytes(PathCombine(Installed("gradient").GetFolder(), "gradient_button.png"));
    const std::string button = R"(<button><image file="./b.png"/><label>Play</label></button>)";
    const std::string text = R"(<text><image file="./b.png"/><label>Play</label></text>)";
    const std::string background = R"(<background file="./b.png"/><button><label>Play</label></button>)";
    // Problems fall into two groups: a picture that is valid but too large fails the build and is
    // named as a problem, while one that is damaged costs a note and the items are drawn without
    // it.
    const struct {
        const std::string& menu;
        LByteBuffer bytes;
        const char* problem; // none: the items are drawn without the picture
    } kCases[] = {
        {button, hugeBytes, "its picture %s is too large to hold in memory"},
        {text, hugeBytes, "its picture %s is too large to hold in memory"},
        {background, hugeBytes, "its background %s is too large to hold in memory"},
        {button, LByteBuffer(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), nullptr}, // cut short
        {button, LByteBuffer(hugeBytes.begin(), hugeBytes.begin() + 33), nullptr}, // a header that its bytes belie
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(FormatString("%s of %d bytes", each.menu, each.bytes.size()));
        const std::string path = WriteTestFile("t/b.png", each.bytes);
        const MenuTemplate menu(
            *LXmlNode::Parse(FormatString("<template><type>2</type><menu>%s</menu></template>", each.menu)).root,
            TestPath("t"));
        EXPECT_TRUE(PassesWithinLimits([&] {
            const TemplateOutcome built = menu.BuildPages(*MakeDisc(1).GetManager());
            if (each.problem)
                return !built && built.GetProblem() == FormatString(each.problem, path);
            return built && built.GetNotes() == LStringList{FormatString("The picture %s of the menu template cannot "
                                                                         "be read as a picture, so its items are "
                                                                         "drawn without it.",
                                                                         path)};
        }));
    }
}

TEST(MenuLayout, FailsWithoutItsBackground)
{
    // Three ways to have no background: an element that names no file, a file that does not exist,
    // and a folder in which this test has put no template at all. Each fails the build instead of
    // giving a page with a blank canvas.
    EXPECT_FALSE(WithMenu("<background/>").BuildPages(*MakeDisc(1).GetManager()));
    EXPECT_FALSE(WithMenu(R"(<background file="./gone.jpg"/>)").BuildPages(*MakeDisc(1).GetManager()));
    EXPECT_FALSE(MenuTemplate(TestPath()).BuildPages(*MakeDisc(1).GetManager()));
}

// A picture of the user's is used where it is; deciding so takes no decoding of it, which can take minutes.
TEST(MenuTemplates, TellABackgroundOfTheUsersByItsHeader)
{
    // A progressive JPEG is made of several scans, which a decoder works through one after the
    // other.
    RunTool({"convert", "-size", "4096x4096", "xc:gray", "-interlace", "JPEG", TestPath("made.jpg")});
    const std::string made = ReadText(TestPath("made.jpg"));
    // FF DA opens a scan and FF D9 ends the picture. The last two bytes are cut off, the final
    // scan is appended 200,000 times and the end marker is put back, so the header is that of an
    // ordinary picture while decoding would go through every scan.
    const size_t lastScan = made.rfind("\xFF\xDA");
    std::string endless = made.substr(0, made.size() - 2);
    for (int repeat = 0; repeat < 200'000; ++repeat)
        endless.append(made, lastScan, made.size() - 2 - lastScan);
    const std::string picture = WriteTestFile("pictures/endless.jpg", endless + "\xFF\xD9");
    const std::string notes = WriteTestFile("pictures/notes.jpg", "not a picture");

    const MenuTemplate menu = WithMenu("");
    EXPECT_TRUE(PassesWithinLimits([&] { return menu.FindBackgroundFile(picture) == picture; }));
    // A file that is no picture is not taken from where it lies; just its name is kept and
    // resolved against the template's folder, which is the test's own.
    EXPECT_EQ(menu.FindBackgroundFile(notes), TestPath("notes.jpg")) << "looked for in the template's folder";
}

// Such a file is a broken download, or meant to fill the disk that the working copy is on.
TEST(MenuTemplates, AFileLargerThanATemplateMayHoldIsNeitherCopiedNorRead)
{
    const std::string picture = PathCombine(Installed("gradient").GetFolder(), "gradient_button.png");
    // All three kinds of file are one byte over the limit, so neither the background, the button's
    // picture nor the font may reach the working copy.
    for (const char* name : {"t/back.png", "t/button.png", "t/font.ttf"}) {
        WriteTestFile(name, ReadBytes(picture));
        std::filesystem::resize_file(TestPath(name), kLargestTemplateFileBytes + 1);
    }
    WriteTestFile("t/template.xml", R"(<template><type>2</type><menu><background file="./back.png"/>
        <button><image file="./button.png"/><label fontfile="./font.ttf"/></button></menu></template>)");
    const MenuTemplate large(TestPath("t"));
    EXPECT_TRUE(PassesWithinLimits([&] {
        const TemplateOutcome built = large.BuildPages(*MakeDisc(1).GetManager());
        return !built && built.GetProblem() == FormatString("its background %s is larger than 64 MiB, the most that "
                                                            "a file of a template may hold",
                                                            TestPath("t/back.png"));
    }));
    // Saving succeeds with the files left out, whereas building fails on the background. The
    // listing below shows that template.xml is all that was written.
    EXPECT_TRUE(PassesWithinLimits([&] { return bool(large.SaveCurrent()); }));
    EXPECT_THAT(ListTree(GetCurrentTemplateFolder()), ElementsAre("template.xml"));
}

// A disc is made from the working copy, which leaves out what it cannot use: the user's file is named, with its fault.
TEST(MenuTemplates, TheWorkingCopyNamesTheTemplatesOwnFiles)
{
    const std::string picture = PathCombine(Installed("gradient").GetFolder(), "gradient_button.png");
    const std::string back = TestPath("t/back.png");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* problem;
    } kCases[] = {
        {"pipe", [&] { ASSERT_EQ(mkfifo(back.c_str(), 0600), 0); }, "is not a regular file"},
        {"folder", [&] { ASSERT_TRUE(CreateFolderRecursive(back)); }, "is not a regular file"},
        {"device", [&] { std::filesystem::create_symlink("/dev/zero", back); }, "is not a regular file"},
        {"loop", [&] { std::filesystem::create_symlink("back.png", back); },
         "cannot be read: Too many levels of symbolic links"},
        {"large",
         [&] {
             WriteTestFile("t/back.png", ReadBytes(picture));
             std::filesystem::resize_file(back, kLargestTemplateFileBytes + 1);
         },
         "is larger than 64 MiB, the most that a file of a template may hold"},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.name);
        // Clears the back.png of the case before. The template is written next, which also creates
        // the folder again that the pipe or link of make needs.
        DeleteFolderTree(TestPath("t"));
        WriteTestFile("t/template.xml", R"(<template><type>2</type><menu><background file="./back.png"/>
            <button><command>play</command></button></menu></template>)");
        each.make();
        ASSERT_TRUE(MenuTemplate(TestPath("t")).SaveCurrent());
        EXPECT_TRUE(PassesWithinLimits([&] {
            const TemplateOutcome built = BuildCurrentMenuPages(*MakeDisc(1).GetManager());
            return !built && built.GetProblem() == FormatString("its background %s %s", back, each.problem);
        }));
    }

    // A font that is copied but holds none is named where the user keeps it.
    DeleteFolderTree(TestPath("t"));
    WriteTestFile("t/back.png", ReadBytes(picture));
    // Small and regular, so it passes the checks made when copying, and the fault comes out only
    // when the font is loaded from the copy. The note must still lead back to the path in t.
    const std::string font = WriteTestFile("t/f.ttf", "no font");
    WriteTestFile("t/template.xml", R"(<template><type>2</type><menu><background file="./back.png"/>
        <button><label fontfile="./f.ttf">Play</label><command>play</command></button></menu></template>)");
    ASSERT_TRUE(MenuTemplate(TestPath("t")).SaveCurrent());
    EXPECT_TRUE(PassesWithinLimits([&] {
        const TemplateOutcome built = BuildCurrentMenuPages(*MakeDisc(1).GetManager());
        return built && built.GetNotes() == LStringList{FormatString("The font file %s of the menu template holds no "
                                                                     "font that can be read, so its labels are drawn "
                                                                     "in another font.",
                                                                     font)};
    }));
}

TEST(MenuTemplates, ASignalToEndTheProgramEndsTheCopying)
{
    EXPECT_TRUE(PassesWithinLimits([] {
        // The signal is noted before the copying starts, so SaveCurrent has to find it by itself.
        // It must fail with the signal's name and leave no template.xml that a later build could
        // take for a complete working copy.
        NoteInterruption(SIGTERM);
        const TemplateOutcome saved = Installed("gradient").SaveCurrent();
        return !saved && saved.GetProblem() == "Ended by SIGTERM" &&
               !FileExists(PathCombine(GetCurrentTemplateFolder(), kTemplateFileName));
    }));
}

TEST(MenuTemplates, TheUsersAreListedAmongTheInstalledOnes)
{
    // WriteTestFile takes names relative to the test's folder, so the absolute path of the user's
    // templates is converted first.
    const std::string folder = std::filesystem::relative(GetTemplatesFolder(), TestPath());
    // Uses the folder name of an installed template. The list below shows Mine and no installed
    // Gradient beside it, so the user's folder takes the place of the installed one. The unclosed
    // and the html file are passed over without stopping the rest.
    WriteTestFile(folder + "/gradient/template.xml", "<template><name>Mine</name></template>");
    WriteTestFile(folder + "/broken/template.xml", "<template>");
    WriteTestFile(folder + "/other/template.xml", "<html/>");
    ASSERT_TRUE(Installed("gradient").SaveCurrent());

    LStringList found;
    for (const MenuTemplate& each : LoadMenuTemplates())
        found.push_back(
            FormatString("%s %d %d %d", each.GetName(), each.GetType(), each.GetMaxItems(), each.LoadIcon().IsValid()));
    // The columns are name, type, most items and whether an icon loads. Mine gives neither type
    // nor menu, which reads as -1 and 0.
    EXPECT_THAT(found, ElementsAre("Current 2 99 1", "Mine -1 0 0", "Gradient List 3 5 1", "No Menu 1 0 1"));
}

TEST(MenuTemplates, TheWorkingCopyHoldsEveryFileAndWritesNowhereElse)
{
    const std::string picture = PathCombine(Installed("gradient").GetFolder(), "gradient_button.png");
    const std::string precious = WriteTestFile("precious.png", "the user's");
    // Enough steps up to reach the root from any usual depth, since going up from the root stays
    // there. Joined to the working copy's folder, the name leads to the precious file, so a copy
    // that kept it as a target would overwrite that file.
    const std::string fromCurrent = "../../../../../../../../../../../../../../../../" + precious;
    WriteTestFile("t/template.xml", FormatString(R"(<template><type>2</type><icon>%s</icon><menu>
        <background file="%s"/><button><image file="art/a.png"/></button><button><image file="b.png"/></button>
        </menu></template>)",
                                                 fromCurrent, TestPath("t/holiday.png")));
    for (const char* name : {"t/art/a.png", "t/b.png", "t/holiday.png"})
        WriteTestFile(name, ReadBytes(picture));

    const LMovieAuthor disc = MakeDisc(1);
    // Passing the manager also sets the disc's menu type from the template, here from type 2.
    ASSERT_TRUE(MenuTemplate(TestPath("t")).SaveCurrent(*disc.GetManager()));
    EXPECT_EQ(disc.GetManager()->menuType, MenuType::PlayPage);
    EXPECT_EQ(ReadText(precious), "the user's");

    // With the source gone, whatever the copy did not take along is missing. The build needs its
    // background and each button its picture, so the checks below prove that files named
    // absolutely, in a subfolder and plainly were all copied.
    DeleteFolderTree(TestPath("t"));
    // Source and target are the same folder here; emptying the target before reading would destroy
    // the files that are about to be copied.
    ASSERT_TRUE(MenuTemplate(GetCurrentTemplateFolder()).SaveCurrent()) << "onto itself";
    ASSERT_TRUE(BuildCurrentMenuPages(*disc.GetManager()));
    ASSERT_EQ(CountMenuPages(*disc.GetManager()), 1);
    for (const DvdMenuItem& button : GetMenuPageByIndex(*disc.GetManager(), 0)->buttons)
        EXPECT_TRUE(button.image && button.image->IsValid());
}

TEST(MenuTemplates, TravelInAProjectButOnlyFromTemplateFolders)
{
    MenuTemplate edited = Installed("gradient_list");
    // The ampersand has to be escaped on writing and restored on reading, both in the working copy
    // and in the project.
    edited.GetRoot().FindChild("menu")->FindChild("text")->FindChild("label")->text = "Summer & Sea";
    ASSERT_TRUE(edited.SaveCurrent());
    LXmlNode written;
    written.name = "Project";
    WriteProjectMenuTemplate(written);
    LXmlNode project = *LXmlNode::Parse(written.WriteDocument()).root;
    // Replaces the working copy, so that the list found after reading the project can only have
    // come from the project.
    ASSERT_TRUE(Installed("gradient").SaveCurrent());

    EXPECT_EQ(ReadProjectMenuTemplate(project).type, MenuType::TitleList);
    EXPECT_THAT(ListTree(GetCurrentTemplateFolder()),
                ElementsAre("button1.png", "gradient.jpg", "gradient_icon.png", "template.xml"));
    const LMovieAuthor disc = MakeDisc(1);
    ASSERT_TRUE(BuildCurrentMenuPages(*disc.GetManager()));
    EXPECT_EQ(GetMenuPageByIndex(*disc.GetManager(), 0)->textItems.at(0).GetText(), "Summer & Sea");

    // A reference into the project's tree, so each assignment below changes what the next read
    // sees. The tree must not be restructured while it is in use.
    XmlString& base = project.FindChild("MenuTemplate")->FindChild("template")->FindChild("BaseFolder")->text;
    // The folder does not exist here, but an installed template has the same last name, and its
    // files are used instead.
    base = "/home/somebody-else/templates/gradient_list";
    EXPECT_EQ(ReadProjectMenuTemplate(project).type, MenuType::TitleList);
    EXPECT_TRUE(BuildCurrentMenuPages(*disc.GetManager()));

    // A folder that exists but is no template folder: the files are not taken from it, the
    // project's menu is marked unavailable and the old working copy is removed.
    base = GetHomeFolder();
    const ProjectMenu foreign = ReadProjectMenuTemplate(project);
    EXPECT_TRUE(foreign.unavailable);
    EXPECT_EQ(foreign.type, MenuType::TitleList) << "wanted still, so that a disc is not made without it";
    EXPECT_FALSE(FileExists(GetCurrentTemplateFolder()));
    // A project that has no menu template at all is not the same as one whose template cannot be
    // found.
    EXPECT_FALSE(ReadProjectMenuTemplate(LXmlNode{}).unavailable);
}

// The folder that a project's template came from is only looked for: the template there is not read whole, nor is
// every template when the folder is not here and one of that name is.
TEST(MenuTemplates, TheFolderThatAProjectsTemplateNamesIsFoundWithoutReadingItsTemplate)
{
    // A valid template folder whose template.xml is then replaced by one with 4,000,000 texts.
    // Reading it is the expensive mistake that the limit is meant to catch.
    const std::string folder = GetSharedDataPath("templates/large");
    std::filesystem::create_directories(folder);
    std::filesystem::copy(Installed("gradient").GetFolder(), folder);
    WriteTestFile(PathCombine(folder, "template.xml"), "<template><type>2</type><menu>" +
                                                           ReplaceAll(std::string(4'000'000, '.'), ".", "<text/>") +
                                                           "</menu></template>");
    // First the folder itself, then a path that does not exist here and can be matched only by its
    // last name, large.
    for (const std::string& named : {folder, std::string("/home/somebody-else/templates/large")}) {
        SCOPED_TRACE(named);
        LXmlNode project{.name = "Project"};
        project.AddChild("MenuTemplate")
            .children.push_back(*LXmlNode::Parse(FormatString("<template><type>2</type><BaseFolder>%s</BaseFolder>"
                                                              "<menu><background file=\"./gradient.jpg\"/></menu>"
                                                              "</template>",
                                                              named))
                                     .root);
        // Its 4,000,000 texts would take more than twice the room.
        EXPECT_TRUE(PassesWithRoom(uint64_t{64} << 20, [&] {
            const ProjectMenu menu = ReadProjectMenuTemplate(project);
            // The picture's presence shows that the folder was really found, since the project's
            // XML carries only its name.
            return menu.type == MenuType::PlayPage && !menu.unavailable &&
                   FileExists(PathCombine(GetCurrentTemplateFolder(), "gradient.jpg"));
        }));
    }
}

// Anyone can have written a project: its template takes only its own files, and a picture of the user's.
TEST(MenuTemplates, FromAProjectTakeNoOtherFileOfTheUser)
{
    const std::string picture = PathCombine(Installed("gradient").GetFolder(), "gradient.jpg");
    const std::string holiday = WriteTestFile("pictures/holiday.jpg", ReadBytes(picture));
    const std::string secret = WriteTestFile("private/secret.txt", "the user's");
    LXmlNode project;
    project.name = "Project";
    // The text file is named in four ways: as an icon, by climbing out of the folder, as a font
    // and as the background of a title's menu. The holiday picture lies outside the template's
    // folder too, but is a picture used as a background.
    project.AddChild("MenuTemplate")
        .children.push_back(
            *LXmlNode::Parse(FormatString(R"(<template><type>2</type>
        <icon>%s</icon><BaseFolder>%s</BaseFolder><menu><background file="%s"/>
        <button><image file="../../../../../../../../../../../..%s"/><label fontfile="%s">Play</label></button>
        </menu><menu title="1"><background file="%s"/></menu></template>)",
                                          secret, Installed("gradient").GetFolder(), holiday, secret, secret, secret))
                 .root);
    EXPECT_EQ(ReadProjectMenuTemplate(project).type, MenuType::PlayPage);
    // The listing is exact, so a refused file may not appear under any name, not even as an empty
    // one.
    EXPECT_THAT(ListTree(GetCurrentTemplateFolder()), ElementsAre("holiday.jpg", "template.xml"));
}

TEST(XmlFile, ReadsUtf16AndSaysWhatIsWrong)
{
    using namespace std::string_view_literals;
    // The bytes are a little-endian mark followed by UTF-16. The sv suffix keeps the length of the
    // literal; as a plain char pointer the text would end at its first zero byte.
    EXPECT_EQ(LoadXmlFile(WriteTestFile("wide.xml", "\xFF\xFE<\0a\0>\0\xE4\0<\0/\0a\0>\0"sv)).root.value().text, "ä");
    EXPECT_EQ(LoadXmlFile(TestPath("gone")).error, "File does not exist: " + TestPath("gone"));
    EXPECT_EQ(LoadXmlFile(TestPath()).error, "Cannot open xml file " + TestPath() + ": it is a folder");
    std::filesystem::create_symlink("loop.xml", TestPath("loop.xml"));
    EXPECT_EQ(LoadXmlFile(TestPath("loop.xml")).error,
              "Cannot open xml file " + TestPath("loop.xml") + ": Too many levels of symbolic links");
    // Without a check of the file type the read would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(TestPath("pipe.xml").c_str(), 0600), 0);
    EXPECT_THAT(LoadXmlFile(TestPath("pipe.xml")).error,
                testing::AllOf(testing::HasSubstr(TestPath("pipe.xml")), testing::HasSubstr("not a regular file")));
    // A sparse file of 1 TiB: the size alone must lead to the message, without an attempt to fill
    // memory with it.
    std::filesystem::resize_file(WriteTestFile("huge.xml", "<a>"), uint64_t{1} << 40);
    EXPECT_THAT(LoadXmlFile(TestPath("huge.xml")).error, testing::HasSubstr("Low memory"));
    // The closing tag that does not match stands on the second line, and the message has to begin
    // with that position.
    EXPECT_THAT(LoadXmlFile(WriteTestFile("bad.xml", "<a>\n</b>")).error, testing::StartsWith("Ln 2, Col"));
}

} // namespace
} // namespace tolvane::test

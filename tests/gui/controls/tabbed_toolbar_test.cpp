/*
 * Tests the tabbed toolbar through its layout, the commands it sends and the pixels it paints. The
 * fixture attaches a bar of three tabs to a window and lays it out 640 wide; the tests then look
 * up the rectangles of tabs and items and aim the simulated pointer at them. Rectangles change
 * with Layout and with hidden items, so they are looked up when needed. Commands reach TestWindow,
 * and the Click helper empties that list each time it returns it.
 */
#include "gui/controls/tabbed_toolbar.h"
#include "image/buffer/image_buffer.h"
#include "image/buffer/pixel_format.h"
#include "tests/gui/support/driver.h"
#include "tests/gui/support/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

namespace tolvane {
namespace {

using Kind = ToolBarItem::Kind;
using Commands = std::vector<int>;

enum { kId = 1, kAdd = 100, kMenu, kLoop, kLow, kHigh, kAudioTab = 4000, kVideoTab, kDataTab };

// Separators stand at the front and twice in a row, so the bar has to drop some of them: the items
// show as "A|M|LLHQ". The Q belongs to an item that the bar adds by itself.
constexpr ToolBarItem kAudio[] = {
    {Kind::Separator},
    {Kind::Button, kAdd, ImageId::AddFiles, "Add", "Add files"},
    {Kind::Separator},
    {Kind::Separator},
    {Kind::DropDown, kMenu, ImageId::None, "More"},
    {Kind::Separator},
    {Kind::Check, kLoop, ImageId::None, "Loop"},
    {Kind::Selectable, kLow, ImageId::None, "Low"},
    {Kind::Selectable, kHigh, ImageId::None, "High"},
};
// The second tab reuses the first two entries, so kAdd exists in two tabs at once and a change to
// it has to reach both.
constexpr LTabbedToolBarTabDef kTabs[] = {
    {kAudioTab, "Audio", kAudio}, {kVideoTab, "Video", std::span(kAudio).first(2)}, {kDataTab, "Data", {}}};
// Both shortcuts lead to kAdd; its tooltip names the first, Ctrl+I.
constexpr Accelerator kShortcuts[] = {{kKeyCommand | 'I', kAdd}, {kKeyCommand | 'J', kAdd}};

PixelPoint Middle(const LRectangle& rect)
{
    return {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
}

constexpr LGuiColor kPen{114, 122, 125};

// Gradients leave colours between their ends.
testing::AssertionResult IsNear(LGuiColor actual, LGuiColor expected)
{
    // Each channel may be off by up to 4, so 221 accepts 217 to 225.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
    if (near(actual.red, expected.red) && near(actual.green, expected.green) && near(actual.blue, expected.blue))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual);
}

class TabbedToolBar : public testing::Test {
protected:
    TabbedToolBar()
    {
        m_bar.AttachToWindow(m_window, kTabs, kShortcuts, kId);
        // The height of 85 makes row 84 the last one, where the painting test looks for the black
        // line.
        EXPECT_EQ(m_bar.Layout(0, 640), 85);
    }

    // The command must belong to an item of the bar, since the result of FindItem is used
    // unchecked. The point is valid for the current layout.
    PixelPoint On(int command) const { return Middle(m_bar.FindItem(command)->rect); }
    LGuiColor At(int x, int y) const { return PixelOf(m_bar.GetView(), x, y); }

    Commands Click(PixelPoint point)
    {
        // Fetching the commands also removes them, so a second click is judged without the first
        // one's command.
        m_user.Click(kId, point);
        return m_window.TakeCommands();
    }

    // The shown items of the first tab: the initial of a caption, '|' for a separator and '>' for the overflow button.
    std::string Shown() const
    {
        using Role = LTabbedToolBarItem::Role;
        std::string text;
        // Items are taken in the order of the bar and hidden ones are skipped. The flexible space
        // gets no sign, so it does not show up in the expected strings.
        for (const LTabbedToolBarItem& item : m_bar.GetTabs()[0].items) {
            if (item.shown && item.kind.role != Role::FlexibleSpace)
                text += item.kind.role == Role::Button ? item.caption[0] : item.IsGap() ? '|' : '>';
        }
        return text;
    }

    TestWindow m_window;
    Driver m_user{m_window};
    LTabbedToolBar m_bar;
};

TEST_F(TabbedToolBar, ATabIsSelectedOnReleaseAndSendsItsIdOnce)
{
    const PixelPoint video = Middle(m_bar.GetTabs()[1].rect);
    // The button is let go 60 pixels away from where it went down, so the press selects nothing.
    // Tabs count from 1 here, and 1 is still Audio.
    m_user.Drag(kId, video, {video.x + 60, video.y});
    EXPECT_EQ(m_bar.GetSelectedTab(), 1);

    EXPECT_EQ(Click(video), Commands{kVideoTab});
    EXPECT_EQ(Click(video), Commands{});
    // 0 and 4 lie outside the tabs 1 to 3 and are ignored, so the one command comes from 3.
    for (const int number : {0, 4, 3})
        m_bar.SelectTab(number);
    EXPECT_EQ(m_window.TakeCommands(), Commands{kDataTab});
    EXPECT_EQ(Click(On(kCommandSuite)), Commands{kCommandSuite});
}

TEST_F(TabbedToolBar, ButtonsActOnReleaseEvenWhenGreyedAndDropDownsOnPress)
{
    // Letting go over another item cancels a button. The drop-down has already sent its command on
    // the press, so leaving it changes nothing, and a full click does not send it twice.
    m_user.Drag(kId, On(kAdd), On(kLoop));
    EXPECT_EQ(m_window.TakeCommands(), Commands{});
    m_user.Drag(kId, On(kMenu), On(kAdd));
    EXPECT_EQ(m_window.TakeCommands(), Commands{kMenu});
    EXPECT_EQ(Click(On(kMenu)), Commands{kMenu});

    m_bar.SetItemEnabled(kAdd, false);
    // The lists count from 0, so this is kAdd in the Video tab: disabling by command greys the
    // item in both tabs. The greyed button still sends its command when clicked.
    EXPECT_TRUE(m_bar.GetTabs()[1].items[1].greyed);
    EXPECT_EQ(Click(On(kAdd)), Commands{kAdd});
}

TEST_F(TabbedToolBar, AClickLeavesTheKeyboardWhereItIs)
{
    m_window.AddIconGallery(2, 0, 100, 100, 100);
    m_user.Focus(2);
    const ViewHandle focused = GetFocusedView();
    Click(On(kAdd));
    EXPECT_EQ(GetFocusedView(), focused);
}

TEST_F(TabbedToolBar, CheckItemsToggleAndRadioItemsExcludeEachOther)
{
    const auto checked = [&](int command) { return m_bar.FindItem(command)->checked; };
    Click(On(kLoop));
    Click(On(kLow));
    // A second click leaves a radio item checked, unlike the check item, which goes off again
    // below.
    Click(On(kLow));
    EXPECT_TRUE(checked(kLoop) && checked(kLow));

    Click(On(kLoop));
    m_bar.SetItemChecked(kHigh, true);
    // Unchecking a radio item directly has no effect, and neither has checking a plain button.
    // Checking kHigh has already cleared kLow.
    m_bar.SetItemChecked(kHigh, false);
    m_bar.SetItemChecked(kAdd, true);
    EXPECT_TRUE(checked(kHigh));
    EXPECT_FALSE(checked(kLoop) || checked(kLow) || checked(kAdd));
}

TEST_F(TabbedToolBar, SeparatorsStandOnlyBetweenShownButtons)
{
    EXPECT_EQ(Shown(), "A|M|LLHQ");
    // With More gone, the separators on both sides of it merge into one. With Add gone too,
    // nothing stands before that one and it goes as well.
    m_bar.SetItemHidden(kMenu, true);
    EXPECT_EQ(Shown(), "A|LLHQ");
    m_bar.SetItemHidden(kAdd, true);
    EXPECT_EQ(Shown(), "LLHQ");
}

TEST_F(TabbedToolBar, NarrowingHidesTheShareIconsThenShrinksTheLastTab)
{
    // The icons still fit at 360 and are dropped at 300, where the last tab keeps its 80 pixels.
    // At 260 the Video tab is still 80 wide, and the Data tab is cut so that it ends at 260 - 24 =
    // 236.
    m_bar.Layout(0, 360);
    EXPECT_TRUE(m_bar.AreShareIconsShown());
    m_bar.Layout(0, 300);
    EXPECT_FALSE(m_bar.AreShareIconsShown());
    EXPECT_EQ(m_bar.GetTabs()[2].rect.Width(), 80);

    m_bar.Layout(0, 260);
    EXPECT_EQ(m_bar.GetTabs()[1].rect.Width(), 80);
    EXPECT_EQ(m_bar.GetTabs()[2].rect.right, 260 - 24);
    m_bar.Layout(0, 640);
    EXPECT_TRUE(m_bar.AreShareIconsShown());
}

TEST_F(TabbedToolBar, WhatDoesNotFitIsInTheOverflowMenu)
{
    m_bar.Layout(0, 260);
    EXPECT_EQ(Shown(), "A|M|L>");
    Script script;
    // The choice is set up before the click, because the menu opens while the click is being
    // handled. High is not among the shown items, yet its command arrives just as from its button.
    script.ChoosePopupItem("High");
    EXPECT_EQ(Click({250, 55}), Commands{kHigh});
}

TEST_F(TabbedToolBar, PaintsTheStripTheTabsAndTheBodyInTheirColours)
{
    const LRectangle audio = m_bar.GetTabs()[0].rect;
    const LRectangle video = m_bar.GetTabs()[1].rect;
    // The pointer has to be over Video before any pixel is read, since two of the cases expect its
    // hover colours.
    m_user.Hover(kId, Middle(video));
    const struct {
        const char* what;
        PixelPoint point;
        LGuiColor color;
    } kCases[] = {
        {"strip", {300, 10}, {211, 213, 215}},
        {"line under the tabs", {300, 25}, kPen},
        {"selected tab's border", {audio.left, 10}, kPen},
        {"selected tab, where it meets the body", {audio.left + 2, 25}, kWhite},
        {"hovered tab's border", {video.left, 10}, {0, 137, 255}},
        {"hovered tab", {video.left + 2, 10}, {85, 170, 255}},
        {"line under the body", {600, 84}, kBlack},
    };
    for (const auto& expected : kCases)
        EXPECT_EQ(At(expected.point.x, expected.point.y), expected.color) << expected.what;
    EXPECT_TRUE(IsNear(At(600, 27), kWhite));
    EXPECT_TRUE(IsNear(At(600, 83), {221, 221, 221}));
}

TEST_F(TabbedToolBar, OutlinesAndShadesTheItemUnderThePointerAndSetsItsIconEightPixelsDown)
{
    const LRectangle add = m_bar.FindItem(kAdd)->rect;
    const int edge = add.left + 1;
    const int middle = add.top + 20;
    m_user.Hover(kId, On(kAdd));
    EXPECT_EQ(At(edge, middle), kPen);
    EXPECT_TRUE(IsNear(At(edge + 2, add.bottom - 5), {154, 176, 194}));
    m_user.Press(kId, On(kAdd));
    EXPECT_EQ(At(edge, middle), kBlack);
    EXPECT_EQ(At(edge + 1, middle), (LGuiColor{136, 155, 171}));
    m_user.Release(kId, On(kAdd));
    m_user.Hover(kId, {600, 60});
    // The body changes colour from top to bottom, so a bare spot is compared with another in the
    // same row, at x 600, where no item stands.
    EXPECT_EQ(At(edge, middle), At(600, middle));

    // Index 3 is the second of the two neighbouring separators, the one that is painted. Its line
    // starts 4 pixels below the top of its rectangle.
    const LRectangle separator = m_bar.GetTabs()[0].items[3].rect;
    const int x = separator.left + separator.Width() / 2;
    EXPECT_EQ(At(x, separator.top + 4), kPen);
    EXPECT_EQ(At(x, separator.top + 3), At(600, separator.top + 3));

    // The first row of the icon with any ink, compared with the picture itself.
    LImageBuffer art;
    ASSERT_TRUE(RenderArt(art, ImageId::AddFiles));
    ASSERT_EQ(art.GetHeight(), 32);
    // The picture may begin with transparent rows. Counting them tells how far below the icon's
    // top edge its first visible pixel lies; the bound of 32 ends the search for a picture without
    // ink.
    int inkTop = 0;
    while (inkTop < 32 && std::ranges::none_of(std::views::iota(0, 32),
                                               [&](int column) { return AlphaOf(art.GetPixel(column, inkTop)) > 0; }))
        ++inkTop;
    const QImage shot = Snapshot(m_bar.GetView());
    // The icon is 32 wide and centred in the item, so it starts 16 left of the middle.
    const int iconLeft = add.left + add.Width() / 2 - 16;
    const auto rowIsBody = [&](int y) {
        return std::ranges::all_of(std::views::iota(iconLeft, iconLeft + 32),
                                   [&](int x) { return PixelOf(shot, x, y) == PixelOf(shot, 600, y); });
    };
    int y = add.top;
    while (y < add.bottom && rowIsBody(y))
        ++y;
    // The first row that differs from the bare body is the first with ink. It should be the item's
    // top, plus the offset of 8, plus the empty rows of the picture.
    EXPECT_EQ(y, add.top + 8 + inkTop);
}

TEST_F(TabbedToolBar, TheStripsIconsSendTheirCommandsUnlessHidden)
{
    const PixelPoint rightmost = Middle(tabbed_toolbar::ShareButtonRect(640, 0));
    EXPECT_EQ(Click(rightmost), Commands{kCommandShareOnLinkedIn});
    m_bar.HideShareIcons();
    // The bar is laid out again after the icons are hidden, and the click then goes to the same
    // point as before.
    m_bar.Layout(0, 640);
    EXPECT_EQ(Click(rightmost), Commands{});

    EXPECT_EQ(m_bar.GetToolTipAt(On(kAdd).x, On(kAdd).y).text, "Add files (Ctrl+I)");
    EXPECT_EQ(m_bar.GetToolTipAt(628, 12).text, "Show the program help pages (Ctrl+?)");
}

} // namespace
} // namespace tolvane

#include "gui/controls/tabbed_toolbar.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Kind = ToolBarItem::Kind;
using Commands = std::vector<int>;

enum { kId = 1, kAdd = 100, kMenu, kLoop, kLow, kHigh, kAudioTab = 4000, kVideoTab, kDataTab };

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
constexpr LTabbedToolBarTabDef kTabs[] = {
    {kAudioTab, "Audio", kAudio}, {kVideoTab, "Video", std::span(kAudio).first(2)}, {kDataTab, "Data", {}}};
constexpr Accelerator kShortcuts[] = {{kKeyCommand | 'I', kAdd}, {kKeyCommand | 'J', kAdd}};

PixelPoint Middle(const LRectangle& rect)
{
    return {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
}

class TabbedToolBar : public testing::Test {
protected:
    TabbedToolBar()
    {
        m_bar.AttachToWindow(m_window, kTabs, kShortcuts, kId);
        EXPECT_EQ(m_bar.Layout(0, 640), 85);
    }

    PixelPoint On(int command) const { return Middle(m_bar.FindItem(command)->rect); }

    Commands Click(PixelPoint point)
    {
        m_user.Click(kId, point);
        return m_window.TakeCommands();
    }

    // The shown items of the first tab: the initial of a caption, '|' for a separator and '>' for the overflow button.
    std::string Shown() const
    {
        using Role = LTabbedToolBarItem::Role;
        std::string text;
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
    m_user.Drag(kId, video, {video.x + 60, video.y});
    EXPECT_EQ(m_bar.GetSelectedTab(), 1);

    EXPECT_EQ(Click(video), Commands{kVideoTab});
    EXPECT_EQ(Click(video), Commands{});
    for (const int number : {0, 4, 3})
        m_bar.SelectTab(number);
    EXPECT_EQ(m_window.TakeCommands(), Commands{kDataTab});
    EXPECT_EQ(Click(On(kCommandSuite)), Commands{kCommandSuite});
}

TEST_F(TabbedToolBar, ButtonsActOnReleaseEvenWhenGreyedAndDropDownsOnPress)
{
    m_user.Drag(kId, On(kAdd), On(kLoop));
    EXPECT_EQ(m_window.TakeCommands(), Commands{});
    m_user.Drag(kId, On(kMenu), On(kAdd));
    EXPECT_EQ(m_window.TakeCommands(), Commands{kMenu});
    EXPECT_EQ(Click(On(kMenu)), Commands{kMenu});

    m_bar.SetItemEnabled(kAdd, false);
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
    Click(On(kLow));
    EXPECT_TRUE(checked(kLoop) && checked(kLow));

    Click(On(kLoop));
    m_bar.SetItemChecked(kHigh, true);
    m_bar.SetItemChecked(kHigh, false);
    m_bar.SetItemChecked(kAdd, true);
    EXPECT_TRUE(checked(kHigh));
    EXPECT_FALSE(checked(kLoop) || checked(kLow) || checked(kAdd));
}

TEST_F(TabbedToolBar, SeparatorsStandOnlyBetweenShownButtons)
{
    EXPECT_EQ(Shown(), "A|M|LLHQ");
    m_bar.SetItemHidden(kMenu, true);
    EXPECT_EQ(Shown(), "A|LLHQ");
    m_bar.SetItemHidden(kAdd, true);
    EXPECT_EQ(Shown(), "LLHQ");
}

TEST_F(TabbedToolBar, NarrowingHidesTheShareIconsThenShrinksTheLastTab)
{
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
    script.ChoosePopupItem("High");
    EXPECT_EQ(Click({250, 55}), Commands{kHigh});
}

TEST_F(TabbedToolBar, TheStripsIconsSendTheirCommandsUnlessHidden)
{
    const PixelPoint rightmost = Middle(tabbed_toolbar::ShareButtonRect(640, 0));
    EXPECT_EQ(Click(rightmost), Commands{kCommandShareOnLinkedIn});
    m_bar.HideShareIcons();
    m_bar.Layout(0, 640);
    EXPECT_EQ(Click(rightmost), Commands{});

    EXPECT_EQ(m_bar.GetToolTipAt(On(kAdd).x, On(kAdd).y).text, "Add files (Ctrl+I)");
    EXPECT_EQ(m_bar.GetToolTipAt(628, 12).text, "Show the program help pages (Ctrl+?)");
}

} // namespace
} // namespace tolvane

/*
 * Exercises the icon gallery through the window's calls by control id and through simulated keys
 * and clicks. The fixture fills a gallery and gives it the focus; the tests then read the
 * selection from the window, the scroll position from the grid and the commands sent from
 * TestWindow.
 */
#include "gui/controls/control_colors.h"
#include "gui/controls/thumbnail_grid.h"
#include "gui/core/toolkit.h"
#include "tests/gui/support/driver.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace tolvane {
namespace {

constexpr int kId = 1;
constexpr int kChanged = 5000;
constexpr LSize kIconSize{64, 64};

// Ten items in three columns, of which two rows can be seen.
class IconGallery : public testing::Test {
protected:
    IconGallery()
    {
        m_window->AddIconGallery(kId, 0, 0, 300, 230);
        m_window->SetIconGalleryOption(kId, kChanged);
        m_window->SetIconGalleryCellSize(kId, 88, 50);
        LItemData data = 100;
        for (const char* caption : {"Beach", "Blue", "Current", "Lake", "E", "F", "G", "H", "Étoile", "Zoo"})
            m_window->AddIconGalleryGroupItem(kId, caption, LGuiImage(ImageId::Burn), data++, kIconSize);
        m_user.Focus(kId);
    }

    LThumbnailGrid& Grid() const { return *LThumbnailGrid::FromView(m_window->GetControlHandle(kId)); }
    int Selection() const { return m_window->GetIconGallerySelection(kId); }

    // Held by pointer so that a test can destroy the window from its own command handler. The
    // driver is built from the window and so has to be declared after it.
    std::unique_ptr<TestWindow> m_window = std::make_unique<TestWindow>();
    Driver m_user{*m_window};
};

TEST_F(IconGallery, OnlyAChangeOfSelectionSendsTheCommand)
{
    // With nothing selected, -1 changes nothing, and 10 and -2 lie outside the indexes 0 to 9. The
    // first 3 sends a command, the second does not. A caption has to match whole, though not in
    // case: "cur" finds nothing, "current" moves to 2 and sends the second command. Clearing sends
    // none.
    for (const int index : {-1, 10, -2, 3, 3})
        m_window->SelectIconGalleryItem(kId, index);
    m_window->SelectIconGalleryItemByText(kId, "cur");
    EXPECT_EQ(Selection(), 3);
    m_window->SelectIconGalleryItemByText(kId, "current");
    EXPECT_EQ(m_window->GetIconGallerySelectedText(kId), "Current");
    EXPECT_EQ(m_window->GetIconGalleryItemData(kId, Selection()), 102u);
    EXPECT_EQ(m_window->AddIconGalleryItem(kId, "Nowhere", 0, {}, 7), -1);

    m_window->ClearIconGallery(kId);
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(m_window->TakeCommands(), (std::vector{kChanged, kChanged}));
    EXPECT_FALSE(Grid().IsVerticalScrollerShown());
}

TEST_F(IconGallery, ArrowsStopAtTheEdgesAndScroll)
{
    EXPECT_EQ(Grid().GetCellSize(), (LSize{88, 110}));
    // Down from no selection picks item 0. Right stops at 2, the end of its row. Down then goes to
    // 5, 8 and 9, the last item, though nothing stands straight below 8.
    const std::pair<uint32_t, int> kSteps[] = {{kKeyDown, 0},  {kKeyUp, 0},    {kKeyLeft, 0}, {kKeyRight, 1},
                                               {kKeyRight, 2}, {kKeyRight, 2}, {kKeyDown, 5}, {kKeyDown, 8},
                                               {kKeyDown, 9},  {kKeyDown, 9},  {kKeyRight, 9}};
    for (const auto& [key, expected] : kSteps) {
        m_user.PressKey(key);
        EXPECT_EQ(Selection(), expected);
    }
    EXPECT_EQ(Grid().GetScrollY() + Grid().GetHeight(), Grid().GetItemRect(9).bottom);

    m_user.PressKey(kKeyHome);
    EXPECT_EQ(Grid().GetScrollY(), 0);
    m_user.PressKey(kKeyEnd);
    EXPECT_EQ(Grid().GetScrollY(), 4 * 110 - Grid().GetHeight());
}

TEST_F(IconGallery, TypingFindsACaptionAndStartsAgainAfterAPause)
{
    m_user.PressKey(kKeyCommand | 'Z');
    EXPECT_EQ(Selection(), -1);
    m_user.Type("bl");
    EXPECT_EQ(Selection(), 1);

    // The condition never holds, so this waits the full 1100 ms. Without the pause the text
    // searched for would be "blé", which starts no caption.
    EXPECT_FALSE(WaitForCondition([] { return false; }, 1100));
    m_user.Type("é");
    EXPECT_EQ(Selection(), 8);
    EXPECT_GT(Grid().GetScrollY(), 0);
}

TEST_F(IconGallery, ClicksSelectToggleAndClear)
{
    Grid().ScrollTo(110);
    // One row of 110 is scrolled away, so y 50 lies in row 1, and x 130 in column 1, from 88 to
    // 176: item 3 + 1 = 4. Further down, x 275 is past the three columns, which end at 264.
    m_user.Click(kId, {130, 50});
    EXPECT_EQ(Selection(), 4);
    m_user.Click(kId, {130, 50}, kKeyCommand);
    EXPECT_EQ(Selection(), -1);
    m_user.Click(kId, {130, 50}, kKeyShift);
    m_user.RightClick(kId, {130, 50});
    EXPECT_EQ(Selection(), 4);
    m_user.Click(kId, {275, 50});
    EXPECT_EQ(Selection(), -1);
}

TEST_F(IconGallery, IsFramedWhileItHasTheKeyboard)
{
    Grid().ScrollTo(110);
    const auto leftEdge = [&] {
        const QImage picture = m_window->GetControlHandle(kId)->focusProxy()->grab().toImage();
        const QColor pixel = picture.pixelColor(0, picture.height() / 2);
        return LGuiColor{uint8_t(pixel.red()), uint8_t(pixel.green()), uint8_t(pixel.blue())};
    };
    EXPECT_EQ(leftEdge(), kAccentColor);
    m_window->AddTextInputDefault(2);
    m_user.Focus(2);
    EXPECT_EQ(leftEdge(), kWhite);
}

TEST_F(IconGallery, TheSelectionCommandMayTakeTheGalleryOrTheWindowAway)
{
    m_window->onCommand = [&](int) { m_window->DetachIconGallery(kId); };
    m_user.Click(kId, {40, 50});
    EXPECT_EQ(Selection(), -1);

    m_window->AddIconGallery(2, 300, 0, 300, 230);
    m_window->SetIconGalleryOption(2, kChanged);
    m_window->AddIconGalleryGroupItem(2, "Only", {}, {}, kIconSize);
    // The window goes while the gallery is still handling the key, so the control must not use
    // itself or the window once the command is sent.
    m_window->onCommand = [&](int) { m_window.reset(); };
    m_user.Focus(2);
    m_user.Type("o");
    EXPECT_FALSE(m_window);
}

} // namespace
} // namespace tolvane

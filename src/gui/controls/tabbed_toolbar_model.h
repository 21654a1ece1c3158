// The tabs and items of a tabbed toolbar, and where they go in a given width.
#pragma once

#include "gui/core/key.h"
#include "gui/core/toolbar_item.h"
#include "gui/paint/font.h"
#include "gui/paint/gui_image.h"

#include <span>
#include <string>
#include <vector>

namespace tolvane {

// Commands that the toolbar adds to those of its table.
constexpr int kCommandSuite = 98;
constexpr int kCommandHideShareIcons = 9301;
constexpr int kCommandShowShareIcons = 9302;
constexpr int kCommandShareOnFacebook = 9310;
constexpr int kCommandShareOnTwitter = 9311;
constexpr int kCommandShareOnLinkedIn = 9316;
constexpr int kCommandLikeOnFacebook = 9320;

struct LTabbedToolBarTabDef {
    int id = 0; // sent as a command when the tab is selected
    std::string_view caption;
    std::span<const ToolBarItem> buttons;
};

struct LTabbedToolBarItem {
    enum class Role { Button, Separator, FlexibleSpace, Overflow };

    struct Kind {
        Role role = Role::Button;
        bool checkable = false;
        bool radio = false;    // checking it unchecks the tab's other radio items
        bool split = false;    // its arrow is a second button
        bool dropDown = false; // it acts when the mouse button goes down
    };

    Kind kind;
    int command = 0;
    int secondCommand = 0;
    std::string caption;
    std::string toolTip;
    LKey shortcut;
    LGuiImageSet icon;
    bool hidden = false;
    bool checked = false;
    bool greyed = false; // only a look: the command is still sent

    // Set by the layout.
    LRectangle rect;
    bool shown = false;

    bool IsGap() const { return kind.role == Role::Separator || kind.role == Role::FlexibleSpace; }
    bool HasArrow() const { return kind.split || kind.dropDown; }
};

struct LTabbedToolBarTab {
    int id = 0;
    std::string caption;
    // The table's buttons, then the suite item, a flexible space and the overflow button.
    std::vector<LTabbedToolBarItem> items;
    LRectangle rect; // set by the layout
};

struct LTabbedToolBarShareButton {
    int command;
    ImageId image;
    const char* toolTip;
};

namespace tabbed_toolbar {

constexpr int kStripHeight = 26;
constexpr int kTabInset = 2; // above a tab
constexpr int kTabPadding = CharsWide(0.4);
constexpr int kItemIconSize = 32;
constexpr int kBodyHeight = kStripHeight + kItemIconSize + 1;
constexpr int kHeight = kStripHeight + kBodyHeight;
constexpr int kArrowAreaWidth = CharsWide(1.875);

// From right to left.
inline constexpr LTabbedToolBarShareButton kShareButtons[] = {
    {kCommandShareOnLinkedIn, ImageId::ShareWithColleagues, "Share Tolvane on LinkedIn"},
    {kCommandShareOnTwitter, ImageId::SharePost, "Share Tolvane on Twitter"},
    {kCommandShareOnFacebook, ImageId::ShareWithFriends, "Share Tolvane on Facebook"},
    {kCommandLikeOnFacebook, ImageId::ShareLike, "Like Qor Software on Facebook"},
};
constexpr int kShareButtonCount = std::size(kShareButtons);

LGuiFont ItemFont();

LTabbedToolBarTab BuildTab(const LTabbedToolBarTabDef& definition, AcceleratorTable accelerators);

// Checks one item of a tab, and unchecks the other radio items if it is one of them.
void CheckItem(LTabbedToolBarTab& tab, LTabbedToolBarItem& item, bool checked);

LRectangle HelpRect(int width);
LRectangle ShareButtonRect(int width, int index);

// Narrows the last tabs when all of them would reach the help icon. Returns whether the share icons have room.
bool LayOutTabs(std::span<LTabbedToolBarTab> tabs, int width);

// Items that do not fit are not shown, and the overflow button is.
void LayOutItems(std::span<LTabbedToolBarItem> items, int width);

} // namespace tabbed_toolbar
} // namespace tolvane

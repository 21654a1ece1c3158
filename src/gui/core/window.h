// A window with everything that can be done to it and to its controls.
#pragma once

#include "gui/controls/command_link_controls.h"
#include "gui/controls/icon_gallery_controls.h"
#include "gui/core/choice_controls.h"
#include "gui/core/control_measures.h"
#include "gui/core/key.h"
#include "gui/core/list_view_controls.h"
#include "gui/core/list_view_iterators.h"
#include "gui/core/number_controls.h"
#include "gui/core/paint_controls.h"
#include "gui/core/static_controls.h"
#include "gui/core/text_controls.h"
#include "gui/core/tips.h"
#include "gui/core/tree_view_controls.h"
#include "gui/core/window_frame.h"
#include "gui/core/window_services.h"

#include <span>
#include <string_view>

namespace tolvane {

// Where a window's calls are declared, by what a dialog does with them:
//
//   the window itself    LWindowFrame (window_frame.h): create, show, place, run modally, end, destroy; its events
//                        LWindowServices (window_services.h): message boxes, context menus, sleep and disc events
//   measure and lay out  LControlMeasures (control_measures.h): text and control sizes, the bottom row of buttons
//   buttons              LButtonControls (button_controls.h), through LStaticControls: push, check and radio buttons
//   show text, pictures  LStaticControls (static_controls.h): labels, hyperlinks, group boxes, separators, images
//                        LWindowTips (tips.h): tool tips and bubbles that point at a fault
//   take text, numbers   LTextControls (text_controls.h), LNumberControls (number_controls.h): inputs, track bars,
//                        progress bars
//   offer a choice       LChoiceControls (choice_controls.h): pull-down lists, combo boxes, tab views
//   lists and trees      LListViewControls (list_view_controls.h), LTreeViewControls (tree_view_controls.h)
//   owner-drawn          LPaintControls (paint_controls.h), and on it LCommandLinkControls and LIconGalleryControls
//                        (gui/controls/)
//   menu bar             the Enable/Check/SetMenuItem* calls below
//
// Every base shares one LWindowBase (window_base.h), which holds the content view and finds controls by id.

// clang-format off
class LWindow
    : public LWindowFrame
    , public LControlMeasures
    , public LWindowServices
    , public virtual LPaintControls
    , public LCommandLinkControls
    , public LIconGalleryControls
    , public LWindowTips
    , public LStaticControls
    , public LTextControls
    , public LNumberControls
    , public LChoiceControls
    , public LListViewControls
    , public LTreeViewControls
{
    // clang-format on
public:
    LWindow() = default;

    // Destroys a window that still exists, without the OnDestroy of a derived class.
    ~LWindow() override;

    // Handles OK, Cancel, Help and the toolkit's other commands. Overrides pass on what is not theirs.
    void OnCommand(int command, intptr_t extra) override;
    virtual void OnHelp();

    // Through these, shared code keeps the menu bar up to date. Only the window that owns the bar fills them.
    virtual void EnableMenuItem(int /*command*/, bool /*enable*/) {}
    virtual void EnableMenuItems(std::span<const int> /*commands*/, bool /*enable*/) {}
    virtual void EnableMenuItemRange(int /*first*/, int /*last*/, bool /*enable*/) {}
    virtual void CheckMenuItem(int /*command*/, bool /*checked*/) {}
    virtual void CheckMenuRadioItem(int /*first*/, int /*last*/, int /*checked*/) {}
    virtual void SetMenuItemText(int /*command*/, std::string_view /*title*/) {}
    virtual void SetMenuItemTextEx(int /*command*/, std::string_view /*title*/, std::string_view /*extra*/) {}
    virtual void SetMenuItemTextAndShortcut(int /*command*/, std::string_view /*title*/, AcceleratorTable) {}
    virtual void RemoveMenuItem(int /*command*/) {}
    virtual void InsertMenuItemBefore(int /*before*/, int /*command*/, std::string_view /*title*/) {}
    virtual void InsertMenuSeparator(int /*before*/) {}
    virtual void InsertMenuSeparatorWithId(int /*before*/, int /*separator*/) {}

    // An embedded window with that scroll bar was scrolled.
    virtual void OnHorizontalScroll() {}
    virtual void OnVerticalScroll() {}
};

} // namespace tolvane

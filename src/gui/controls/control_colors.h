// The colours that the owner-drawn controls share.
#pragma once

#include "gui/paint/color.h"

namespace tolvane {

inline constexpr LGuiColor kAccentColor{56, 117, 215};
inline constexpr LGuiColor kOutlineColor{173, 178, 184};
inline constexpr LGuiColor kMutedTextColor{84, 90, 98};
inline constexpr LGuiColor kGreyedTextColor{128, 128, 128};

// The frame of an active window, and the light grey that stands for it elsewhere.
inline constexpr LGuiColor kWindowFrameColor{119, 119, 119};
inline constexpr LGuiColor kLightGreyColor{170, 170, 170};

inline constexpr float kControlCornerRadius = 4;

// The tabbed toolbar. Its pen draws the line under the tabs, the selected tab's border, separators, arrows and the
// outline of a hovered item.
inline constexpr LGuiColor kToolbarStripColor{211, 213, 215};
inline constexpr LGuiColor kToolbarPenColor{114, 122, 125};
inline constexpr LGuiColor kHoveredTabBorderColor{0, 137, 255};
inline constexpr LGuiColor kHoveredTabColor{85, 170, 255};
// The body shades from white down to the control background darkened by this.
inline constexpr double kToolbarBodyShade = 0.87;
inline constexpr LGuiColor kPressedItemShade{136, 155, 171};
inline constexpr LGuiColor kHoveredItemShade{154, 176, 194};
// A pressed arrow shades in the control background darkened by this.
inline constexpr double kPressedArrowShade = 0.68;
inline constexpr LGuiColor kPressedMenuButtonTop{160, 160, 160};
inline constexpr LGuiColor kPressedMenuButtonBottom{210, 210, 210};
inline constexpr LGuiColor kPressedMenuButtonFrame{130, 130, 130};
inline constexpr LGuiColor kChevronShadowColor{96, 96, 128};

// The status bar.
inline constexpr LGuiColor kStatusBarColor{200, 200, 200};

// The command-link button.
inline constexpr LGuiColor kCommandLinkHoveredColor{225, 225, 225};
inline constexpr LGuiColor kCommandLinkPressedColor{200, 200, 200};
inline constexpr LGuiColor kCommandLinkDotColor{64, 64, 64};

} // namespace tolvane

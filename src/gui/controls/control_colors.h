// The colours that the owner-drawn controls share.
#pragma once

#include "gui/paint/color.h"

namespace tolvane {

inline constexpr LGuiColor kAccentColor{56, 117, 215};
inline constexpr LGuiColor kOutlineColor{173, 178, 184};
inline constexpr LGuiColor kMutedTextColor{84, 90, 98};
inline constexpr LGuiColor kGreyedTextColor{128, 128, 128};

// Washes of the accent colour, over whatever lies behind.
inline constexpr LGuiColorAlpha kHoverFill{kAccentColor, 28};
inline constexpr LGuiColorAlpha kPressedFill{kAccentColor, 64};

inline constexpr float kControlCornerRadius = 4;

} // namespace tolvane

// The main window's menus, keys, toolbar and tips, as data.
#pragma once

#include "gui/controls/tabbed_toolbar_model.h"
#include "gui/core/menu.h"
#include "gui/core/tips.h"

namespace tolvane {

inline constexpr std::string_view kNormalizeSubmenu = "Normalize Level";
inline constexpr std::string_view kChaptersSubmenu = "Chapters";

// In the order of their commands and of the pull-down list.
inline constexpr int kNormalizeLevels[] = {0, 80, 90, 95, 100};
// A level set from a number is 0 (off) or lies between these.
inline constexpr int kLowestNormalizeLevel = 80;
inline constexpr int kHighestNormalizeLevel = 100;

std::span<const MenuTableRow> GetMainMenuTable();
AcceleratorTable GetMainAccelerators();
std::span<const LTabbedToolBarTabDef> GetMainToolbarTabs();
std::span<const ControlToolTip> GetMainToolTips();

} // namespace tolvane

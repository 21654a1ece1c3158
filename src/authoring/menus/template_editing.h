// The changes that the user can make to a menu template.
#pragma once

#include "authoring/menus/menu_template.h"

namespace tolvane {

// The first and the second <text> of a menu.
enum class MenuCaption { Title = 0, Subtitle = 1 };

// That of the first menu; nothing when it has no such text.
std::optional<std::string> GetMenuCaption(const MenuTemplate& source, MenuCaption caption);

// Of the first menu's two captions. Anything but left and right centres them.
void SetMenuCaptionPlacement(MenuTemplate& source, TextPlacement placement);

// These change every menu of the template.
void SetMenuCaption(MenuTemplate& source, MenuCaption caption, std::string_view text);
void SetMenuBackgroundFile(MenuTemplate& source, std::string_view path);
void SetMenuBackgroundMode(MenuTemplate& source, BackgroundMode mode);

// The same change to the pages that were built from a template.
void SetMenuCaption(LMovieManager& manager, MenuCaption caption, std::string_view text);

// The text without as many of its last characters as keep it from fitting that caption's place on the page.
std::string FitMenuCaption(const DvdMenuPgc& page, MenuCaption caption, std::string_view text);

} // namespace tolvane

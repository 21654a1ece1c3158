// Lays a template out as the menu pages of a disc.
#pragma once

#include "authoring/menus/menu_template.h"

namespace tolvane {

// See MenuTemplate::BuildPages.
TemplateOutcome BuildMenuPages(const MenuTemplate& source, LMovieManager& manager, bool wide);

// The "maxitems" of a <menu> element; at least 1.
int ReadTitlesPerPage(const LXmlNode& menu);

} // namespace tolvane

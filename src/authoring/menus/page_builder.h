// Lays a template out as the menu pages of a disc.
#pragma once

namespace tolvane {

class LMovieManager;
class MenuTemplate;
struct LXmlNode;

// See MenuTemplate::BuildPages.
bool BuildMenuPages(const MenuTemplate& source, LMovieManager& manager, bool wide);

// The "maxitems" of a <menu> element; at least 1.
int ReadTitlesPerPage(const LXmlNode& menu);

} // namespace tolvane

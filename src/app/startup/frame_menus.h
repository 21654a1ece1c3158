// The menus that the frame puts around those of the application.
#pragma once

#include "gui/core/menu.h"

namespace tolvane {

LMenu MakeApplicationMenu();
LMenu MakeWindowMenu();

// Holds only the items that lead somewhere: most need a server (services/servers.h).
LMenu MakeHelpMenu();

} // namespace tolvane

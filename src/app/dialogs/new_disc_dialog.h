// Asks for the type and the name of the next disc.
#pragma once

#include "burn/compilation_type.h"

namespace tolvane {

class LWindow;

// True when the user confirmed; the choice is then in kDiscTypeSetting and the type's saved label. At start-up the
// dialog also offers not to come again.
bool RunNewDiscDialog(LWindow* parent, bool atStartup);

} // namespace tolvane

// The panels in which the user chooses what to add. Both start where the last choice was made.
#pragma once

#include "app/compilation/disc_types.h"
#include "base/text.h"

namespace tolvane {

class LWindow;

// Empty after a cancel. For a data disc there may be folders among them.
LStringList AskFilesToAdd(LWindow* parent, DiscKind kind);

std::optional<std::string> AskFolderToAdd(LWindow* parent);

} // namespace tolvane

// Asking for an image file to read or to write, and making sure that there is room for it.
#pragma once

#include "app/messages.h"

namespace tolvane {

enum class SpaceCheck { GiveUp = 0, Enough = 2, ChooseAnother = 3 };

// While the folder lacks the room, the user may free some and try again. A hidden run gives up and says why.
SpaceCheck CheckFreeSpace(Messages& messages, bool mayChooseAnother, uint64_t bytes, const std::string& folder);

// Empty when the user cancels.
std::string AskImageToBurn(Messages& messages);

// `path` is the proposal and the result.
bool AskImageFilePath(Messages& messages, std::string_view title, std::string& path);

// Asks until the chosen folder has the room or the user gives up.
bool AskImageFileWithSpace(Messages& messages, std::string_view title, std::string& path, uint64_t bytes);

} // namespace tolvane

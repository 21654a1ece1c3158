// Lists the names that ISO 9660 and Joliet cannot hold.
#pragma once

#include "app/messages.h"

namespace tolvane {

// `names` holds one on each line.
void ShowNamesTooLong(Messages& messages, std::string_view names);

} // namespace tolvane

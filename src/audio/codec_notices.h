// The credits of the libraries that code and convert sound and video, for the about box.
#pragma once

#include "base/text.h"

namespace tolvane {

// The lines of a notice are separated by CR LF.
LStringList GetCodecNotices();

} // namespace tolvane

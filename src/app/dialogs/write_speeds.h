// The write speeds that the burn dialog offers.
#pragma once

#include "burn/compilation_type.h"
#include "burn/device/burner_list.h"

namespace tolvane {

// In tenths of the medium's 1x speed, fastest first. They are the burner's own when it holds a suitable disc, and
// otherwise those usual for the kind of disc. The burner may be null.
std::vector<int> ListWriteSpeeds(const Burner* burner, CompilationType type);

// "16x", "2.4x"
std::string FormatWriteSpeed(int tenths);

} // namespace tolvane

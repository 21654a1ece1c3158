// Asks for the format of audio files that have no header.
#pragma once

#include <string_view>

namespace tolvane {

class LWindow;

// The section is kRawAudioSection or kVoxAudioSection. True when the user confirmed and the format is stored there.
bool RunRawAudioOptionsDialog(LWindow* parent, std::string_view section);

} // namespace tolvane

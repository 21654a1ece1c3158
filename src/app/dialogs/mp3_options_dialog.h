// Edits the MP3 encoder's settings.
#pragma once

#include "audio/encoders/mp3_settings.h"

namespace tolvane {

class LWindow;

// True when the user confirmed; the settings have then been changed and stored.
bool RunMp3EncoderOptionsDialog(Mp3EncoderSettings& settings, LWindow* parent);

} // namespace tolvane
